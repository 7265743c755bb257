/*
 * Answers the plug-in's performance counter calls with the configured start plus the elapsed time
 * scaled to the frequency plus the script steps already due. InstallSimulatedCounter fills the one
 * shared g_counter and redirects the imports; from then on calls from different threads read it,
 * and stepsTaken alone keeps changing.
 */
#include "player/simulated_counter.h"

#include "player/import_redirect.h"
#include "player/log.h"
#include "player/session.h"

typedef BOOL(WINAPI* CounterFunction)(LARGE_INTEGER*);
typedef DWORD(WINAPI* WaitOneFunction)(HANDLE, DWORD);

struct SimulatedCounter {
    long long frequency = 0;
    long long start = 0;
    std::vector<CounterStep> steps;
    volatile LONG stepsTaken = 0; // how many of steps the readings have met
    DWORD host = 0;
    WaitOneFunction realWaitOne = nullptr;
};

static SimulatedCounter g_counter;

// Counts since the player's start at the frequency, without the overflow of
// microseconds times a processor's clock.
static long long CountsSinceStart() {
    // Whole seconds and the rest are scaled apart: at 3000000000 counts a second, 2500000 us give
    // 6000000000 + 1500000000 = 7500000000.
    const long long us = NowMicroseconds();
    const long long f = g_counter.frequency;
    return us / 1000000 * f + us % 1000000 * f / 1000000;
}

// The steps whose moment has come, each logged by the reading that first
// meets it.
static long long OffsetCounts() {
    SimulatedCounter& c = g_counter;
    long long ms = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        // Steps are in time order, so the first one not yet due ends the sum.
        if (!g_session.initReturned || Now() - g_session.initReturnedAt < c.steps[i].at) {
            break;
        }
        // Offsets add up: 50 at 100 ms and -20 at 300 ms leave the counter 30 ms ahead from 300
        // on.
        ms += c.steps[i].offset;
        // Several threads may meet step i at once; only the one that moves stepsTaken from i to i
        // + 1 logs it.
        if (InterlockedCompareExchange(&c.stepsTaken, (LONG)i + 1, (LONG)i) == (LONG)i) {
            LogEvent("counter-step", "offset=" + std::to_string(c.steps[i].offset) +
                                         " thread=" + std::to_string(GetCurrentThreadId()));
        }
    }
    // The remainder keeps the sign, so -1500 ms splits into -1 s and -500 ms, both counted back.
    return ms / 1000 * c.frequency + ms % 1000 * c.frequency / 1000;
}

static BOOL WINAPI SimulatedQueryCounter(LARGE_INTEGER* counter) {
    counter->QuadPart = g_counter.start + CountsSinceStart() + OffsetCounts();
    if (GetCurrentThreadId() != g_counter.host) {
        LogEvent("counter-read", "value=" + std::to_string(counter->QuadPart) +
                                     " thread=" + std::to_string(GetCurrentThreadId()));
    }
    return TRUE;
}

static BOOL WINAPI SimulatedQueryFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = g_counter.frequency;
    return TRUE;
}

static DWORD WINAPI LoggedWaitOne(HANDLE object, DWORD timeout) {
    if (timeout != 0 && timeout != INFINITE && GetCurrentThreadId() != g_counter.host) {
        LogEvent("timed-wait", "ms=" + std::to_string(timeout) +
                                   " thread=" + std::to_string(GetCurrentThreadId()));
    }
    return g_counter.realWaitOne(object, timeout);
}

bool InstallSimulatedCounter(HMODULE plugin, long long frequency, long long start,
                             const std::vector<CounterStep>& steps, DWORD host) {
    // Set before the redirects, as a redirected call may come in at once.
    SimulatedCounter& c = g_counter;
    c.frequency = frequency;
    c.start = start;
    c.steps = steps;
    c.host = host;
    // Both results are taken before they are joined, so a missing first import does not skip the
    // second redirect.
    const bool counter = RedirectImport(plugin, "KERNEL32.dll", "QueryPerformanceCounter",
                                        (void*)SimulatedQueryCounter) != nullptr;
    const bool perSecond = RedirectImport(plugin, "KERNEL32.dll", "QueryPerformanceFrequency",
                                          (void*)SimulatedQueryFrequency) != nullptr;
    // After the Windows clock, if any: the waits still end on its ticks.
    c.realWaitOne = (WaitOneFunction)RedirectImport(plugin, "KERNEL32.dll", "WaitForSingleObject",
                                                    (void*)LoggedWaitOne);
    return counter || perSecond;
}
