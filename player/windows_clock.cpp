#include "player/windows_clock.h"

#include <mmsystem.h>

#include <map>

#include "player/import_redirect.h"
#include "player/log.h"

typedef DWORD(WINAPI* WaitOneFunction)(HANDLE, DWORD);
typedef DWORD(WINAPI* WaitOneExFunction)(HANDLE, DWORD, BOOL);
typedef DWORD(WINAPI* WaitManyFunction)(DWORD, const HANDLE*, BOOL, DWORD);
typedef DWORD(WINAPI* WaitManyExFunction)(DWORD, const HANDLE*, BOOL, DWORD, BOOL);
typedef void(WINAPI* SleepFunction)(DWORD);
typedef DWORD(WINAPI* SleepExFunction)(DWORD, BOOL);
typedef DWORD(WINAPI* MsgWaitFunction)(DWORD, const HANDLE*, BOOL, DWORD, DWORD);
typedef DWORD(WINAPI* MsgWaitExFunction)(DWORD, const HANDLE*, DWORD, DWORD, DWORD);
typedef DWORD(WINAPI* TickCountFunction)();
typedef ULONGLONG(WINAPI* TickCount64Function)();
typedef MMRESULT(WINAPI* PeriodFunction)(UINT);

// Windows's clock interrupt when no process asks for a finer one: 64 a second.
static const LONG kDefaultTickUs = 15625;

static WaitOneFunction g_realWaitOne;
static WaitOneExFunction g_realWaitOneEx;
static WaitManyFunction g_realWaitMany;
static WaitManyExFunction g_realWaitManyEx;
static SleepFunction g_realSleep;
static SleepExFunction g_realSleepEx;
static MsgWaitFunction g_realMsgWait;
static MsgWaitExFunction g_realMsgWaitEx;
static TickCountFunction g_realTickCount;
static TickCount64Function g_realTickCount64;
static TickCountFunction g_realTimeGetTime;
static PeriodFunction g_realBeginPeriod;
static PeriodFunction g_realEndPeriod;

// The tick in microseconds: the finest of the default and the plug-in's
// periods still asked for. Ticks fall on its whole multiples from the
// player's start, the log's time 0.
static volatile LONG g_tickUs = kDefaultTickUs;
static CRITICAL_SECTION g_lock;        // the requests and the last timeGetTime
static std::map<UINT, int> g_requests; // period -> timeBeginPeriod calls not yet ended
static DWORD g_lastTimeGetTime;
// clock windows-early: a wait ends on the last tick at or before its
// deadline, as Windows may end one, but never before the first tick after
// the call.
static bool g_early;

static long long TickStart(long long us, long long tick) {
    return us / tick * tick;
}

// The tick a timed wait begun at called with that deadline ends on.
static long long EndTick(long long called, long long deadline, long long tick) {
    if (!g_early) {
        return TickStart(deadline + tick - 1, tick);
    }
    const long long last = TickStart(deadline, tick);
    const long long next = TickStart(called, tick) + tick;
    return last > next ? last : next;
}

// Waits through wait(ms), the real function on the same objects, until the
// first tick at or after timeout ms from now (windows-early: the tick
// EndTick gives). Any other result than a timeout (an object, a message, an
// APC) ends it at once, as on Windows. A tick made finer during the wait does
// not bring its end forward.
template <typename Wait> static DWORD UntilTick(DWORD timeout, Wait wait) {
    if (timeout == 0 || timeout == INFINITE) {
        return wait(timeout);
    }
    const long long called = NowMicroseconds();
    const long long deadline = called + (long long)timeout * 1000;
    for (;;) {
        const long long tick = g_tickUs;
        const long long left = EndTick(called, deadline, tick) - NowMicroseconds();
        if (left <= 0) {
            return WAIT_TIMEOUT;
        }
        const DWORD result = wait((DWORD)((left + 999) / 1000));
        if (result != WAIT_TIMEOUT) {
            return result;
        }
    }
}

static DWORD WINAPI TickWaitOne(HANDLE object, DWORD timeout) {
    return UntilTick(timeout, [=](DWORD ms) { return g_realWaitOne(object, ms); });
}

static DWORD WINAPI TickWaitOneEx(HANDLE object, DWORD timeout, BOOL alertable) {
    return UntilTick(timeout, [=](DWORD ms) { return g_realWaitOneEx(object, ms, alertable); });
}

static DWORD WINAPI TickWaitMany(DWORD count, const HANDLE* objects, BOOL all, DWORD timeout) {
    return UntilTick(timeout, [=](DWORD ms) { return g_realWaitMany(count, objects, all, ms); });
}

static DWORD WINAPI TickWaitManyEx(DWORD count, const HANDLE* objects, BOOL all, DWORD timeout,
                                   BOOL alertable) {
    return UntilTick(
        timeout, [=](DWORD ms) { return g_realWaitManyEx(count, objects, all, ms, alertable); });
}

static void WINAPI TickSleep(DWORD timeout) {
    UntilTick(timeout, [](DWORD ms) {
        g_realSleep(ms);
        return (DWORD)WAIT_TIMEOUT;
    });
}

// SleepEx answers 0 when its time is up.
static DWORD WINAPI TickSleepEx(DWORD timeout, BOOL alertable) {
    const DWORD result = UntilTick(timeout, [=](DWORD ms) {
        const DWORD woken = g_realSleepEx(ms, alertable);
        return woken == 0 ? (DWORD)WAIT_TIMEOUT : woken;
    });
    return result == WAIT_TIMEOUT ? 0 : result;
}

