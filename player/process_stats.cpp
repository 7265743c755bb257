#include "player/process_stats.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <string>

#include "player/log.h"

std::set<unsigned long> ProcessThreads() {
    std::set<unsigned long> threads;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return threads;
    }
    THREADENTRY32 entry;
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) {
            threads.insert(entry.th32ThreadID);
        }
    }
    CloseHandle(snapshot);
    return threads;
}

static unsigned long long ToMicroseconds(const FILETIME& time) {
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return value.QuadPart / 10;
}

void LogProcessStats(const std::set<unsigned long>& playerThreads) {
    unsigned long long total = 0;
    int counted = 0;
    for (unsigned long id : ProcessThreads()) {
        if (playerThreads.count(id)) {
            continue;
        }
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, id);
        FILETIME created, exited, kernel, user;
        bool known = thread && GetThreadTimes(thread, &created, &exited, &kernel, &user);
        if (thread) {
            CloseHandle(thread);
        }
        unsigned long long cpu = known ? ToMicroseconds(kernel) + ToMicroseconds(user) : 0;
        LogEvent("stats-thread", "tid=" + std::to_string(id) + " cpu-us=" + std::to_string(cpu) +
                                     " known=" + (known ? "1" : "0"));
        total += cpu;
        ++counted;
    }
    DWORD handles = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles);
    PROCESS_MEMORY_COUNTERS_EX memory;
    memset(&memory, 0, sizeof(memory));
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), (PROCESS_MEMORY_COUNTERS*)&memory, sizeof(memory));
    LogEvent("stats", "threads=" + std::to_string(counted) + " cpu-us=" + std::to_string(total) +
                          " handles=" + std::to_string(handles) +
                          " private=" + std::to_string(memory.PrivateUsage));
}
