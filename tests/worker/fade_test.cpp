// The startup fade: silence at init, then 101 steps of the startup volume,
// FadeTime x 10 ms apart, before the first poll. The steps are read from the
// DLL's own mixer calls; the speakers show that they took effect.
#include <gtest/gtest.h>

#include "worker_checks.h"

struct FadeCase {
    const char* name;
    int fadeTime;
};

// A pause may end up to a log tick early; a step never comes sooner than that.
const unsigned kEarlyMs = 2;

// One fade, from the DLL's mixer calls and the speakers; the quickest of its
// 100 pauses in ms, ~0u when the fade was not there to measure.
static unsigned CheckFade(const FadeCase& c, const PlayerRun& run) {
    SCOPED_TRACE(c.name);
    unsigned quickest = ~0u;
    EXPECT_EQ(run.exitCode, 0) << Story(run);
    const PlayerEvent* before = run.First("volume-at");
    EXPECT_TRUE(before && before->Number("value") == kStartupVolume)
        << "expected the startup volume before init" << Story(run);

    const std::vector<VolumeSet> sets = VolumeSets(run);
    if (sets.empty()) {
        ADD_FAILURE() << "expected the DLL's volume changes" << Story(run);
        return quickest;
    }
    const VolumeSet& silence = sets.front();
    EXPECT_TRUE(silence.fromHost && silence.value == 0 &&
                silence.eventIndex > IndexOf(run, "init-call") &&
                silence.eventIndex < IndexOf(run, "init-return"))
        << "expected init to silence the speakers, got " << silence.value << " at " << silence.time
        << " ms" << Story(run);

    const std::vector<VolumeSet> steps(sets.begin() + 1, sets.end());
    if (steps.size() != 101) {
        ADD_FAILURE() << "expected 101 steps of the worker, got " << steps.size() << Story(run);
        return quickest;
    }
    const unsigned pause = (unsigned)c.fadeTime * 10;
    for (int level = 0; level <= 100; ++level) {
        const VolumeSet& step = steps[level];
        EXPECT_FALSE(step.fromHost) << "step " << level << " on the player's thread" << Story(run);
        if (step.value != RampValue(level)) {
            ADD_FAILURE() << "step " << level << ": expected " << RampValue(level) << ", got "
                          << step.value << Story(run);
            return quickest;
        }
        if (level == 0) {
            continue;
        }
        const unsigned gap = step.time - steps[level - 1].time;
        EXPECT_GE(gap + kEarlyMs, pause) << "expected a pause of " << pause << " ms before step "
                                         << level << ", got " << gap << Story(run);
        quickest = gap < quickest ? gap : quickest;
    }

    // The first poll comes after the last step, never during the fade.
    const std::vector<WorkerPoll> polls = WorkerPolls(run);
    EXPECT_TRUE(!polls.empty() && polls.front().eventIndex > steps.back().eventIndex)
        << "expected the first poll after the fade (" << steps.back().time << " ms)" << Story(run);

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
    return quickest;
}

// FadeTime 2 and 1: 20 and 10 ms pauses, about two seconds and one in all;
// a FadeTime of 0 from the file runs the steps back to back.
TEST(Fade, RisesFromSilenceToTheStartupVolume) {
    const std::vector<FadeCase> cases = {{"two-seconds", 2}, {"one-second", 1}, {"no-pause", 0}};
    std::vector<PlayerSetup> setups;
    for (const FadeCase& c : cases) {
        PlayerSetup setup;
        setup.name = std::string("worker-fade-") + c.name;
        setup.ini =
            VorlapIni(RestoringKeys({{"FadeIn", "1"}, {"Fade time", std::to_string(c.fadeTime)}}));
        setup.script = ScenarioPlaylist();
        setup.script.push_back("mixer watch");
        // Tracking begins after the fade: the first poll ends the run,
        // however long a busy machine makes the fade.
        setup.script.push_back("quit-on U104 1");
        setups.push_back(setup);
    }
    // Side by side, so that the three fades share whatever load the machine
    // has. A busy machine makes steps longer than their pauses, by about as
    // much in each fade, and leaves the quickest of a hundred steps nearly
    // alone; so the quickest steps differ by the 10 ms that one FadeTime
    // adds to a pause, where a doubled pause would give 20 and a pause at
    // FadeTime 0 would give none.
    const std::vector<PlayerRun> runs = RunPlayers(setups, true);
    std::vector<unsigned> quickest;
    for (size_t i = 0; i < cases.size(); ++i) {
        quickest.push_back(CheckFade(cases[i], runs[i]));
    }
    for (size_t i = 1; i < cases.size(); ++i) {
        const unsigned longer = quickest[i - 1], shorter = quickest[i];
        EXPECT_TRUE(longer != ~0u && shorter != ~0u && longer >= shorter + 4 &&
                    longer <= shorter + 16)
            << "expected the quickest step of FadeTime " << cases[i - 1].fadeTime
            << " 10 ms longer than that of FadeTime " << cases[i].fadeTime << ", got " << longer
            << " and " << shorter << " ms";
    }
}
