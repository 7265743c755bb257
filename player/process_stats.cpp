#include "player/process_stats.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <stdint.h>
#include <string.h>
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

// Wine answers neither the handle count nor PrivateUsage (both read 0), so the
// figures are also taken the long way: handles by probing the handle table,
// private memory by walking the committed private regions.
static unsigned long ProbeHandleCount() {
    // Handles are handed out from the bottom of the table up; a long run of
    // free slots means the rest is free too (each probe is a server call).
    const int kFreeRunToStop = 256;
    unsigned long count = 0;
    int freeRun = 0;
    for (uintptr_t value = 4; value < 0x10000 && freeRun < kFreeRunToStop; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation((HANDLE)value, &flags)) {
            ++count;
            freeRun = 0;
        } else {
            ++freeRun;
        }
    }
    return count;
}

static unsigned long long CommittedPrivateBytes() {
    unsigned long long total = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof(region)) == sizeof(region);
         at = (const char*)region.BaseAddress + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
            total += region.RegionSize;
        }
        if ((uintptr_t)region.BaseAddress + region.RegionSize < (uintptr_t)region.BaseAddress) {
            break;
        }
    }
    return total;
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
        // The priority shows the plug-in's worker at normal priority, as created.
        int priority = thread ? GetThreadPriority(thread) : 0;
        if (thread) {
            CloseHandle(thread);
        }
        unsigned long long cpu = known ? ToMicroseconds(kernel) + ToMicroseconds(user) : 0;
        LogEvent("stats-thread", "tid=" + std::to_string(id) + " cpu-us=" + std::to_string(cpu) +
                                     " known=" + (known ? "1" : "0") +
                                     " priority=" + std::to_string(priority));
        total += cpu;
        ++counted;
    }
    DWORD handles = 0;
    if (!GetProcessHandleCount(GetCurrentProcess(), &handles)) {
        handles = 0;
    }
    PROCESS_MEMORY_COUNTERS_EX memory;
    memset(&memory, 0, sizeof(memory));
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), (PROCESS_MEMORY_COUNTERS*)&memory, sizeof(memory));
    LogEvent("stats", "threads=" + std::to_string(counted) + " cpu-us=" + std::to_string(total) +
                          " handles=" + std::to_string(handles) +
                          " private=" + std::to_string(memory.PrivateUsage) +
                          " handles-probed=" + std::to_string(ProbeHandleCount()) +
                          " private-committed=" + std::to_string(CommittedPrivateBytes()));
}
