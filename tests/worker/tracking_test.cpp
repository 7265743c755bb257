// The tracking phase as the player sees it: three queries from the worker's
// thread every two seconds, and the INI file they keep (or leave) current.
#include <gtest/gtest.h>

#include <algorithm>

#include "worker_checks.h"

static PlayerSetup TrackingSetup(const std::string& name, const IniKeys& options,
                                 const std::vector<std::string>& lines) {
    return WorkerSetup("tracking-" + name, options, lines);
}

// Each cycle holds one pause: no gap is shorter than a pause, and none holds a
// second one. The second is judged against the quickest gap of the same run,
// which a busy machine stretches as it does the others.
static void ExpectPollsEveryTwoSeconds(const PlayerRun& run, size_t fewest) {
    const std::vector<WorkerPoll> polls = WorkerPolls(run);
    ASSERT_GE(polls.size(), fewest) << Story(run);
    unsigned quickest = ~0u;
    for (size_t i = 1; i < polls.size(); ++i) {
        const unsigned gap = polls[i].time - polls[i - 1].time;
        EXPECT_GE(gap, kWholePauseMs) << "expected polls " << kTrackingPauseMs << " ms apart, got "
                                      << gap << " before poll " << i << Story(run);
        quickest = gap < quickest ? gap : quickest;
    }
    // The quickest cycle of several, the one a busy machine disturbed least,
    // holds one pause and the poll, well short of a period half as long again.
    EXPECT_LT(quickest, kTrackingPauseMs * 3 / 2)
        << "expected one pause a cycle, got " << quickest << " ms as the quickest" << Story(run);
    for (size_t i = 1; i < polls.size(); ++i) {
        const unsigned gap = polls[i].time - polls[i - 1].time;
        EXPECT_LT(gap, quickest + kWholePauseMs)
            << "expected no cycle to hold a second pause, got " << gap << " ms before poll " << i
            << " against " << quickest << " ms for the quickest" << Story(run);
    }
}

TEST(Tracking, SaveWhilePlayingKeepsTheFileWithinOneCycle) {
    // Blanks around the stored name: the profile read drops them, so the
    // restore matches, and only a worker write takes them out of the file.
    const PlayerSetup setup =
        TrackingSetup("while-playing", {{"Last Song Name", std::string("  ") + kStoredSong + "  "}},
                      {"at 3000 ini", "at 5000 ini", "at 7000 ini", "quit 8000"});
    const PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 0) << Story(run);

    // Fade off: the worker polls as soon as the restore has continued it,
    // inside init; a worker that rested first would poll a whole pause later.
    const std::vector<WorkerPoll> polls = WorkerPolls(run);
    ASSERT_FALSE(polls.empty()) << Story(run);
    const unsigned firstPoll = polls.front().time - run.TimeOf("init-call");
    EXPECT_LT(firstPoll, kWholePauseMs)
        << "expected the first poll before a pause could have passed, got it " << firstPoll
        << " ms after init was called" << Story(run);
    ExpectPollsEveryTwoSeconds(run, 4);

    const std::vector<size_t> dumps = IndexesOf(run, "ini");
    ASSERT_EQ(dumps.size(), 3u) << Story(run);
    for (size_t dump : dumps) {
        // The worker's saves go to the point file; the shared one waits for quit.
        EXPECT_EQ(run.events[dump].Field("text"), setup.ini)
            << "expected plugin.ini untouched at " << run.events[dump].time << " ms" << Story(run);
        const std::string text = SavedText(run.events[dump]);
        const Mark expected = MarkBefore(run, dump, StoredMark());
        EXPECT_EQ(Describe(FileMark(text)), Describe(expected))
            << "file at " << run.events[dump].time << " ms" << Story(run);
        EXPECT_EQ(IniValue(text, "Last Song Name"), kStoredSong)
            << "expected the trimmed name, written by the worker" << Story(run);
        EXPECT_EQ(IniValue(text, "Enable Plugin"), "1");
        EXPECT_EQ(IniValue(text, "Mode"), "0");
        EXPECT_EQ(IniValue(text, "Fade time"), "2");
    }
    const std::vector<Mark> marks = MarksQuitMayWrite(run, StoredMark());
    EXPECT_NE(std::find(marks.begin(), marks.end(), FileMark(run.ini)), marks.end())
        << "expected quit to write the last poll (" << Describe(marks.front()) << "), got "
        << Describe(FileMark(run.ini)) << Story(run);
}

