/*
 * Puts logging wrappers in place of a module's KERNEL32 imports for thread control and INI writes.
 * A wrapper logs the call with the calling thread and forwards the arguments unchanged to the real
 * function, whose address Redirect stored. For CreateThread it also starts a watcher thread that
 * waits for the new thread to end. g_running counts the threads being watched, so threads created
 * before WatchPluginCalls are not in it.
 */
#include "player/call_watch.h"

#include <string.h>
#include <string>

#include "player/import_redirect.h"
#include "player/log.h"

typedef HANDLE(WINAPI* CreateThreadFunction)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE,
                                             LPVOID, DWORD, LPDWORD);
typedef BOOL(WINAPI* SetThreadPriorityFunction)(HANDLE, int);
typedef DWORD(WINAPI* ResumeThreadFunction)(HANDLE);
typedef BOOL(WINAPI* SetEventFunction)(HANDLE);
typedef void(WINAPI* FreeLibraryAndExitThreadFunction)(HMODULE, DWORD);
typedef BOOL(WINAPI* WriteProfileFunction)(LPCSTR, LPCSTR, LPCSTR, LPCSTR);
typedef BOOL(WINAPI* WriteSectionFunction)(LPCSTR, LPCSTR, LPCSTR);

static DWORD g_hostThread;
static CreateThreadFunction g_realCreateThread;
static SetThreadPriorityFunction g_realSetThreadPriority;
static ResumeThreadFunction g_realResumeThread;
static SetEventFunction g_realSetEvent;
static FreeLibraryAndExitThreadFunction g_realFreeLibraryAndExitThread;
static WriteProfileFunction g_realWriteProfile;
static WriteSectionFunction g_realWriteSection;
static volatile LONG g_running; // created threads not yet seen to end

static std::string Caller() {
    DWORD id = GetCurrentThreadId();
    return "caller=" + std::to_string(id) + " from=" + (id == g_hostThread ? "host" : "other");
}

static void LogThreadCall(const char* name, const std::string& fields) {
    LogEvent("thread-call", std::string("name=") + name + " " + fields + " " + Caller());
}

// A null handle, as after a failed CreateThread, is logged as thread 0.
static std::string Target(HANDLE thread) {
    return "thread=" + std::to_string(thread ? GetThreadId(thread) : 0);
}

// Waits on its own copy of a created thread's handle and logs the end.
static DWORD WINAPI WatchThreadEnd(LPVOID parameter) {
    HANDLE thread = (HANDLE)parameter;
    DWORD id = GetThreadId(thread);
    WaitForSingleObject(thread, INFINITE);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    // Logged before the count drops, so that when PluginThreadsRunning turns false the ends of the
    // watched threads have already been logged.
    LogEvent("thread-end", "thread=" + std::to_string(id) + " code=" + std::to_string(code));
    CloseHandle(thread);
    InterlockedDecrement(&g_running);
    return 0;
}

static HANDLE WINAPI LoggedCreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack,
                                        LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                                        LPDWORD id) {
    // The id to log exists only after the real call, so a thread that starts at once may log calls
    // of its own ahead of its CreateThread line.
    HANDLE thread = g_realCreateThread(security, stack, start, parameter, flags, id);
    LogThreadCall("CreateThread", Target(thread) + " flags=" + Hex(flags));
    HANDLE copy = nullptr;
    // The plug-in may close its handle at any time, so the watcher waits on a duplicate, opened
    // with just the rights to wait and to read the id and exit code.
    if (thread && DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &copy,
                                  SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, 0)) {
        // Counted before the watcher starts: a thread that ends at once could otherwise be
        // subtracted first and leave the count at -1, which reads as running. The count is taken
        // back if no watcher starts.
        InterlockedIncrement(&g_running);
        // This call uses the program's own import, which is not redirected, so the watcher is
        // neither logged nor counted.
        HANDLE watcher = CreateThread(nullptr, 0, WatchThreadEnd, copy, 0, nullptr);
        if (watcher) {
            CloseHandle(watcher);
        } else {
            InterlockedDecrement(&g_running);
        }
    }
    return thread;
}

