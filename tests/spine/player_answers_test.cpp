// The simulated player's answers, checked with a probe plug-in that sends
// each message of a list: the scenario tests rely on these semantics.
#include <gtest/gtest.h>

#include <windows.h>
#include <string>
#include <vector>

#include "harness/player_run.h"
#include "harness/run_reading.h"

namespace {

// A running track's position grows with the clock, so its answers have no
// fixed upper end: a step that starts the clock marks the time, and a step on
// the clock may answer up to its highest plus the milliseconds the log shows
// since then, however slow the machine.
enum Clock { kNoClock, kStartsClock, kOnClock };

struct Step {
    const char* probe;   // the probe line
    int lowest, highest; // the answer's range (equal for an exact answer)
    const char* title;   // the title after the step; nullptr: not checked
    Clock clock;
};

// From entry 2 of 3, paused at 5000 ms, shuffle on.
const Step kSteps[] = {
    {"U 125 0", 1, 1, nullptr},
    {"U 104 0", 3, 3, nullptr},
    {"U 105 0", 5000, 5000, nullptr},
    {"U 250 0", 1, 1, nullptr},
    // Three entries, none given a file: no file, inside the playlist or not.
    {"U 124 0", 3, 3, nullptr},
    {"U 211 0", 0, 0, nullptr},
    {"U 211 7", 0, 0, nullptr},
    {"U 121 7", 0, 0, "2. B\tTab - Winamp [Paused]"},
    {"U 125 0", 1, 1, nullptr},
    {"U 121 -1", 0, 0, nullptr},
    {"U 125 0", 1, 1, nullptr},
    {"U 121 2", 0, 0, "3. C - Three - Winamp [Paused]"},
    {"U 125 0", 2, 2, nullptr},
    {"U 104 0", 3, 3, nullptr},
    {"U 105 0", 5000, 5000, nullptr},
    {"U 106 -50", 0, 0, nullptr},
    {"U 105 0", 0, 0, nullptr},
    {"U 106 9000", 0, 0, nullptr},
    {"U 105 0", 9000, 9000, nullptr},
    {"C 40046", 0, 0, "3. C - Three - Winamp", kStartsClock},
    {"U 104 0", 1, 1, nullptr},
    {"C 40046", 0, 0, "3. C - Three - Winamp [Paused]"},
    {"U 104 0", 3, 3, nullptr},
    {"U 105 0", 9000, 9000, nullptr, kOnClock},
    {"C 40047", 0, 0, "3. C - Three - Winamp [Stopped]"},
    {"U 104 0", 0, 0, nullptr},
    {"U 105 0", -1, -1, nullptr},
    {"U 106 1000", -1, -1, nullptr},
    {"U 105 0", -1, -1, nullptr},
    {"C 40046", 0, 0, nullptr},
    {"U 104 0", 0, 0, nullptr},
    {"C 40045", 0, 0, "3. C - Three - Winamp", kStartsClock},
    {"U 104 0", 1, 1, nullptr},
    {"U 105 0", 0, 0, nullptr, kOnClock},
    {"S 300", 0, 0, nullptr},
    {"U 105 0", 300, 0, nullptr, kOnClock},
    {"C 40046", 0, 0, nullptr},
    {"C 40045", 0, 0, nullptr},
    {"U 104 0", 1, 1, nullptr},
    {"U 105 0", 300, 0, nullptr, kOnClock},
    {"C 40045", 0, 0, nullptr, kStartsClock},
    {"U 105 0", 0, 0, nullptr, kOnClock},
};

TEST(PlayerAnswers, FollowTheHostContract) {
    PlayerSetup setup;
    setup.name = "player-answers";
    setup.dllFile = "probe_plugin.dll";
    setup.script = {"entry A - One", "entry B\\tTab", "entry C - Three", "current 1",
                    "state 3",       "position 5000", "shuffle 1",       "quit 100"};
    std::string probe;
    for (const Step& step : kSteps) {
        probe += std::string(step.probe) + "\n";
    }
    setup.files = {{"probe.txt", probe}};
    PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 0) << run.LogText();
    // Walks the log: each msg line is one probe step, and a title line right
    // after it is the change that step caused.
    std::string title;
    size_t step = 0;
    // The clock's start is bounded by the message logged before the one that
    // started it: the player takes its mark while answering that one.
    unsigned previousMessageTime = 0;
    unsigned clockStart = 0;
    for (size_t i = 0; i < run.events.size(); ++i) {
        const PlayerEvent& event = run.events[i];
        if (event.event == "title") {
            title = event.Field("text");
        }
        if (event.event != "msg") {
            continue;
        }
        while (step < std::size(kSteps) && kSteps[step].probe[0] == 'S') {
            ++step;
        }
        ASSERT_LT(step, std::size(kSteps)) << "expected no more messages\n" << run.LogText();
        const Step& expected = kSteps[step++];
        if (i + 1 < run.events.size() && run.events[i + 1].event == "title") {
            title = run.events[i + 1].Field("text");
        }
        if (expected.clock == kStartsClock) {
            clockStart = previousMessageTime;
        }
        int highest = expected.highest;
        if (expected.clock == kOnClock) {
            // +1: each logged time is truncated to the millisecond.
            highest += (int)(event.time - clockStart) + 1;
        }
        previousMessageTime = event.time;
        int result = (int)event.Number("r");
        EXPECT_TRUE(result >= expected.lowest && result <= highest)
            << "after " << expected.probe << ": expected " << expected.lowest << ".." << highest
            << ", got " << result;
        EXPECT_EQ(event.Field("from"), "host") << expected.probe;
        if (expected.title) {
            EXPECT_EQ(title, expected.title) << "after " << expected.probe;
        }
    }
    EXPECT_EQ(step, std::size(kSteps)) << "expected every probe step to reach the player\n"
                                       << run.LogText();
}

