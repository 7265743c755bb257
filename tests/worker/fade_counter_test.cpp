// The fade through the shipped DLL on performance counters other than Wine's:
// the four frequencies machines' counters run at, each passing the count
// whose product with 1000 overflows 64 bits mid-fade (about 30 days up at
// 3.5 GHz), and a
// counter that steps back or forward mid-fade, as one read on another core
// may. The player answers the DLL's counter and logs its timed waits, so the
// waits the fade asks for and the steps that come without one between them
// are the DLL's own figures, whatever the machine's speed.
#include <gtest/gtest.h>

#include <stdint.h>

#include "worker_checks.h"

namespace {

const int kFadeTime = 5;
const long kPause = kFadeTime * 10;

struct CounterCase {
    std::string name;
    long long frequency;
    long long start;
    std::vector<std::string> lines;
};

// The worker's steps: its volume changes after init's silence.
std::vector<VolumeSet> WorkerSteps(const PlayerRun& run) {
    std::vector<VolumeSet> steps;
    for (const VolumeSet& set : VolumeSets(run)) {
        if (!set.fromHost) {
            steps.push_back(set);
        }
    }
    return steps;
}

// One run: the whole ramp, no wait of the fade longer than a step, and no
// run of steps without a wait between them longer than making up one step.
void CheckRun(const CounterCase& c, const PlayerRun& run) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    const PlayerEvent* counter = run.First("counter");
    ASSERT_TRUE(counter && counter->Field("installed") == "1")
        << "expected the DLL on the player's counter" << Story(run);

    const std::vector<VolumeSet> steps = WorkerSteps(run);
    ASSERT_EQ(steps.size(), 101u) << "expected the whole ramp" << Story(run);
    EXPECT_EQ(steps.back().value, kStartupVolume) << Story(run);
    const std::vector<size_t> jumps = IndexesOf(run, "counter-step");
    ASSERT_EQ(jumps.size(), c.lines.size()) << Story(run);
    for (size_t jump : jumps) {
        ASSERT_LT(jump, steps.back().eventIndex)
            << "expected the counter to step during the fade" << Story(run);
    }

    // The fade's waits: the worker's, before its first poll.
    const std::string worker = run.events[steps[0].eventIndex].Field("thread");
    const size_t firstPoll = FirstWhere(run, steps.back().eventIndex, [](const PlayerEvent& e) {
        return e.event == "msg" && e.Field("from") == "other";
    });
    ASSERT_LT(firstPoll, run.events.size()) << Story(run);
    size_t together = 1; // steps in a row with no wait between them
    size_t mostTogether = 1;
    size_t nextStep = 1;
    for (size_t k = steps[0].eventIndex; k < firstPoll; ++k) {
        const PlayerEvent& event = run.events[k];
        // The timeout the DLL asked for, as its call passed it: the DLL's own
        // figure, not a time measured on the machine.
        if (event.event == "timed-wait" && event.Field("thread") == worker) {
            EXPECT_LE(event.Number("ms"), kPause)
                << "expected no wait longer than a step's " << kPause << " ms, got "
                << event.Number("ms") << " at " << event.time << " ms" << Story(run);
            together = 0;
        }
        if (nextStep < steps.size() && k == steps[nextStep].eventIndex) {
            ++nextStep;
            ++together;
            mostTogether = together > mostTogether ? together : mostTogether;
        }
    }
    // A step late by more than a step's time makes up for one step only;
    // the 1.5 s step forward covers 30.
    EXPECT_LT(mostTogether, 10u) << "expected the ramp paced after every step, got " << mostTogether
                                 << " steps with no wait between them" << Story(run);
}

TEST(FadeCounter, EachStepWaitsNoLongerThanAStepAndTheRampNeverRunsAtOnce) {
    const long long kDay = 86400;
    // The first count whose product with 1000 no longer fits a signed 64-bit
    // number, two seconds after the player's start: mid-fade.
    const long long kProductEnd = 9223372036854776LL;
    const std::vector<CounterCase> cases = {
        {"3.579545-MHz-product-end", 3579545, kProductEnd - 3579545LL * 2, {}},
        {"10-MHz-product-end", 10000000, kProductEnd - 10000000LL * 2, {}},
        {"2.4-GHz-product-end", 2400000000LL, kProductEnd - 2400000000LL * 2, {}},
        {"3.5-GHz-product-end", 3500000000LL, kProductEnd - 3500000000LL * 2, {}},
        {"steps-back-300-ms", 10000000, 10000000LL * kDay, {"counter-step 1000 -300"}},
        {"steps-forward-1.5-s", 10000000, 10000000LL * kDay, {"counter-step 1000 1500"}},
        {"3.5-GHz-steps-back-and-forward",
         3500000000LL,
         3500000000LL * kDay * 40,
         {"counter-step 1000 -300", "counter-step 2500 1500"}},
    };
    std::vector<PlayerSetup> setups;
    for (const CounterCase& c : cases) {
        PlayerSetup setup = FadeSetup("fade-counter-" + c.name, kFadeTime, false);
        setup.script.push_back("counter " + std::to_string(c.frequency) + " " +
                               std::to_string(c.start));
        setup.script.insert(setup.script.end(), c.lines.begin(), c.lines.end());
        setups.push_back(setup);
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t i = 0; i < cases.size(); ++i) {
        CheckRun(cases[i], runs[i]);
    }
}

} // namespace