TEST(Tracking, SaveOnExitLeavesTheFileUntilQuit) {
    const PlayerSetup setup =
        TrackingSetup("on-exit", {{"Mode", "1"}}, {"at 2500 ini", "at 6500 ini", "quit 7000"});
    const PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    // The worker still polls and keeps the mark in memory.
    ExpectPollsEveryTwoSeconds(run, 3);
    for (size_t dump : IndexesOf(run, "ini")) {
        EXPECT_EQ(run.events[dump].Field("text"), setup.ini)
            << "expected the file untouched at " << run.events[dump].time << " ms" << Story(run);
        // Init notes the restore in the point file; its point stays the
        // one the section holds until quit.
        const std::string point = run.events[dump].Field("point");
        EXPECT_EQ(Describe(FileMark(point)), Describe(StoredMark()))
            << "expected the stored point in the point file at " << run.events[dump].time << " ms"
            << Story(run);
    }
    EXPECT_EQ(IndexesOf(run, "ini").size(), 2u);
    const std::vector<Mark> marks = MarksQuitMayWrite(run, StoredMark());
    const Mark written = FileMark(run.ini);
    EXPECT_NE(std::find(marks.begin(), marks.end(), written), marks.end())
        << "expected quit to write the last poll (" << Describe(marks.front()) << "), got "
        << Describe(written) << Story(run);
    EXPECT_GT(written.seek, StoredMark().seek) << Story(run);
}

struct StoppedCase {
    const char* name;
    std::vector<std::string> lines;
    int keptStatus;
};

class StoppedPlayerTest : public testing::TestWithParam<StoppedCase> {};

// A player without a position (stopped: -1) leaves the mark as the last poll
// that had one, with the state seen then.
TEST_P(StoppedPlayerTest, KeepsTheLastPositionSeen) {
    const StoppedCase& c = GetParam();
    std::vector<std::string> lines = c.lines;
    lines.push_back("at 9000 ini");
    lines.push_back("quit 9500");
    const PlayerRun run = RunPlayer(TrackingSetup(std::string("stopped-") + c.name, {}, lines));
    ASSERT_EQ(run.exitCode, 0) << Story(run);

    const size_t stop = NthIndexOf(run, "action", (int)c.lines.size() - 1);
    int pollsWithoutPosition = 0;
    for (const WorkerPoll& poll : WorkerPolls(run)) {
        if (poll.eventIndex > stop && poll.eventIndex < IndexOf(run, "quit-call")) {
            EXPECT_LE(poll.position, 0) << Story(run);
            ++pollsWithoutPosition;
        }
    }
    ASSERT_GE(pollsWithoutPosition, 2) << "expected polls of the stopped player" << Story(run);

    const Mark kept = MarkBefore(run, stop, StoredMark());
    EXPECT_EQ(kept.status, c.keptStatus) << Story(run);
    EXPECT_GT(kept.seek, StoredMark().seek) << Story(run);
    const size_t dump = IndexOf(run, "ini");
    EXPECT_EQ(Describe(FileMark(SavedText(run.events[dump]))), Describe(kept))
        << "file while stopped" << Story(run);
    EXPECT_EQ(Describe(FileMark(run.ini)), Describe(kept)) << "file after quit" << Story(run);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StoppedPlayerTest,
    testing::Values(StoppedCase{"WhilePlaying", {"at 4500 stop"}, 1},
                    StoppedCase{"WhilePaused", {"at 3500 pause", "at 5500 stop"}, 3}),
    [](const testing::TestParamInfo<StoppedCase>& info) { return std::string(info.param.name); });

// Without "Check for Song Name" the worker neither takes the title nor
// gives the key a new value: its section writes carry the name the file had
// (none here, so an empty one); quit writes the never captured, empty name.
TEST(Tracking, WithoutSongNameCheckTheNameIsLeftAlone) {
    IniKeys keys = RestoringKeys({{"Check for Song Name", "0"}});
    IniKeys withoutName;
    for (const auto& key : keys) {
        if (key.first != "Last Song Name") {
            withoutName.push_back(key);
        }
    }
    PlayerSetup setup;
    setup.name = "worker-tracking-no-name";
    setup.ini = VorlapIni(withoutName);
    setup.script = ScenarioPlaylist();
    setup.script.push_back("at 3000 ini");
    setup.script.push_back("quit 3500");
    const PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    ASSERT_GE(WorkerPolls(run).size(), 2u) << Story(run);
    const std::string during = SavedText(run.events[IndexOf(run, "ini")]);
    EXPECT_GT(FileMark(during).seek, StoredMark().seek)
        << "expected the worker's writes" << Story(run);
    EXPECT_EQ(IniValue(during, "Last Song Name"), "") << Story(run);
    EXPECT_EQ(IniValue(run.ini, "Last Song Name"), "") << Story(run);
}
