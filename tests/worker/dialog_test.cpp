// What the dialog's OK does to the worker, as the player sees it: a pause
// (save-on-exit) or a cleared Enabled freezes the fade and the polls, a
// continue (save-while-playing) lets them go on, and the state set last wins.
#include <gtest/gtest.h>

#include <algorithm>

#include "gen_vorlap/resource.h"
#include "worker_checks.h"

static PlayerSetup DialogSetup(const std::string& name, const IniKeys& options,
                               const std::vector<std::string>& lines) {
    return WorkerSetup("dialog-" + name, options, lines);
}

static std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

struct FreezeCase {
    const char* name;
    std::vector<int> freeze, resume; // the clicks before each OK
    bool windowsClock;
};

static const char* ClockLine(bool windowsClock) {
    return windowsClock ? "clock windows" : "clock wine";
}

// A five-second fade frozen at about a third and let go on two seconds later:
// the volume holds its step, then climbs on from it, not from silence, paced
// from where it went on, on either clock. The steps are read from the DLL's
// own mixer calls, in log order; the first poll, which comes after the fade
// however long a busy machine makes it, ends the run.
TEST(DialogAndWorker, FrozenFadeGoesOnFromTheSameLevel) {
    const std::vector<FreezeCase> cases = {
        {"pause", {IDC_SAVE_ON_EXIT}, {IDC_SAVE_WHILE_PLAYING}, false},
        {"disable", {IDC_ENABLE_PLUGIN}, {IDC_ENABLE_PLUGIN}, false},
        {"pause-windows-clock", {IDC_SAVE_ON_EXIT}, {IDC_SAVE_WHILE_PLAYING}, true},
        {"disable-windows-clock", {IDC_ENABLE_PLUGIN}, {IDC_ENABLE_PLUGIN}, true},
    };
    std::vector<PlayerSetup> setups;
    for (const FreezeCase& c : cases) {
        setups.push_back(DialogSetup(std::string("freeze-") + c.name,
                                     {{"FadeIn", "1"}, {"Fade time", "5"}},
                                     Joined({{"mixer watch", ClockLine(c.windowsClock)},
                                             ConfirmLines(1500, c.freeze),
                                             ConfirmLines(4000, c.resume),
                                             {"quit-on U104 1"}})));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const PlayerRun& run = runs[i];
        ASSERT_EQ(run.exitCode, 0) << Story(run);
        const std::vector<size_t> oks = OkClickIndexes(run);
        ASSERT_EQ(oks.size(), 2u) << Story(run);
        std::vector<VolumeSet> frozen, after;
        long held = -1;
        for (const VolumeSet& set : VolumeSets(run)) {
            if (set.fromHost) {
                continue;
            }
            if (set.eventIndex < oks[1]) {
                held = set.value;
            }
            if (set.eventIndex > oks[0] && set.eventIndex < oks[1]) {
                frozen.push_back(set);
            } else if (set.eventIndex > oks[1]) {
                after.push_back(set);
            }
        }
        // A step already begun when the first OK was pressed may still land.
        EXPECT_LE(frozen.size(), 1u) << "expected the volume to hold while frozen, got "
                                     << frozen.size() << " changes" << Story(run);
        const int level = RampLevel(held);
        ASSERT_TRUE(level >= 10 && level <= 90)
            << "expected the fade frozen midway, got " << held << Story(run);

        ASSERT_EQ(after.size(), (size_t)(100 - level))
            << "expected the rest of the ramp from level " << level << Story(run);
        for (size_t step = 0; step < after.size(); ++step) {
            ASSERT_EQ(after[step].value, RampValue(level + 1 + (int)step))
                << "expected the ramp to go on from level " << level << Story(run);
        }
        // Paced afresh from where it went on, after the click before the
        // second OK: no rush of the steps that fell due while it was frozen,
        // and no slower than its pauses.
        const std::vector<size_t> dialogLines = IndexesOf(run, "dialog");
        const size_t resumeClick =
            *(std::lower_bound(dialogLines.begin(), dialogLines.end(), oks[1]) - 1);
        EXPECT_EQ(EarlyStep(after, 50, run.events[resumeClick].time), "") << Story(run);
        EXPECT_EQ(LateFade(after, 50, 0), "") << Story(run);
        EXPECT_EQ(run.volumes.back().volume, kStartupVolume) << Story(run);
        // No poll while the fade is due.
        const std::vector<WorkerPoll> polls = WorkerPolls(run);
        ASSERT_FALSE(polls.empty()) << Story(run);
        EXPECT_GT(polls.front().eventIndex, after.back().eventIndex) << Story(run);
    }
}

