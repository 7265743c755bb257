// The startup fade: silence at init, then 101 steps of the startup volume,
// each FadeTime x 10 ms after the one before was due, counted from the
// fade's start, before the first poll. Under Windows's clock (the player's
// model: waits end at 15.625 ms ticks) as under Wine's, the fade lasts its
// fade time. The steps are read from the DLL's own mixer calls; the speakers
// show that they took effect.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "worker_checks.h"

struct FadeCase {
    const char* name;
    int fadeTime;
    bool windowsClock;
};

// The worker's steps: its volume changes after init's silence.
static std::vector<VolumeSet> WorkerSteps(const PlayerRun& run) {
    std::vector<VolumeSet> steps;
    for (const VolumeSet& set : VolumeSets(run)) {
        if (!set.fromHost) {
            steps.push_back(set);
        }
    }
    return steps;
}

// stepsCost: what 101 steps back to back took beside this fade.
static void CheckFade(const FadeCase& c, const PlayerRun& run, unsigned stepsCost) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    if (c.windowsClock) {
        // Otherwise the case would quietly run on Wine's clock.
        const PlayerEvent* clock = run.First("clock");
        const std::string redirected = clock ? clock->Field("redirected") : "";
        EXPECT_TRUE(redirected.find("WaitForSingleObject") != std::string::npos &&
                    redirected.find("GetTickCount") != std::string::npos)
            << "expected the DLL's waits and tick count on the Windows clock, got \"" << redirected
            << "\"" << Story(run);
    }
    const PlayerEvent* before = run.First("volume-at");
    EXPECT_TRUE(before && before->Number("value") == kStartupVolume)
        << "expected the startup volume before init" << Story(run);

    const std::vector<VolumeSet> sets = VolumeSets(run);
    ASSERT_FALSE(sets.empty()) << "expected the DLL's volume changes" << Story(run);
    const VolumeSet& silence = sets.front();
    EXPECT_TRUE(silence.fromHost && silence.value == 0 &&
                silence.eventIndex > IndexOf(run, "init-call") &&
                silence.eventIndex < IndexOf(run, "init-return"))
        << "expected init to silence the speakers, got " << silence.value << " at " << silence.time
        << " ms" << Story(run);

    const std::vector<VolumeSet> steps(sets.begin() + 1, sets.end());
    ASSERT_EQ(steps.size(), 101u) << "expected 101 steps of the worker" << Story(run);
    const std::string worker = run.events[steps[0].eventIndex].Field("thread");
    for (int level = 0; level <= 100; ++level) {
        const VolumeSet& step = steps[level];
        const std::string thread = run.events[step.eventIndex].Field("thread");
        ASSERT_TRUE(!step.fromHost && thread == worker)
            << "step " << level << ": expected the worker's thread " << worker << ", got " << thread
            << Story(run);
        ASSERT_EQ(step.value, RampValue(level)) << "step " << level << Story(run);
    }

    // The first poll comes after the last step, never during the fade.
    const std::vector<WorkerPoll> polls = WorkerPolls(run);
    EXPECT_TRUE(!polls.empty() && polls.front().eventIndex > steps.back().eventIndex)
        << "expected the first poll after the fade (" << steps.back().time << " ms)" << Story(run);

    const unsigned pause = (unsigned)c.fadeTime * 10;
    // Counted from the fade's start, which comes after the restore: step 0,
    // held up by a slow mixer call, is no base, since the next steps make up
    // for it.
    EXPECT_EQ(EarlyStep(steps, pause, RestoreEndTime(run)), "") << Story(run);
    // A wait only ever ends late, so the fade lasts about 100 pauses at least,
    // and no longer than LateFade allows.
    if (c.fadeTime > 0) {
        EXPECT_EQ(LateFade(steps, pause, stepsCost), "") << Story(run);
    }

    // The speakers follow the steps up and end exactly at the startup volume.
    int lastLevel = -1;
    for (const VolumeSample& sample : VolumesBetween(run, run.TimeOf("init-call"), ~0u)) {
        const int level = RampLevel(sample.volume);
        if (level <= lastLevel) {
            ADD_FAILURE() << "expected the volume to rise in ramp steps (n x " << kStartupVolume
                          << " / 100), got " << sample.volume << " at " << sample.time << " ms"
                          << Story(run);
            break;
        }
        lastLevel = level;
    }
    EXPECT_EQ(run.volumes.back().volume, kStartupVolume)
        << "expected the fade to end exactly at the startup volume" << Story(run);
}