TEST(PlayerAnswers, MessagesFromAnotherThreadAreMarked) {
    PlayerSetup setup;
    setup.name = "player-other-thread";
    setup.dllFile = "probe_plugin.dll";
    setup.script = {"entry A - One", "quit 300"};
    setup.files = {{"probe.txt", "U 125 0\nthread\nU 104 0\n"}};
    PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 0) << run.LogText();
    ASSERT_EQ(run.messages.size(), 2u) << run.LogText();
    EXPECT_TRUE(run.messages[0].fromHostThread);
    EXPECT_FALSE(run.messages[1].fromHostThread);
    EXPECT_GT(run.messages[1].time, run.TimeOf("init-return") - 1);
}

std::string Turned(const std::string& ring, size_t by) {
    by %= ring.size();
    return ring.substr(by) + ring.substr(0, by);
}

// How far a title is turned from one of the rings; -1 when from none.
int TurnOf(const std::string& title, const std::vector<std::string>& rings, size_t* ring) {
    for (*ring = 0; *ring < rings.size(); ++*ring) {
        for (size_t by = 0; by < rings[*ring].size(); ++by) {
            if (Turned(rings[*ring], by) == title) {
                return (int)by;
            }
        }
    }
    return -1;
}

// The taskbar scrolling: the usual title and " *** ", turned left one byte a
// step; "scroll" steps on a timer, "scroll-at" holds one turn through every
// change of the title.
TEST(PlayerAnswers, ScrollingTitleTurnsOneByteAStep) {
    // Playing, then paused by the script, then stopped by the shutdown.
    const std::vector<std::string> rings = {"1. A - One - Winamp *** ",
                                            "1. A - One - Winamp [Paused] *** ",
                                            "1. A - One - Winamp [Stopped] *** "};
    const std::vector<std::string> common = {"noplugin", "entry A - One", "state 1", "at 300 pause",
                                             "quit 600"};
    PlayerSetup moving, fixed;
    moving.name = "player-scroll";
    moving.script = common;
    moving.script.push_back("scroll 20");
    fixed.name = "player-scroll-at";
    fixed.script = common;
    fixed.script.push_back("scroll-at 30");
    const std::vector<PlayerRun> runs = RunPlayers({moving, fixed});
    for (const PlayerRun& run : runs) {
        ASSERT_EQ(run.exitCode, 0) << run.LogText();
    }

    // Every change is one step on from the last within the same title.
    int steps = 0, last = -1;
    size_t lastRing = 0;
    for (const PlayerEvent& event : runs[0].All("title")) {
        size_t ring = 0;
        const int turn = TurnOf(event.Field("text"), rings, &ring);
        ASSERT_GE(turn, 0) << "expected a turn of the title, got \"" << event.Field("text")
                           << "\"\n"
                           << runs[0].LogText();
        if (last >= 0 && ring == lastRing) {
            EXPECT_EQ(turn, (last + 1) % (int)rings[ring].size())
                << "after \"" << Turned(rings[ring], last) << "\"";
            ++steps;
        }
        last = turn;
        lastRing = ring;
    }
    EXPECT_GE(steps, 2) << "expected the title to turn on its own\n" << runs[0].LogText();

    std::vector<std::string> titles;
    for (const PlayerEvent& event : runs[1].All("title")) {
        titles.push_back(event.Field("text"));
    }
    const std::vector<std::string> expected = {Turned(rings[0], 30), Turned(rings[1], 30),
                                               Turned(rings[2], 30)};
    EXPECT_EQ(titles, expected) << runs[1].LogText();
}

// A player that cannot be started leaves no log of its own: the harness's
// lines say which step failed and the system's error code (for a file the C
// runtime could not write, its errno). A folder name Windows refuses ('<')
// fails the copies and the start.
TEST(PlayerAnswers, AStartThatFailsSaysWhy) {
    PlayerSetup setup;
    setup.name = "harness-start-fails-<";
    setup.script = {"entry A - One", "quit 100"};
    const PlayerRun run = RunPlayer(setup);
    EXPECT_EQ(run.exitCode, -2) << run.LogText();
    std::vector<std::string> steps;
    for (const PlayerEvent& note : run.All("harness")) {
        steps.push_back(note.Field("step"));
        EXPECT_TRUE(note.Number("error") != 0 || note.Number("errno") != 0)
            << "expected the system's error code\n"
            << run.LogText();
    }
    ASSERT_FALSE(steps.empty()) << "expected the harness to say why\n" << run.LogText();
    EXPECT_EQ(steps.front(), "CopyFileW") << run.LogText();
    EXPECT_EQ(steps.back(), "CreateProcessW") << run.LogText();
}

} // namespace