// Pause and continue are states: two pauses are undone by one continue.
TEST(DialogAndWorker, TwoPausesThenOneContinueLeaveTheWorkerRunning) {
    const PlayerRun run =
        RunPlayer(DialogSetup("pause-twice", {},
                              Joined({ConfirmLines(500, {IDC_SAVE_ON_EXIT}),
                                      ConfirmLines(1500, {IDC_SAVE_ON_EXIT}),
                                      ConfirmLines(4500, {IDC_SAVE_WHILE_PLAYING}),
                                      {"quit 9000"}})));
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    const std::vector<unsigned> oks = OkClickTimes(run);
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
    // A worker that sat out a pause after the continue would poll a whole
    // pause after it at the soonest.
    EXPECT_LT(after.front() - oks[2], kWholePauseMs)
        << "expected a held worker to go on at once, got its poll " << after.front() - oks[2]
        << " ms after OK" << Story(run);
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
        std::vector<int> clicks = {IDC_ENABLE_PLUGIN};
        if (c.continued) {
            clicks.push_back(IDC_SAVE_WHILE_PLAYING);
        }
        // The player plays entry 0 from the start, so a poll has a position.
        setups.push_back(DialogSetup(std::string("idle-") + c.name, c.options,
                                     Joined({{"state 1", "position 1000", "mixer watch"},
                                             ConfirmLines(1000, clicks),
                                             {"quit 6000"}})));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t i = 0; i < cases.size(); ++i) {
        const IdleStartCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const PlayerRun& run = runs[i];
        ASSERT_EQ(run.exitCode, 0) << Story(run);
        ASSERT_EQ(OkClickTimes(run).size(), 1u) << Story(run);
        const unsigned ok = OkClickTimes(run).front();
        // The DLL's own calls, in log order: the 5 ms volume poll may report
        // a change made inside init only after init has returned.
        const size_t initReturn = IndexOf(run, "init-return");
        for (const VolumeSet& set : VolumeSets(run)) {
            EXPECT_LT(set.eventIndex, initReturn)
                << "expected the volume untouched after init, got " << set.value << " at "
                << set.time << " ms" << Story(run);
        }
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
        EXPECT_LT(polls.front().time - ok, kWholePauseMs)
            << "expected tracking to start at once, not after a pause, got the first poll "
            << polls.front().time - ok << " ms after OK" << Story(run);
        const std::vector<Mark> marks = MarksQuitMayWrite(run, StoredMark());
        EXPECT_NE(std::find(marks.begin(), marks.end(), FileMark(run.ini)), marks.end())
            << "expected the last poll (" << Describe(marks.front()) << "), got "
            << Describe(FileMark(run.ini)) << Story(run);
        EXPECT_EQ(marks.front().position, 0)
            << "expected the mark of the playing entry" << Story(run);
    }
}

