// The player's Windows clock (clock windows), seen by the probe plug-in: a
// timed wait of any kind ends at the first tick at or after its deadline, an
// object already set ends it at once, GetTickCount answers whole 15.625 ms
// ticks, and timeBeginPeriod makes timeGetTime's tick finer until the
// matching timeEndPeriod, the finest request winning. The fade tests rest on
// this model; Wine's own clock would fail every check here.
#include <gtest/gtest.h>

#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "harness/player_run.h"

namespace {

const long long kTickUs = 15625;
// The probe's report calls (WM_USER lParam).
const char kTickCount[] = "U900", kTimeGetTime[] = "U901", kPeriod[] = "U902", kWait[] = "U904",
           kTickCount64[] = "U905";

long long TickAtOrAfter(long long us, long long tickUs) {
    return (us + tickUs - 1) / tickUs * tickUs;
}

// Whether ms is the start of a tick of that length, truncated to the ms.
bool OnTick(long ms, long long tickUs) {
    return TickAtOrAfter(ms * 1000LL, tickUs) < (ms + 1) * 1000LL;
}

// The earliest a clock of that tick can answer after a wait of waitMs begun
// once it had answered before: the wait began no earlier than that tick, and
// ends at the first tick at or after its deadline.
long EarliestAfterWait(long before, long waitMs, long long tickUs) {
    return (long)(TickAtOrAfter(before * 1000LL + waitMs * 1000LL, tickUs) / 1000);
}

struct Report {
    std::string call;
    long value;
    unsigned time; // when the player logged the answer
};

std::vector<Report> Reports(const PlayerRun& run) {
    std::vector<Report> reports;
    for (const PlayerEvent& event : run.All("msg")) {
        if (event.Field("call").rfind("U90", 0) == 0) {
            reports.push_back(Report{event.Field("call"), event.Number("w"), event.time});
        }
    }
    return reports;
}

PlayerRun RunProbe(const std::string& name, const std::vector<std::string>& lines,
                   const std::vector<std::string>& script) {
    PlayerSetup setup;
    setup.name = name;
    setup.dllFile = "probe_plugin.dll";
    setup.script = {"entry A - One", "clock windows"};
    setup.script.insert(setup.script.end(), script.begin(), script.end());
    std::string probe;
    for (const std::string& line : lines) {
        probe += line + "\n";
    }
    setup.files = {{"probe.txt", probe}};
    return RunPlayer(setup);
}

// A tick count the probe reported: on a whole 15.625 ms tick, and no later
// than the moment the player logged it.
void CheckTickCount(const Report& report, const std::string& after) {
    EXPECT_TRUE(OnTick(report.value, kTickUs)) << "after " << after << ": expected " << report.call
                                               << " on a 15.625 ms tick, got " << report.value;
    EXPECT_LE((unsigned)report.value, report.time)
        << "after " << after << ": expected " << report.call << " no later than its log time "
        << report.time << ", got " << report.value;
}

struct Phase {
    const char* line; // the period call that opens it; nullptr for none
    int result;       // what that call answers
    long long tickUs; // timeGetTime's tick from then on
};

// Each phase: its period call, then three sleeps of 20 ms, each followed by
// GetTickCount and timeGetTime.
TEST(WindowsClock, PeriodsMakeTimeGetTimeFinerUntilTheirEnd) {
    const Phase phases[] = {
        {nullptr, 0, kTickUs},                   // the default tick
        {"B 5", 0, 5000},      {"B 3", 0, 3000}, // the finest request wins
        {"E 3", 0, 5000},                        // back to the one still asked for
        {"E 7", 97, 5000},                       // never asked for: TIMERR_NOCANDO, nothing changes
        {"E 5", 0, kTickUs},
    };
    const int kSleeps = 3;
    std::vector<std::string> lines;
    for (const Phase& phase : phases) {
        if (phase.line) {
            lines.push_back(phase.line);
        }
        for (int i = 0; i < kSleeps; ++i) {
            lines.insert(lines.end(), {"S 20", "T", "G"});
        }
    }
    const PlayerRun run = RunProbe("clock-periods", lines, {"quit 100"});
    ASSERT_EQ(run.exitCode, 0) << run.LogText();
    const std::vector<Report> reports = Reports(run);
    size_t next = 0;
    auto take = [&](const char* call) -> const Report* {
        const bool there = next < reports.size() && reports[next].call == call;
        EXPECT_TRUE(there) << "report " << next << ": expected " << call << ", got "
                           << (next < reports.size() ? reports[next].call : "none") << "\n"
                           << run.LogText();
        return there ? &reports[next++] : nullptr;
    };
    long lastTickCount = -1, lastTime = -1;
    for (const Phase& phase : phases) {
        const std::string name = phase.line ? phase.line : "the start";
        if (phase.line) {
            const Report* period = take(kPeriod);
            ASSERT_TRUE(period);
            EXPECT_EQ(period->value, phase.result) << phase.line;
        }
        for (int i = 0; i < kSleeps; ++i) {
            const Report* tickCount = take(kTickCount);
            const Report* time = take(kTimeGetTime);
            ASSERT_TRUE(tickCount && time);
            CheckTickCount(*tickCount, name);
            EXPECT_GE(tickCount->value, lastTickCount)
                << "after " << name << ": expected GetTickCount never to go back";
            EXPECT_TRUE(OnTick(time->value, phase.tickUs))
                << "after " << name << ": expected timeGetTime on a " << phase.tickUs
                << " us tick, got " << time->value;
            if (lastTime >= 0) {
                const long earliest = EarliestAfterWait(lastTime, 20, phase.tickUs);
                EXPECT_GE(time->value, earliest)
                    << "after " << name << ": expected a sleep of 20 ms from timeGetTime "
                    << lastTime << " to end on the tick at " << earliest << " or later, got "
                    << time->value;
            }
            lastTickCount = tickCount->value;
            lastTime = time->value;
        }
    }
    EXPECT_EQ(next, reports.size()) << "expected no more reports\n" << run.LogText();
}

struct WaitKind {
    char kind;    // the probe's W kind
    long timeout; // what it answers at its time
    const char* name;
};

// On a thread of the probe's own, so no message of the player's ends a
// MsgWait early: every kind of timed wait of 20 ms, then ten waits of 0 ms
// and ten of 1 ms, and a wait of ten minutes on an event already set, each
// followed by GetTickCount.
TEST(WindowsClock, TimedWaitsEndOnATickAndObjectsAtOnce) {
    const WaitKind kinds[] = {
        {'a', WAIT_TIMEOUT, "WaitForSingleObject"},
        {'b', WAIT_TIMEOUT, "WaitForSingleObjectEx"},
        {'c', WAIT_TIMEOUT, "WaitForMultipleObjects"},
        {'d', WAIT_TIMEOUT, "WaitForMultipleObjectsEx"},
        {'e', 0, "Sleep"},
        {'f', 0, "SleepEx"},
        {'g', WAIT_TIMEOUT, "MsgWaitForMultipleObjects"},
        {'h', WAIT_TIMEOUT, "MsgWaitForMultipleObjectsEx"},
    };
    std::vector<std::string> lines = {"thread", "T", "L"};
    for (const WaitKind& kind : kinds) {
        lines.insert(lines.end(), {std::string("W ") + kind.kind + " 20", "T"});
    }
    lines.insert(lines.end(), {"R 10 0", "T", "R 10 1", "T", "X 600000", "T"});
    // After the last report; the probe's quit waits for its thread.
    const PlayerRun run = RunProbe("clock-waits", lines, {"quit-on U900 12"});
    ASSERT_EQ(run.exitCode, 0) << "expected the wait on an event already set to end at once\n"
                               << run.LogText();

    const PlayerEvent* clock = run.First("clock");
    ASSERT_TRUE(clock) << run.LogText();
    EXPECT_EQ(clock->Field("redirected"),
              "WaitForSingleObject,WaitForSingleObjectEx,WaitForMultipleObjects,"
              "WaitForMultipleObjectsEx,Sleep,SleepEx,MsgWaitForMultipleObjects,"
              "MsgWaitForMultipleObjectsEx,GetTickCount,GetTickCount64,timeGetTime,"
              "timeBeginPeriod,timeEndPeriod");

    const std::vector<Report> reports = Reports(run);
    const size_t expected = 2 + 2 * std::size(kinds) + 6;
    ASSERT_EQ(reports.size(), expected) << run.LogText();
    ASSERT_EQ(reports[0].call, kTickCount);
    ASSERT_EQ(reports[1].call, kTickCount64);
    CheckTickCount(reports[0], "the start");
    CheckTickCount(reports[1], "the start");
    size_t at = 2;
    long before = reports[0].value;
    for (const WaitKind& kind : kinds) {
        const Report& wait = reports[at++];
        const Report& after = reports[at++];
        ASSERT_TRUE(wait.call == kWait && after.call == kTickCount) << kind.name;
        EXPECT_EQ(wait.value, kind.timeout) << kind.name;
        CheckTickCount(after, kind.name);
        const long earliest = EarliestAfterWait(before, 20, kTickUs);
        EXPECT_GE(after.value, earliest)
            << kind.name << " of 20 ms from tick count " << before << ": expected it to end on "
            << "the tick at " << earliest << " or later, got " << after.value;
        before = after.value;
    }
    // Ten waits of 1 ms each end on a tick of their own; ten of 0 ms go
    // straight through, in less than half the time the same run's ten ticks
    // take however busy the machine (rounded up to ticks they would take as
    // long).
    const long startZero = before;
    const long afterZero = reports[at + 1].value;
    const long afterOne = reports[at + 3].value;
    EXPECT_EQ(reports[at].value, WAIT_TIMEOUT) << "ten waits of 0 ms";
    EXPECT_EQ(reports[at + 2].value, WAIT_TIMEOUT) << "ten waits of 1 ms";
    const long long zeroTick = TickAtOrAfter(afterZero * 1000LL, kTickUs) / kTickUs;
    const long earliestOne = (long)((zeroTick + 10) * kTickUs / 1000);
    EXPECT_GE(afterOne, earliestOne)
        << "expected ten waits of 1 ms from tick count " << afterZero << " to end at "
        << earliestOne << " or later, got " << afterOne;
    EXPECT_LT(2 * (afterZero - startZero), afterOne - afterZero)
        << "expected ten waits of 0 ms to take less than half as long as ten of 1 ms, got "
        << afterZero - startZero << " and " << afterOne - afterZero << " ms";
    EXPECT_EQ(reports[at + 4].call, kWait);
    EXPECT_EQ(reports[at + 4].value, WAIT_OBJECT_0) << "a wait on an event already set";
}

// clock windows-early: every kind of timed wait of 20 ms ends on the last
// tick at or before its deadline, never before the first tick after the
// call, so one begun just after a tick ends a whole tick early.
TEST(WindowsClock, EarlyWaitsEndOnTheLastTickBeforeTheirDeadline) {
    const char kinds[] = "abcdefgh";
    std::vector<std::string> lines = {"thread", "T"};
    for (const char* kind = kinds; *kind; ++kind) {
        lines.insert(lines.end(), {std::string("W ") + *kind + " 20", "T"});
    }
    const PlayerRun run =
        RunProbe("clock-early-waits", lines, {"clock windows-early", "quit-on U900 9"});
    ASSERT_EQ(run.exitCode, 0) << run.LogText();
    const PlayerEvent* clock = run.First("clock");
    ASSERT_TRUE(clock && clock->Field("mode") == "windows-early") << run.LogText();
    const std::vector<Report> reports = Reports(run);
    ASSERT_EQ(reports.size(), 1 + 2 * (sizeof(kinds) - 1)) << run.LogText();
    long before = reports[0].value;
    int early = 0;
    for (size_t k = 0; k + 1 < sizeof(kinds); ++k) {
        const Report& after = reports[2 + 2 * k];
        ASSERT_EQ(after.call, kTickCount) << run.LogText();
        CheckTickCount(after, std::string("wait ") + kinds[k]);
        // The tick the wait began in, from the tick count truncated to the ms.
        const long long tick = TickAtOrAfter(before * 1000LL, kTickUs);
        const long long last = (tick + 20000) / kTickUs * kTickUs;
        const long earliest = (long)((last > tick + kTickUs ? last : tick + kTickUs) / 1000);
        EXPECT_GE(after.value, earliest) << "wait " << kinds[k] << " of 20 ms from tick count "
                                         << before << ": expected it to end on the tick at "
                                         << earliest << " or later, got " << after.value;
        early += after.value < EarliestAfterWait(before, 20, kTickUs) ? 1 : 0;
        before = after.value;
    }
    EXPECT_GT(early, 0) << "expected some wait to end before the first tick after its deadline\n"
                        << run.LogText();
}

} // namespace
