// The startup fade as the speakers show it: silence at init, then 101 steps
// of the startup volume, FadeTime x 10 ms apart, before the first poll.
#include <gtest/gtest.h>

#include "worker_checks.h"

struct FadeCase {
    const char* name;
    int fadeTime;
    unsigned quitAt;
    // From init's return to the startup volume reached.
    unsigned shortestMs, longestMs;
    // Distinct ramp levels the player's 5 ms volume poll must have seen.
    int fewestLevels;
};

class FadeTest : public testing::TestWithParam<FadeCase> {};

TEST_P(FadeTest, RisesFromSilenceToTheStartupVolume) {
    const FadeCase& c = GetParam();
    PlayerSetup setup;
    setup.name = std::string("worker-fade-") + c.name;
    setup.ini =
        VorlapIni(RestoringKeys({{"FadeIn", "1"}, {"Fade time", std::to_string(c.fadeTime)}}));
    setup.script = ScenarioPlaylist();
    setup.script.push_back("quit " + std::to_string(c.quitAt));
    const PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 0) << Story(run);

    const PlayerEvent* before = run.First("volume-at");
    ASSERT_NE(before, nullptr) << Story(run);
    EXPECT_EQ(before->Number("value"), kStartupVolume) << "volume before init" << Story(run);

    const unsigned initCall = run.TimeOf("init-call");
    const unsigned initReturn = run.TimeOf("init-return");
    const std::vector<VolumeSample> ramp = VolumesBetween(run, initCall, run.TimeOf("quit-call"));
    ASSERT_FALSE(ramp.empty()) << Story(run);
    EXPECT_EQ(ramp.front().volume, 0) << "expected init to silence the speakers" << Story(run);

    int lastLevel = -1;
    int levelsSeen = 0;
    unsigned reachedAt = ~0u;
    for (const VolumeSample& sample : ramp) {
        const int level = RampLevel(sample.volume);
        ASSERT_GE(level, 0) << "expected a ramp step (n x " << kStartupVolume << " / 100), got "
                            << sample.volume << " at " << sample.time << " ms" << Story(run);
        ASSERT_GT(level, lastLevel) << "expected the volume to rise, got " << sample.volume
                                    << " at " << sample.time << " ms" << Story(run);
        lastLevel = level;
        ++levelsSeen;
        if (level == 100) {
            reachedAt = sample.time;
        }
    }
    ASSERT_EQ(ramp.back().volume, kStartupVolume)
        << "expected the fade to end exactly at the startup volume" << Story(run);
    EXPECT_GE(levelsSeen, c.fewestLevels) << "expected a ramp, got a jump" << Story(run);
    const unsigned took = reachedAt - initReturn;
    EXPECT_GE(took + 20, c.shortestMs) << "expected the fade to take at least " << c.shortestMs
                                       << " ms, got " << took << Story(run);
    EXPECT_LE(took, c.longestMs) << "expected the fade within " << c.longestMs << " ms, got "
                                 << took << Story(run);

    // Tracking begins after the fade, never during it; the player samples the
    // volume every 5 ms, so a change shows up to that much later.
    const std::vector<WorkerPoll> polls = WorkerPolls(run);
    ASSERT_FALSE(polls.empty()) << Story(run);
    EXPECT_GE(polls.front().time + 10, reachedAt)
        << "expected the first poll after the fade (" << reachedAt << " ms), got "
        << polls.front().time << Story(run);
}

// 100 pauses of FadeTime x 10 ms: two seconds for FadeTime 2, one for 1; a
// FadeTime of 0 from the file runs the steps back to back.
INSTANTIATE_TEST_SUITE_P(FadeTimes, FadeTest,
                         testing::Values(FadeCase{"two-seconds", 2, 4500, 2000, 3800, 50},
                                         FadeCase{"one-second", 1, 3500, 1000, 2600, 30},
                                         FadeCase{"no-pause", 0, 2000, 0, 900, 1}),
                         [](const testing::TestParamInfo<FadeCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (ch == '-') {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });
