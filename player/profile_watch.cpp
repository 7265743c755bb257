/*
 * Logs the plug-in's ini file calls by redirecting four of its KERNEL32 imports to wrappers.
 * WatchProfileCalls installs them and keeps the real addresses; each wrapper then calls the real
 * function, logs the arguments with the result and hands that result back unchanged. The log tells
 * the installing thread from the others, so the installation belongs on the host thread.
 */
#include "player/profile_watch.h"

#include <string>

#include "player/import_redirect.h"
#include "player/log.h"

typedef DWORD(WINAPI* GetStringFunction)(LPCSTR, LPCSTR, LPCSTR, LPSTR, DWORD, LPCSTR);
typedef DWORD(WINAPI* GetSectionFunction)(LPCSTR, LPSTR, DWORD, LPCSTR);
typedef BOOL(WINAPI* WriteStringFunction)(LPCSTR, LPCSTR, LPCSTR, LPCSTR);
typedef BOOL(WINAPI* WriteSectionFunction)(LPCSTR, LPCSTR, LPCSTR);

static DWORD g_playerThread;
static GetStringFunction g_realGetString;
static GetSectionFunction g_realGetSection;
static WriteStringFunction g_realWriteString;
static WriteSectionFunction g_realWriteSection;

// These functions accept null for some names, such as a null section to list them all; null is
// logged as empty text.
static std::string Text(const char* text) {
    return Quote(text ? text : "");
}

static void LogProfileCall(const char* name, const char* file, const std::string& fields,
                           unsigned long result) {
    LogEvent("profile-call", std::string("name=") + name + " file=" + Text(file) + " " + fields +
                                 " result=" + std::to_string(result) + " thread=" +
                                 (GetCurrentThreadId() == g_playerThread ? "host" : "other"));
}

// The lines of a section block ("key=value\0...\0\0"), one after another.
static int CountLines(const char* lines) {
    int count = 0;
    // Each step passes one line and its NUL, and the empty line at the end stops the loop:
    // "a=1\0b=2\0\0" gives 2. A null block gives 0.
    for (const char* line = lines; line && *line; line += lstrlenA(line) + 1) {
        ++count;
    }
    return count;
}

static DWORD WINAPI LoggedGetString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR value,
                                    DWORD size, LPCSTR file) {
    // The real call comes first because its result is part of the log line; the text it read is
    // not logged.
    DWORD result = g_realGetString(section, key, defaultValue, value, size, file);
    LogProfileCall("GetPrivateProfileStringA", file,
                   "section=" + Text(section) + " key=" + Text(key), result);
    return result;
}

static DWORD WINAPI LoggedGetSection(LPCSTR section, LPSTR lines, DWORD size, LPCSTR file) {
    DWORD result = g_realGetSection(section, lines, size, file);
    LogProfileCall("GetPrivateProfileSectionA", file,
                   "section=" + Text(section) + " size=" + std::to_string(size), result);
    return result;
}

static BOOL WINAPI LoggedWriteString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    BOOL result = g_realWriteString(section, key, value, file);
    // A null key deletes the section and a null value deletes the key; in the log both look like
    // empty text.
    LogProfileCall("WritePrivateProfileStringA", file,
                   "section=" + Text(section) + " key=" + Text(key) + " value=" + Text(value),
                   result);
    return result;
}

static BOOL WINAPI LoggedWriteSection(LPCSTR section, LPCSTR lines, LPCSTR file) {
    BOOL result = g_realWriteSection(section, lines, file);
    // Only the number of lines is logged, not their content.
    LogProfileCall("WritePrivateProfileSectionA", file,
                   "section=" + Text(section) + " lines=" + std::to_string(CountLines(lines)),
                   result);
    return result;
}

template <typename Function>
static bool Redirect(HMODULE plugin, const char* name, Function replacement, Function* real) {
    *real = (Function)RedirectImport(plugin, "KERNEL32.dll", name, (void*)replacement);
    // The real address doubles as the sign of success: null means that the plug-in does not import
    // the function, and its wrapper is then not reached.
    return *real != nullptr;
}

bool WatchProfileCalls(HMODULE plugin) {
    g_playerThread = GetCurrentThreadId();
    bool any = Redirect(plugin, "GetPrivateProfileStringA", LoggedGetString, &g_realGetString);
    // The call stands before "|| any" on purpose: the other way round, the first success would
    // short-circuit the rest and leave those imports unwatched.
    any = Redirect(plugin, "GetPrivateProfileSectionA", LoggedGetSection, &g_realGetSection) || any;
    any = Redirect(plugin, "WritePrivateProfileStringA", LoggedWriteString, &g_realWriteString) ||
          any;
    any =
        Redirect(plugin, "WritePrivateProfileSectionA", LoggedWriteSection, &g_realWriteSection) ||
        any;
    return any;
}
