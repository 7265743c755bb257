// The stop at quit, as a stress test: the player quits at many moments of the
// worker's life, in both orders, unloads the DLL at once and runs on for a
// few seconds. Whatever the worker was doing, quit must leave nothing of it
// running: no crash, no message, no volume change and no INI write after quit
// has returned, and the file holds what quit wrote.
#include <gtest/gtest.h>

#include <algorithm>

#include "gen_vorlap/resource.h"
#include "worker_checks.h"

struct StopCase {
    std::string name;
    IniKeys options;
    std::vector<std::string> lines; // the quit line included
    std::string enabledAtQuit;      // "Enable Plugin" as quit writes it
    std::string modeAtQuit;
    bool midFade; // quit comes while the ramp is between silence and the startup volume
};

static const char* const kOrders[] = {"window-first", "window-alive"};

static std::vector<StopCase> StopCases() {
    std::vector<StopCase> cases;
    auto add = [&](const std::string& name, const IniKeys& options, std::vector<std::string> lines,
                   const std::string& quit, const char* enabled, const char* mode, bool midFade) {
        for (const char* order : kOrders) {
            std::vector<std::string> all = lines;
            all.push_back(quit + " " + order);
            cases.push_back(StopCase{name + "-" + order, options, all, enabled, mode, midFade});
        }
    };
    // During a five-second fade: the worker sleeps between volume steps.
    const IniKeys fade = {{"FadeIn", "1"}, {"Fade time", "5"}};
    for (unsigned at : {30u, 400u, 1500u, 3200u}) {
        add("fade-" + std::to_string(at), fade, {}, "quit " + std::to_string(at), "1", "0", true);
    }
    // Around the second poll (about 2000 ms after init): before it, while the
    // player answers it, while the worker writes, and in the pause after it.
    for (unsigned at : {1990u, 2000u, 2005u, 2010u, 2015u, 2020u, 2030u, 2050u, 2100u, 3000u}) {
        add("track-" + std::to_string(at), {}, {}, "quit " + std::to_string(at), "1", "0", false);
    }
    // Right after the player has answered one of the second poll's queries:
    // the worker is then sending the next one, or writing the file. A poll
    // with a position asks the index twice, so the second poll's first is the
    // third.
    const std::pair<const char*, const char*> secondPoll[] = {
        {"U125", "3"}, {"U105", "2"}, {"U104", "2"}, {"U214", "2"}, {"U211", "2"}, {"U125", "4"}};
    for (const auto& query : secondPoll) {
        add(std::string("on-") + query.first + "-" + query.second, {}, {},
            std::string("quit-on ") + query.first + " " + query.second, "1", "0", false);
    }
    // Paused by the dialog (OK with save-on-exit): in the pause after a poll,
    // then held before the next one; and held in the middle of a fade.
    const std::vector<std::string> pause = ConfirmLines(300, {IDC_SAVE_ON_EXIT});
    add("paused-1200", {}, pause, "quit 1200", "1", "1", false);
    add("paused-3500", {}, pause, "quit 3500", "1", "1", false);
    const std::vector<std::string> pauseInFade = ConfirmLines(1000, {IDC_SAVE_ON_EXIT});
    add("paused-in-fade", fade, pauseInFade, "quit 2500", "1", "1", true);
    // Never continued: a disabled start, and a refused restore.
    add("disabled", {{"Enable Plugin", "0"}}, {}, "quit 300", "0", "0", false);
    add("refused", {{"Last Song Name", "Another Song"}}, {}, "quit 300", "0", "0", false);
    return cases;
}

