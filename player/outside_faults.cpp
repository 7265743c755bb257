/*
 * Stages faults on the player's own process and files, leaving a log line for each. The file
 * functions append their argument to g_session.folder with no separator added, and a refusal by
 * Windows is only logged as result=0.
 */
#include "player/outside_faults.h"

#include <windows.h>

#include "player/log.h"
#include "player/session.h"

void CrashNow(const std::string& fields) {
    LogEvent("crash", fields);
    TerminateProcess(GetCurrentProcess(), 99);
}

void HoldFileOpen(const std::string& relative) {
    const std::string path = g_session.folder + relative;
    // Never closed: the process's end lets go of it, as the other program's
    // would after the player's.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Read at once, before building the log text can change the thread's last error.
    const DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    LogEvent("hold-file", "path=" + Quote(path) +
                              " result=" + (file != INVALID_HANDLE_VALUE ? "1" : "0") +
                              " error=" + std::to_string(error));
}

void MakeFileReadOnly(const std::string& relative) {
    const std::string path = g_session.folder + relative;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES must be ruled out before the bit is added; the other attributes are
    // kept.
    const bool done = attributes != INVALID_FILE_ATTRIBUTES &&
                      SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY);
    LogEvent("read-only", "path=" + Quote(path) + " result=" + (done ? "1" : "0"));
}
