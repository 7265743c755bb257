// What the dialog's OK does to the worker, as the player sees it: a pause
// (save-on-exit) or a cleared Enabled freezes the fade and the polls, a
// continue (save-while-playing) lets them go on, and the state set last wins.
#include <gtest/gtest.h>

#include <algorithm>

#include "worker_checks.h"

static PlayerSetup DialogSetup(const std::string& name, const IniKeys& options,
                               const std::vector<std::string>& lines) {
    PlayerSetup setup;
    setup.name = "worker-dialog-" + name;
    setup.ini = VorlapIni(RestoringKeys(options));
    setup.script = ScenarioPlaylist();
    setup.script.insert(setup.script.end(), lines.begin(), lines.end());
    return setup;
}

// "at T config", the clicks 100 ms apart, then OK.
static std::vector<std::string> Confirm(unsigned at, const std::vector<int>& clicks) {
    std::vector<std::string> lines = {"at " + std::to_string(at) + " config"};
    for (int id : clicks) {
        at += 100;
        lines.push_back("at " + std::to_string(at) + " dialog click " + std::to_string(id));
    }
    lines.push_back("at " + std::to_string(at + 100) + " dialog click 101");
    return lines;
}

static std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// When the player pressed OK, each time: the worker may act on it before
// the dialog has closed.
static std::vector<unsigned> OkTimes(const PlayerRun& run) {
    std::vector<unsigned> times;
    for (const PlayerEvent& event : run.All("dialog")) {
        if (event.Field("action") == "click 101") {
            times.push_back(event.time);
        }
    }
    return times;
}

const int kSaveWhilePlaying = 1001;
const int kSaveOnExit = 1002;
const int kEnablePlugin = 1003;

struct FreezeCase {
    const char* name;
    std::vector<int> freeze, resume; // the clicks before each OK
};

// A five-second fade frozen at about a third and let go on two seconds later:
// the volume holds its step, then climbs on from it, not from silence.
TEST(DialogAndWorker, FrozenFadeGoesOnFromTheSameLevel) {
    const std::vector<FreezeCase> cases = {
        {"pause", {kSaveOnExit}, {kSaveWhilePlaying}},
        {"disable", {kEnablePlugin}, {kEnablePlugin}},
    };
    std::vector<PlayerSetup> setups;
    for (const FreezeCase& c : cases) {
        setups.push_back(
            DialogSetup(std::string("freeze-") + c.name, {{"FadeIn", "1"}, {"Fade time", "5"}},
                        Joined({Confirm(1500, c.freeze), Confirm(4000, c.resume), {"quit 9500"}})));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const PlayerRun& run = runs[i];
        ASSERT_EQ(run.exitCode, 0) << Story(run);
        const std::vector<unsigned> oks = OkTimes(run);
        ASSERT_EQ(oks.size(), 2u) << Story(run);
        // A step already begun at the first OK may still land.
        const unsigned frozen = oks[0] + 60;
        const unsigned resumed = oks[1];
        const std::vector<VolumeSample> held = VolumesBetween(run, frozen, resumed - 1);
        EXPECT_TRUE(held.empty()) << "expected the volume to hold while frozen, got " << held.size()
                                  << " changes" << Story(run);
        const std::vector<VolumeSample> before = VolumesBetween(run, 0, resumed - 1);
        const int level = RampLevel(before.back().volume);
        ASSERT_TRUE(level >= 10 && level <= 90)
            << "expected the fade frozen midway, got level " << level << Story(run);

        const std::vector<VolumeSample> after = VolumesBetween(run, resumed, ~0u);
        ASSERT_FALSE(after.empty()) << "expected the fade to go on" << Story(run);
        int last = level;
        for (const VolumeSample& sample : after) {
            const int next = RampLevel(sample.volume);
            ASSERT_GT(next, last) << "at " << sample.time << " ms" << Story(run);
            last = next;
        }
        const int first = RampLevel(after.front().volume);
        EXPECT_LE(first, level + 2)
            << "expected the ramp to go on from level " << level << ", got " << first << Story(run);
        EXPECT_EQ(after.back().volume, kStartupVolume) << Story(run);
        const unsigned took = after.back().time - resumed;
        const unsigned least = (unsigned)(100 - level - 2) * 50;
        EXPECT_GE(took, least) << "expected the rest of the fade to take " << least
                               << " ms at least, got " << took << Story(run);
        // No poll while the fade is due.
        const std::vector<WorkerPoll> polls = WorkerPolls(run);
        ASSERT_FALSE(polls.empty()) << Story(run);
        EXPECT_GE(polls.front().time, after.back().time) << Story(run);
    }
}