static void CheckStop(const StopCase& c, const PlayerRun& run) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run.exitCode, 0) << "expected the player to live on after FreeLibrary" << Story(run);
    ASSERT_NE(run.First("exit"), nullptr) << Story(run);
    ASSERT_NE(run.First("quit-return"), nullptr) << Story(run);

    // Every wait of the worker is cut short: quit does not sit out a pause.
    // A stop that waited for a tracking pause, or for the worker held by a
    // pause until its own timeout, takes a whole pause at least. And where
    // quit came in the first half of the pause after a poll, it returns
    // before the poll that pause would have brought.
    const unsigned quitCall = run.TimeOf("quit-call");
    const unsigned quitTook = run.TimeOf("quit-return") - quitCall;
    EXPECT_LT(quitTook, kWholePauseMs)
        << "expected quit to return at once, it took " << quitTook << " ms" << Story(run);
    const size_t callIndex = IndexOf(run, "quit-call");
    const std::vector<WorkerPoll> polls = WorkerPolls(run);
    const WorkerPoll* lastPoll = nullptr;
    for (const WorkerPoll& poll : polls) {
        if (poll.eventIndex < callIndex) {
            lastPoll = &poll;
        }
    }
    if (lastPoll != nullptr && quitCall - lastPoll->time < kTrackingPauseMs / 2) {
        EXPECT_LT(run.TimeOf("quit-return"), lastPoll->time + kWholePauseMs)
            << "expected quit to cut short the pause after the poll at " << lastPoll->time
            << " ms, got quit-return at " << run.TimeOf("quit-return") << " ms" << Story(run);
    }

    const std::vector<std::string> late = MessagesAfterQuit(run);
    EXPECT_TRUE(late.empty()) << "expected no message after quit returned, got " << late.size()
                              << ", first: " << (late.empty() ? "" : late.front()) << Story(run);
    const PlayerEvent* iniAfterQuit = run.First("ini-after-quit");
    ASSERT_NE(iniAfterQuit, nullptr) << Story(run);
    EXPECT_EQ(iniAfterQuit->flag, "unchanged") << "expected no INI write after quit" << Story(run);

    // The player reads the volume right after quit returns; its 5 ms poll may
    // report the last change before that a little later, but never another.
    const PlayerEvent* at = nullptr;
    for (const PlayerEvent& event : run.All("volume-at")) {
        if (event.Field("when") == "after-quit") {
            at = &event;
        }
    }
    ASSERT_NE(at, nullptr) << Story(run);
    const long held = at->Number("value");
    const unsigned quitReturn = run.TimeOf("quit-return");
    for (const VolumeSample& sample : VolumesBetween(run, quitReturn + 1, ~0u)) {
        EXPECT_EQ(sample.volume, held)
            << "expected no volume change after quit, got " << sample.volume << " at "
            << sample.time << " ms" << Story(run);
    }
    if (c.midFade) {
        // A fade cut short leaves the listener's own volume, not the ramp's.
        EXPECT_EQ(held, kStartupVolume)
            << "expected quit to put back the startup volume, got " << held << Story(run);
    }

    // The file holds what quit wrote: the options and the worker's last mark.
    EXPECT_EQ(IniValue(run.ini, "Enable Plugin"), c.enabledAtQuit) << Story(run);
    EXPECT_EQ(IniValue(run.ini, "Mode"), c.modeAtQuit) << Story(run);
    EXPECT_EQ(IniValue(run.ini, "Check for Song Name"), "1");
    EXPECT_EQ(IniValue(run.ini, "Just Start Play"), "0");
    const std::vector<Mark> marks = MarksQuitMayWrite(run, StoredMark());
    const Mark written = FileMark(run.ini);
    EXPECT_NE(std::find(marks.begin(), marks.end(), written), marks.end())
        << "expected the mark of the last poll (" << Describe(marks.front()) << "), got "
        << Describe(written) << Story(run);
    if (c.enabledAtQuit == "1") {
        EXPECT_EQ(IniValue(run.ini, "Last Song Name"), kStoredSong) << Story(run);
    }
}

TEST(Stop, QuitAtAnyMomentLeavesNothingRunning) {
    const std::vector<StopCase> cases = StopCases();
    std::vector<PlayerSetup> setups;
    for (const StopCase& c : cases) {
        PlayerSetup setup = WorkerSetup("stop-" + c.name, c.options, c.lines);
        setup.script.push_back("after 3000");
        setups.push_back(setup);
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t i = 0; i < cases.size(); ++i) {
        CheckStop(cases[i], runs[i]);
    }
}