static DWORD WINAPI TickMsgWait(DWORD count, const HANDLE* objects, BOOL all, DWORD timeout,
                                DWORD mask) {
    return UntilTick(timeout,
                     [=](DWORD ms) { return g_realMsgWait(count, objects, all, ms, mask); });
}

static DWORD WINAPI TickMsgWaitEx(DWORD count, const HANDLE* objects, DWORD timeout, DWORD mask,
                                  DWORD flags) {
    return UntilTick(timeout,
                     [=](DWORD ms) { return g_realMsgWaitEx(count, objects, ms, mask, flags); });
}

// The tick count moves once a default tick has passed, whatever period the
// process asked for; only timeGetTime follows a finer one.
static ULONGLONG TickCountMs() {
    return (ULONGLONG)TickStart(NowMicroseconds(), kDefaultTickUs) / 1000;
}

static DWORD WINAPI TickGetTickCount() {
    return (DWORD)TickCountMs();
}

static ULONGLONG WINAPI TickGetTickCount64() {
    return TickCountMs();
}

static DWORD WINAPI TickTimeGetTime() {
    DWORD now = (DWORD)(TickStart(NowMicroseconds(), g_tickUs) / 1000);
    // Back on the coarse tick after timeEndPeriod, the start of the current
    // tick may lie before a time already answered; Windows's never goes back.
    EnterCriticalSection(&g_lock);
    if ((LONG)(now - g_lastTimeGetTime) < 0) {
        now = g_lastTimeGetTime;
    }
    g_lastTimeGetTime = now;
    LeaveCriticalSection(&g_lock);
    return now;
}

// With the lock held.
static void Retune() {
    long long tick = kDefaultTickUs;
    if (!g_requests.empty() && (long long)g_requests.begin()->first * 1000 < tick) {
        tick = (long long)g_requests.begin()->first * 1000;
    }
    g_tickUs = (LONG)tick;
}

static void LogPeriod(const char* name, UINT period, MMRESULT result) {
    LogEvent("clock-period", std::string("name=") + name + " period=" + std::to_string(period) +
                                 " result=" + std::to_string(result) +
                                 " tick-us=" + std::to_string(g_tickUs));
}

static MMRESULT WINAPI TickBeginPeriod(UINT period) {
    const MMRESULT result = g_realBeginPeriod(period);
    if (result == TIMERR_NOERROR) {
        EnterCriticalSection(&g_lock);
        ++g_requests[period];
        Retune();
        LeaveCriticalSection(&g_lock);
    }
    LogPeriod("timeBeginPeriod", period, result);
    return result;
}

// A period never asked for (or already ended as often) is refused, and the
// tick stays as it is.
static MMRESULT WINAPI TickEndPeriod(UINT period) {
    MMRESULT result = TIMERR_NOCANDO;
    EnterCriticalSection(&g_lock);
    auto request = g_requests.find(period);
    if (request != g_requests.end()) {
        result = g_realEndPeriod(period);
        if (--request->second == 0) {
            g_requests.erase(request);
        }
        Retune();
    }
    LeaveCriticalSection(&g_lock);
    LogPeriod("timeEndPeriod", period, result);
    return result;
}

struct ClockImport {
    const char* dll;
    const char* name;
    void* replacement;
    void** real;
};

std::string InstallWindowsClock(HMODULE plugin, bool earlyWaits) {
    InitializeCriticalSection(&g_lock);
    g_early = earlyWaits;
    const ClockImport imports[] = {
        {"KERNEL32.dll", "WaitForSingleObject", (void*)TickWaitOne, (void**)&g_realWaitOne},
        {"KERNEL32.dll", "WaitForSingleObjectEx", (void*)TickWaitOneEx, (void**)&g_realWaitOneEx},
        {"KERNEL32.dll", "WaitForMultipleObjects", (void*)TickWaitMany, (void**)&g_realWaitMany},
        {"KERNEL32.dll", "WaitForMultipleObjectsEx", (void*)TickWaitManyEx,
         (void**)&g_realWaitManyEx},
        {"KERNEL32.dll", "Sleep", (void*)TickSleep, (void**)&g_realSleep},
        {"KERNEL32.dll", "SleepEx", (void*)TickSleepEx, (void**)&g_realSleepEx},
        {"USER32.dll", "MsgWaitForMultipleObjects", (void*)TickMsgWait, (void**)&g_realMsgWait},
        {"USER32.dll", "MsgWaitForMultipleObjectsEx", (void*)TickMsgWaitEx,
         (void**)&g_realMsgWaitEx},
        {"KERNEL32.dll", "GetTickCount", (void*)TickGetTickCount, (void**)&g_realTickCount},
        {"KERNEL32.dll", "GetTickCount64", (void*)TickGetTickCount64, (void**)&g_realTickCount64},
        {"WINMM.dll", "timeGetTime", (void*)TickTimeGetTime, (void**)&g_realTimeGetTime},
        {"WINMM.dll", "timeBeginPeriod", (void*)TickBeginPeriod, (void**)&g_realBeginPeriod},
        {"WINMM.dll", "timeEndPeriod", (void*)TickEndPeriod, (void**)&g_realEndPeriod},
    };
    std::string names;
    for (const ClockImport& import : imports) {
        *import.real = RedirectImport(plugin, import.dll, import.name, import.replacement);
        if (*import.real) {
            names += (names.empty() ? "" : ",") + std::string(import.name);
        }
    }
    return names;
}