// Pause and continue are states: two pauses are undone by one continue.
TEST(DialogAndWorker, TwoPausesThenOneContinueLeaveTheWorkerRunning) {
    const PlayerRun run = RunPlayer(DialogSetup("pause-twice", {},
                                                Joined({Confirm(500, {kSaveOnExit}),
                                                        Confirm(1500, {kSaveOnExit}),
                                                        Confirm(4500, {kSaveWhilePlaying}),
                                                        {"quit 9000"}})));
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    const std::vector<unsigned> oks = OkTimes(run);
    ASSERT_EQ(oks.size(), 3u) << Story(run);
    std::vector<unsigned> paused, after;
    for (const WorkerPoll& poll : WorkerPolls(run)) {
        if (poll.time > oks[0] + 100 && poll.time < oks[2]) {
            paused.push_back(poll.time);
        } else if (poll.time >= oks[2]) {
            after.push_back(poll.time);
        }
    }
    EXPECT_TRUE(paused.empty()) << "expected no poll while paused, got one at " << paused.front()
                                << " ms" << Story(run);
    ASSERT_GE(after.size(), 2u) << "expected the worker to poll again after the continue"
                                << Story(run);
    EXPECT_LE(after.front() - oks[2], 300u)
        << "expected a held worker to go on at once" << Story(run);
}

struct IdleStartCase {
    const char* name;
    IniKeys options;
    bool continued; // OK chooses save-while-playing
};

// After a disabled start or a refused restore the worker waits, untouched by
// the fade, until OK continues it; a pause leaves it where it is.
TEST(DialogAndWorker, IdleWorkerRunsOnlyAfterOkWithSaveWhilePlaying) {
    const IniKeys disabled = {{"Enable Plugin", "0"}, {"FadeIn", "1"}, {"Mode", "1"}};
    const IniKeys refused = {{"Last Song Name", "Another Song"}, {"FadeIn", "1"}, {"Mode", "1"}};
    const std::vector<IdleStartCase> cases = {
        {"disabled-continued", disabled, true},
        {"disabled-paused", disabled, false},
        {"refused-continued", refused, true},
        {"refused-paused", refused, false},
    };
    std::vector<PlayerSetup> setups;
    for (const IdleStartCase& c : cases) {
        std::vector<int> clicks = {kEnablePlugin};
        if (c.continued) {
            clicks.push_back(kSaveWhilePlaying);
        }
        // The player plays entry 0 from the start, so a poll has a position.
        setups.push_back(DialogSetup(
            std::string("idle-") + c.name, c.options,
            Joined({{"state 1", "position 1000"}, Confirm(1000, clicks), {"quit 6000"}})));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t i = 0; i < cases.size(); ++i) {
        const IdleStartCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const PlayerRun& run = runs[i];
        ASSERT_EQ(run.exitCode, 0) << Story(run);
        ASSERT_EQ(OkTimes(run).size(), 1u) << Story(run);
        const unsigned ok = OkTimes(run).front();
        const std::vector<VolumeSample> changes =
            VolumesBetween(run, run.TimeOf("init-return"), ~0u);
        EXPECT_TRUE(changes.empty()) << "expected the volume untouched after init, got "
                                     << changes.front().volume << Story(run);
        const std::vector<WorkerPoll> polls = WorkerPolls(run);
        for (const WorkerPoll& poll : polls) {
            EXPECT_GE(poll.time, ok) << "expected no poll before OK" << Story(run);
        }
        EXPECT_EQ(IniValue(run.ini, "Enable Plugin"), "1") << Story(run);
        if (!c.continued) {
            EXPECT_TRUE(polls.empty()) << "expected the worker to stay idle" << Story(run);
            EXPECT_EQ(Describe(FileMark(run.ini)), Describe(StoredMark())) << Story(run);
            continue;
        }
        ASSERT_GE(polls.size(), 2u) << Story(run);
        EXPECT_LE(polls.front().time - ok, 300u)
            << "expected tracking to start at once" << Story(run);
        const std::vector<Mark> marks = MarksQuitMayWrite(run, StoredMark());
        EXPECT_NE(std::find(marks.begin(), marks.end(), FileMark(run.ini)), marks.end())
            << "expected the last poll (" << Describe(marks.front()) << "), got "
            << Describe(FileMark(run.ini)) << Story(run);
        EXPECT_EQ(marks.front().position, 0)
            << "expected the mark of the playing entry" << Story(run);
    }
}