static BOOL WINAPI LoggedSetThreadPriority(HANDLE thread, int priority) {
    LogThreadCall("SetThreadPriority", Target(thread) + " priority=" + std::to_string(priority));
    return g_realSetThreadPriority(thread, priority);
}

static DWORD WINAPI LoggedResumeThread(HANDLE thread) {
    // Logged before the call, so the line comes ahead of whatever the resumed thread logs.
    LogThreadCall("ResumeThread", Target(thread));
    return g_realResumeThread(thread);
}

static BOOL WINAPI LoggedSetEvent(HANDLE event) {
    LogThreadCall("SetEvent", "handle=" + Hex((uintptr_t)event));
    return g_realSetEvent(event);
}

static void WINAPI LoggedFreeLibraryAndExitThread(HMODULE module, DWORD code) {
    // The real function does not return, so the line has to be written first.
    LogThreadCall("FreeLibraryAndExitThread",
                  "module=" + Hex((uintptr_t)module) + " code=" + std::to_string(code));
    g_realFreeLibraryAndExitThread(module, code);
}

static BOOL WINAPI LoggedWriteProfile(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    // A null key or value, which tells Windows to delete the section or the key, is logged as an
    // empty string.
    LogEvent("ini-write", "section=" + Quote(section ? section : "") + " key=" +
                              Quote(key ? key : "") + " value=" + Quote(value ? value : "") +
                              " file=" + Quote(file ? file : "") + " " + Caller());
    return g_realWriteProfile(section, key, value, file);
}

// A whole section at once: its "key=value" lines, joined by newlines.
static BOOL WINAPI LoggedWriteSection(LPCSTR section, LPCSTR lines, LPCSTR file) {
    std::string text;
    // The list is a run of NUL-terminated strings closed by an empty one: "a=1", "b=2" and the
    // empty string give two lines of text. A null list gives empty text.
    for (const char* line = lines; line && *line; line += strlen(line) + 1) {
        text += (text.empty() ? "" : "\n") + std::string(line);
    }
    LogEvent("ini-write", "section=" + Quote(section ? section : "") + " lines=" + Quote(text) +
                              " file=" + Quote(file ? file : "") + " " + Caller());
    return g_realWriteSection(section, lines, file);
}

template <typename Function>
static bool Redirect(HMODULE plugin, const char* name, Function replacement, Function* real) {
    *real = (Function)RedirectImport(plugin, "KERNEL32.dll", name, (void*)replacement);
    return *real != nullptr;
}

bool WatchPluginCalls(HMODULE plugin, DWORD hostThread) {
    g_hostThread = hostThread;
    bool any = Redirect(plugin, "CreateThread", LoggedCreateThread, &g_realCreateThread);
    // Redirect stands to the left of || here and below; with any first, the short circuit would
    // skip the remaining imports after the first success.
    any =
        Redirect(plugin, "SetThreadPriority", LoggedSetThreadPriority, &g_realSetThreadPriority) ||
        any;
    any = Redirect(plugin, "ResumeThread", LoggedResumeThread, &g_realResumeThread) || any;
    any = Redirect(plugin, "SetEvent", LoggedSetEvent, &g_realSetEvent) || any;
    any = Redirect(plugin, "FreeLibraryAndExitThread", LoggedFreeLibraryAndExitThread,
                   &g_realFreeLibraryAndExitThread) ||
          any;
    any = Redirect(plugin, "WritePrivateProfileStringA", LoggedWriteProfile, &g_realWriteProfile) ||
          any;
    any =
        Redirect(plugin, "WritePrivateProfileSectionA", LoggedWriteSection, &g_realWriteSection) ||
        any;
    return any;
}

bool PluginThreadsRunning() {
    return g_running != 0;
}