// Enabled cleared in save-while-playing mode: no poll, no write of the
// worker; OK writes the cleared flag with the mark as it stands into the
// settings file (and takes the point file), quit writes them again.
TEST(DialogAndWorker, ClearedEnableStopsPollsAndWrites) {
    const PlayerRun run =
        RunPlayer(DialogSetup("disable", {},
                              Joined({ConfirmLines(3000, {IDC_ENABLE_PLUGIN}),
                                      {"after-config ini", "at 7700 ini", "quit 8000"}})));
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    ASSERT_EQ(OkClickTimes(run).size(), 1u) << Story(run);
    const size_t ok = OkClickIndexes(run).front();
    const std::vector<WorkerPoll> polls = WorkerPolls(run);
    ASSERT_GE(polls.size(), 2u) << Story(run);
    // In log order: a poll whose queries were sent before the OK is answered
    // whenever the player next takes messages, which may be after the click.
    // A worker that went on polling answers one every pause until quit.
    size_t late = 0;
    for (const WorkerPoll& poll : polls) {
        late += poll.eventIndex > ok ? 1 : 0;
    }
    EXPECT_LE(late, 1u) << "expected no poll after Enabled was cleared but the one under way, got "
                        << late << Story(run);
    const std::vector<PlayerEvent> dumps = run.All("ini");
    ASSERT_EQ(dumps.size(), 2u) << Story(run);
    EXPECT_EQ(dumps[0].Field("text"), dumps[1].Field("text")) << "expected no write" << Story(run);
    EXPECT_EQ(dumps[1].Field("point"), "") << "expected OK to take the point file" << Story(run);
    EXPECT_EQ(IniValue(dumps[1].Field("text"), "Enable Plugin"), "0") << Story(run);
    const Mark last = MarkBefore(run, run.events.size(), StoredMark());
    EXPECT_EQ(Describe(FileMark(dumps[1].Field("text"))), Describe(last)) << Story(run);
    EXPECT_EQ(IniValue(run.ini, "Enable Plugin"), "0") << Story(run);
    EXPECT_EQ(Describe(FileMark(run.ini)), Describe(last)) << Story(run);
}

// FadeTime is read at every step: the dialog's arrows, used during the fade,
// stretch the steps from the next one on (the close box keeps an arrow
// change), on either clock. The steps are the DLL's own mixer calls; the
// first poll, after the fade, ends the run.
TEST(DialogAndWorker, ArrowsChangeTheFadeStepAtOnce) {
    std::vector<PlayerSetup> setups;
    for (bool windowsClock : {false, true}) {
        std::vector<std::string> lines = {"mixer watch", ClockLine(windowsClock), "at 200 config"};
        for (int click = 0; click < 4; ++click) {
            lines.push_back("at 300 dialog " + Click(IDC_FADE_LONGER)); // 1 s becomes 5 s
        }
        lines.push_back("at 400 dialog close");
        lines.push_back("quit-on U104 1");
        setups.push_back(DialogSetup(windowsClock ? "arrows-windows-clock" : "arrows",
                                     {{"FadeIn", "1"}, {"Fade time", "1"}}, lines));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups, true);
    for (const PlayerRun& run : runs) {
        SCOPED_TRACE(run.First("clock") ? "Windows clock" : "Wine's clock");
        ASSERT_EQ(run.exitCode, 0) << Story(run);
        const size_t clicked = NthIndexOf(run, "dialog", 3);
        ASSERT_LT(clicked, run.events.size()) << Story(run);
        std::vector<VolumeSet> before, after;
        for (const VolumeSet& set : VolumeSets(run)) {
            if (!set.fromHost) {
                (set.eventIndex < clicked ? before : after).push_back(set);
            }
        }
        // The pause under way at the last click was asked for before it.
        if (!after.empty()) {
            after.erase(after.begin());
        }
        ASSERT_GE(before.size(), 5u) << "expected steps before the clicks" << Story(run);
        ASSERT_GE(after.size(), 5u) << "expected steps after the clicks" << Story(run);
        // Each step is due a pause after the one before was, counted from the
        // fade's start: at least 10 ms each up to the first step after the
        // clicks, 50 from there on, and no slower than 50 (not a doubled
        // pause, nor the 10 of a FadeTime read once).
        const int first = RampLevel(after.front().value);
        ASSERT_GE(first, 0) << Story(run);
        EXPECT_EQ(EarlyStep(before, 10, RestoreEndTime(run)), "") << Story(run);
        EXPECT_EQ(EarlyStep(after, 50, RestoreEndTime(run) + 10 * first), "") << Story(run);
        EXPECT_EQ(LateFade(after, 50, 0), "") << Story(run);
        EXPECT_EQ(run.volumes.back().volume, kStartupVolume) << Story(run);
        EXPECT_EQ(IniValue(run.ini, "Fade time"), "5") << Story(run);
    }
}