// Enabled cleared in save-while-playing mode: no poll, no write; the cleared
// flag and the mark reach the file only at quit.
TEST(DialogAndWorker, ClearedEnableStopsPollsAndWrites) {
    const PlayerRun run = RunPlayer(DialogSetup(
        "disable", {},
        Joined({Confirm(3000, {kEnablePlugin}), {"at 3700 ini", "at 7700 ini", "quit 8000"}})));
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    ASSERT_EQ(OkTimes(run).size(), 1u) << Story(run);
    const unsigned ok = OkTimes(run).front();
    const std::vector<WorkerPoll> polls = WorkerPolls(run);
    ASSERT_GE(polls.size(), 2u) << Story(run);
    EXPECT_LE(polls.back().time, ok + 100)
        << "expected no poll after Enabled was cleared" << Story(run);
    const std::vector<PlayerEvent> dumps = run.All("ini");
    ASSERT_EQ(dumps.size(), 2u) << Story(run);
    EXPECT_EQ(dumps[0].Field("text"), dumps[1].Field("text")) << "expected no write" << Story(run);
    EXPECT_EQ(IniValue(dumps[1].Field("text"), "Enable Plugin"), "1") << Story(run);
    const Mark last = MarkBefore(run, run.events.size(), StoredMark());
    EXPECT_EQ(Describe(FileMark(dumps[1].Field("text"))), Describe(last)) << Story(run);
    EXPECT_EQ(IniValue(run.ini, "Enable Plugin"), "0") << Story(run);
    EXPECT_EQ(Describe(FileMark(run.ini)), Describe(last)) << Story(run);
}

// FadeTime is read at every step: the dialog's arrows, used during the fade,
// stretch the steps at once (the close box keeps an arrow change).
TEST(DialogAndWorker, ArrowsChangeTheFadeStepAtOnce) {
    std::vector<std::string> lines = {"at 200 config"};
    for (int click = 0; click < 4; ++click) {
        lines.push_back("at 300 dialog click 103"); // ">": 1 s becomes 5 s
    }
    lines.push_back("at 400 dialog close");
    lines.push_back("quit 6000");
    const PlayerRun run =
        RunPlayer(DialogSetup("arrows", {{"FadeIn", "1"}, {"Fade time", "1"}}, lines));
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    const unsigned clicked = run.All("dialog").at(3).time;
    auto medianGap = [&](unsigned from, unsigned to) {
        std::vector<unsigned> gaps;
        const std::vector<VolumeSample> samples = VolumesBetween(run, from, to);
        for (size_t i = 1; i < samples.size(); ++i) {
            gaps.push_back(samples[i].time - samples[i - 1].time);
        }
        std::sort(gaps.begin(), gaps.end());
        return gaps.empty() ? 0u : gaps[gaps.size() / 2];
    };
    const unsigned before = medianGap(run.TimeOf("init-return"), clicked);
    const unsigned after = medianGap(clicked + 60, ~0u);
    EXPECT_LE(before, 25u) << "expected 10 ms steps for FadeTime 1, got " << before << Story(run);
    EXPECT_GE(after, 45u) << "expected 50 ms steps for FadeTime 5, got " << after << Story(run);
    EXPECT_LE(after, 90u) << "expected 50 ms steps for FadeTime 5, got " << after << Story(run);
    EXPECT_EQ(run.volumes.back().volume, kStartupVolume) << Story(run);
    EXPECT_EQ(IniValue(run.ini, "Fade time"), "5") << Story(run);
}