// FadeTime 1, 2 and 5 on each clock; a FadeTime of 0 from the file runs the
// steps back to back, every one of them already past due, and shows what the
// steps alone cost the machine while the others run.
TEST(Fade, LastsItsFadeTimeOnEitherClock) {
    const std::vector<FadeCase> cases = {
        {"windows-1s", 1, true}, {"windows-2s", 2, true}, {"windows-5s", 5, true},
        {"wine-1s", 1, false},   {"wine-2s", 2, false},   {"wine-5s", 5, false},
        {"windows-0s", 0, true}, {"wine-0s", 0, false},
    };
    std::vector<PlayerSetup> setups;
    for (const FadeCase& c : cases) {
        setups.push_back(FadeSetup(std::string("fade-") + c.name, c.fadeTime, c.windowsClock));
    }
    // Side by side, so that the fades share whatever load the machine has.
    const std::vector<PlayerRun> runs = RunPlayers(setups, true);
    // The slower of the two back-to-back fades: under load either may have
    // met a quieter spell than the fades beside it. (That a wait of 0 goes
    // straight through on the Windows clock, windows_clock_test checks.)
    unsigned stepsCost = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::vector<VolumeSet> steps = WorkerSteps(runs[i]);
        if (cases[i].fadeTime == 0 && steps.size() == 101) {
            const unsigned length = steps.back().time - steps.front().time;
            stepsCost = length > stepsCost ? length : stepsCost;
        }
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        CheckFade(cases[i], runs[i], stepsCost);
    }
}

// Windows may end a timed wait up to a clock tick before its time (the
// player's "clock windows-early": on the last tick at or before the
// deadline), so the fade reads its counter again after every wake. The
// player answers the DLL's counter and logs each reading and each timed wait:
// the last reading before step k, the one the worker acted on, is at least
// k pauses past the first, the fade's start, whatever the machine's load.
TEST(Fade, NoStepComesBeforeItsMomentWhenWaitsEndEarly) {
    const long long kFrequency = 10000000;
    const unsigned kWindowsTickUs = 15625;
    const int fadeTimes[] = {1, 2, 5};
    std::vector<PlayerSetup> setups;
    for (const int fadeTime : fadeTimes) {
        setups.push_back(WorkerSetup(
            "fade-early-waits-" + std::to_string(fadeTime) + "s",
            {{"FadeIn", "1"}, {"Fade time", std::to_string(fadeTime)}},
            {"mixer watch", "quit-on U104 1", "clock windows-early",
             "counter " + std::to_string(kFrequency) + " " + std::to_string(kFrequency * 86400)}));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups, true);
    for (size_t i = 0; i < runs.size(); ++i) {
        const PlayerRun& run = runs[i];
        SCOPED_TRACE(setups[i].name);
        ASSERT_EQ(run.exitCode, 0) << Story(run);
        const PlayerEvent* clock = run.First("clock");
        ASSERT_TRUE(clock && clock->Field("mode") == "windows-early" &&
                    clock->Field("redirected").find("WaitForSingleObject") != std::string::npos)
            << "expected the DLL's waits on the early-ending clock" << Story(run);
        const std::vector<VolumeSet> steps = WorkerSteps(run);
        ASSERT_EQ(steps.size(), 101u) << "expected the whole ramp" << Story(run);
        const unsigned pause = (unsigned)fadeTimes[i] * 10;
        EXPECT_EQ(EarlyStep(steps, pause, RestoreEndTime(run)), "") << Story(run);

        const std::string worker = run.events[steps[0].eventIndex].Field("thread");
        long long start = -1, last = -1; // the worker's first and latest readings
        int rewaits = 0;                 // steps whose first wait ended before the step was due
        int waits = 0;                   // since the step before
        size_t next = 0;
        for (size_t e = 0; e < run.events.size() && next < steps.size(); ++e) {
            const PlayerEvent& event = run.events[e];
            if (event.Field("thread") != worker) {
                continue;
            }
            if (event.event == "counter-read") {
                last = strtoll(event.Field("value").c_str(), nullptr, 10);
                start = start < 0 ? last : start;
            } else if (event.event == "timed-wait") {
                ++waits;
            } else if (e == steps[next].eventIndex) {
                const long long due = start + (long long)next * pause * kFrequency / 1000;
                EXPECT_TRUE(start >= 0 && last >= due)
                    << "expected step " << next << " on a reading " << next * pause
                    << " ms or more past the fade's start, got "
                    << (last - start) * 1000 / kFrequency << " ms" << Story(run);
                rewaits += waits > 1 ? 1 : 0;
                waits = 0;
                ++next;
            }
        }
        // Otherwise the clock would have ended no wait early, and the case
        // would show nothing. (A wait shorter than a tick, begun just after
        // the tick that woke the worker, ends past its deadline.)
        if (pause * 1000 > kWindowsTickUs) {
            EXPECT_GT(rewaits, 0) << "expected some wait to end before its step was due"
                                  << Story(run);
        }
    }
}
