// A crash of the player at every step of the worker's save, with the shipped
// DLL in the simulated player: the shared plugin.ini is never touched while
// the music plays, and the next start restores the newest point a save
// finished, without a refusal. Also what a clean quit leaves, another
// plug-in's write beside Vorlap's, and where the point file lives.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "worker_checks.h"

namespace {

// Sections of other plug-ins around Vorlap's, in forms the profile functions
// would not write back byte for byte.
const char kBefore[] = "; the player's plug-ins\r\n[gen_other]\r\nVolume = 7\r\n\r\n";
const char kAfter[] = "[gen_after]\r\nName=\"quoted\"\r\nLast=a line without its end";

const char kPoint[] = "Plugins\\vorlap.point";

// The counted file calls of the worker's first two saves and of quit, in
// order: a copy made, written, flushed and put in place; then quit's section
// write and the point file's removal.
const char* const kSteps[] = {
    "CreateFileA",
    "WriteFile",
    "FlushFileBuffers",
    "MoveFileExA", // save 1
    "CreateFileA",
    "WriteFile",
    "FlushFileBuffers",
    "MoveFileExA", // save 2
    "WritePrivateProfileSectionA",
    "DeleteFileA", // quit
};
const int kStepsPerSave = 4;

PlayerSetup CrashSetup(const std::string& name, const std::vector<std::string>& lines) {
    PlayerSetup setup = WorkerSetup("crash-" + name, {}, lines);
    setup.ini = kBefore + setup.ini + kAfter;
    return setup;
}

PlayerSetup NextStart(const std::string& name) {
    PlayerSetup setup;
    setup.name = "worker-crash-" + name;
    setup.nextStart = true;
    setup.script = ScenarioPlaylist();
    setup.script.push_back("files watch");
    setup.script.push_back("quit-on U104 1");
    return setup;
}

// The point the restore jumped to at init: the 106 the player's thread sent.
int RestoredSeek(const PlayerRun& run) {
    for (const HostMessage& m : run.messages) {
        if (m.fromHostThread && m.message == WM_USER && m.lParam == 106) {
            return m.wParam;
        }
    }
    return -1;
}

bool Refused(const PlayerRun& run) {
    for (const BoxSeen& box : run.boxes) {
        if (box.text == "Playlist changed, plugin disabled.") {
            return true;
        }
    }
    return false;
}

// The worker's positions in poll order, the stored one first.
std::vector<int> PointsSeen(const PlayerRun& run) {
    std::vector<int> points = {StoredMark().seek};
    for (const WorkerPoll& poll : WorkerPolls(run)) {
        if (poll.position > 0) {
            points.push_back(poll.position);
        }
    }
    return points;
}

struct CrashCase {
    int step; // from 1, as kSteps counts
    const char* moment;
};

std::string CaseName(const CrashCase& c) {
    return std::string(kSteps[c.step - 1]) + "-" + std::to_string(c.step) + "-" + c.moment;
}

// Whether the save holding this step has put its copy in place by the
// crash: only its move does that, and it is done once the move returned (a
// move has no middle).
bool SaveDone(const CrashCase& c) {
    return c.step % kStepsPerSave == 0 && std::string(c.moment) != "before";
}

TEST(CrashWhileSaving, EveryStepLeavesTheSharedFileAndAPointToRestore) {
    std::vector<CrashCase> cases;
    for (int step = 1; step <= 2 * kStepsPerSave; ++step) {
        for (const char* moment : {"before", "inside", "after"}) {
            cases.push_back({step, moment});
        }
    }
    std::vector<PlayerSetup> crashes;
    for (const CrashCase& c : cases) {
        crashes.push_back(CrashSetup(
            CaseName(c),
            {"files watch", "crash-at " + std::to_string(c.step) + " " + c.moment + " other",
             "quit 8000"}));
    }
    const std::vector<PlayerRun> crashed = RunPlayers(crashes);
    std::vector<PlayerSetup> nexts;
    for (const CrashCase& c : cases) {
        nexts.push_back(NextStart(CaseName(c)));
    }
    const std::vector<PlayerRun> next = RunPlayers(nexts);
    const std::string original = crashes[0].ini;
    for (size_t n = 0; n < cases.size(); ++n) {
        const CrashCase& c = cases[n];
        SCOPED_TRACE(CaseName(c));
        const PlayerRun& run = crashed[n];
        ASSERT_EQ(run.exitCode, 99) << "expected the crash to end the player" << Story(run);
        const PlayerEvent* crash = run.First("crash");
        ASSERT_NE(crash, nullptr) << Story(run);
        EXPECT_EQ(crash->Field("name"), kSteps[c.step - 1]) << Story(run);
        EXPECT_EQ(crash->Field("thread"), "other") << "expected the worker's save" << Story(run);
        EXPECT_EQ(run.ini, original) << "expected plugin.ini byte for byte as it was";

        // The save crashed in, from 1, and the points it and the one before
        // it would leave.
        const int save = (c.step - 1) / kStepsPerSave + 1;
        const std::vector<int> points = PointsSeen(run);
        ASSERT_GT(points.size(), (size_t)save) << Story(run);
        const int expected = SaveDone(c) ? points[save] : points[save - 1];
        const PlayerRun& again = next[n];
        ASSERT_EQ(again.exitCode, 0) << Story(again);
        EXPECT_FALSE(Refused(again)) << Story(again);
        EXPECT_EQ(RestoredSeek(again), expected)
            << "expected the next start at the last point a save finished" << Story(again);
        // The profile functions lay the file out anew at quit's write, but
        // keep every value.
        EXPECT_EQ(IniSection(again.ini, "gen_other"), IniKeys({{"Volume", "7"}})) << again.ini;
        EXPECT_EQ(IniSection(again.ini, "gen_after"),
                  IniKeys({{"Name", "\"quoted\""}, {"Last", "a line without its end"}}))
            << again.ini;
        EXPECT_FALSE(RunFileThere(again, kPoint)) << "expected a clean quit to take the point";
        EXPECT_FALSE(RunFileThere(again, std::string(kPoint) + ".new"));
    }
}

// A crash in quit: inside its write of plugin.ini (which the profile
// functions cut to nothing first, as for any plug-in) or before it removes
// the point file. The point file still holds the session's last save.
TEST(CrashWhileSaving, QuitsStepsLoseNoPoint) {
    const std::vector<CrashCase> cases = {
        {9, "before"}, {9, "inside"}, {9, "after"}, {10, "before"}, {10, "after"}};
    std::vector<PlayerSetup> crashes;
    for (const CrashCase& c : cases) {
        // The player's thread makes quit's two calls alone.
        crashes.push_back(CrashSetup(
            CaseName(c),
            {"files watch", "crash-at " + std::to_string(c.step - 8) + " " + c.moment + " host",
             "quit-on U104 2"}));
    }
    const std::vector<PlayerRun> crashed = RunPlayers(crashes);
    std::vector<PlayerSetup> nexts;
    for (const CrashCase& c : cases) {
        nexts.push_back(NextStart(CaseName(c)));
    }
    const std::vector<PlayerRun> next = RunPlayers(nexts);
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(CaseName(cases[n]));
        const PlayerRun& run = crashed[n];
        ASSERT_EQ(run.exitCode, 99) << Story(run);
        const PlayerEvent* crash = run.First("crash");
        ASSERT_NE(crash, nullptr) << Story(run);
        EXPECT_EQ(crash->Field("name"), kSteps[cases[n].step - 1]) << Story(run);
        EXPECT_EQ(crash->Field("thread"), "host") << Story(run);
        const std::vector<int> points = PointsSeen(run);
        const PlayerRun& again = next[n];
        ASSERT_EQ(again.exitCode, 0) << Story(again);
        EXPECT_FALSE(Refused(again)) << Story(again);
        EXPECT_NE(std::find(points.begin() + 1, points.end(), RestoredSeek(again)), points.end())
            << "expected a point of the session, got " << RestoredSeek(again) << Story(again);
    }
}

// What another plug-in writes into the shared file while Vorlap plays is
// there after quit; after that clean quit no point file is left, and the
// next start goes to quit's point.
TEST(CrashWhileSaving, CleanQuitKeepsOtherWritesAndItsOwnPoint) {
    const PlayerRun run = RunPlayers({CrashSetup(
        "clean", {"files watch", "at 2500 ini-set gen_other Volume 9", "quit-on U104 3"})})[0];
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    EXPECT_NE(run.ini.find("Volume=9"), std::string::npos) << run.ini;
    EXPECT_EQ(IniSection(run.ini, "gen_after").size(), 2u) << run.ini;
    EXPECT_FALSE(RunFileThere(run, kPoint)) << "expected quit to take the point file";
    const int quitsSeek = FileMark(run.ini).seek;
    EXPECT_GT(quitsSeek, StoredMark().seek) << run.ini;
    for (const PlayerEvent& call : run.All("file-call")) {
        if (call.Field("thread") == "other") {
            EXPECT_EQ(call.Field("path").find("plugin.ini"), std::string::npos)
                << "expected the worker to leave plugin.ini alone" << Story(run);
        }
    }
    const PlayerRun again = RunPlayer(NextStart("clean"));
    ASSERT_EQ(again.exitCode, 0) << Story(again);
    EXPECT_EQ(RestoredSeek(again), quitsSeek) << Story(again);
}

// A save that failed (a copy that could not be made) is made again by the
// next cycle, although nothing moved in between.
TEST(CrashWhileSaving, AFailedSaveIsRepeated) {
    PlayerSetup setup = CrashSetup("fail", {"files watch", "file-fail 1 other", "quit-on U104 3"});
    // Restored paused from a number in another form: the first cycle has a
    // section to write, and every poll after it sees the same point, so only
    // the failure makes the second cycle write.
    setup.ini = kBefore +
                VorlapIni(RestoringKeys({{"Winamp Status", "3"}, {"Seek of File", "$1388"}})) +
                kAfter;
    const PlayerRun run = RunPlayers({setup})[0];
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    ASSERT_NE(run.First("file-failed"), nullptr) << Story(run);
    int moves = 0;
    for (const PlayerEvent& call : run.All("file-call")) {
        moves += call.Field("name") == "MoveFileExA" && call.Field("thread") == "other" ? 1 : 0;
    }
    EXPECT_EQ(moves, 1) << "expected the second cycle alone to put a point file in place"
                        << Story(run);
}

// Quit's write of plugin.ini failing (a file held by another program, a full
// disk) leaves the point file in place, and the next start goes to it.
TEST(CrashWhileSaving, AFailedQuitWriteKeepsThePointFile) {
    const PlayerRun run = RunPlayers(
        {CrashSetup("quit-fail", {"files watch", "file-fail 1 host", "quit-on U104 2"})})[0];
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    const PlayerEvent* failed = run.First("file-failed");
    ASSERT_NE(failed, nullptr) << Story(run);
    EXPECT_EQ(failed->Field("name"), "WritePrivateProfileSectionA") << Story(run);
    EXPECT_EQ(run.ini, kBefore + VorlapIni(RestoringKeys({})) + kAfter);
    ASSERT_TRUE(RunFileThere(run, kPoint)) << Story(run);
    const PlayerRun again = RunPlayer(NextStart("quit-fail"));
    ASSERT_EQ(again.exitCode, 0) << Story(again);
    EXPECT_FALSE(Refused(again)) << Story(again);
    const std::vector<int> points = PointsSeen(run);
    EXPECT_NE(std::find(points.begin() + 1, points.end(), RestoredSeek(again)), points.end())
        << "expected a point of the session, got " << RestoredSeek(again) << Story(again);
}

// The point file lives beside the settings file the session uses: in the
// player's settings folder, or beside the player when it names none.
TEST(CrashWhileSaving, EachSettingsFileKeepsItsOwnPointFile) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        const char* point;
        const char* other;
    } cases[] = {
        {"beside", {}, kPoint, "Settings\\Plugins\\vorlap.point"},
        {"folder", {"settings-folder in Settings"}, "Settings\\Plugins\\vorlap.point", kPoint},
    };
    std::vector<PlayerSetup> crashes;
    for (const auto& c : cases) {
        std::vector<std::string> lines = c.lines;
        lines.insert(lines.end(), {"files watch", "crash-at 4 after other", "quit 8000"});
        PlayerSetup setup = CrashSetup(std::string("where-") + c.name, lines);
        setup.folders = {"Settings", "Settings\\Plugins"};
        if (!c.lines.empty()) {
            setup.files = {{"Settings\\Plugins\\plugin.ini", setup.ini}};
        }
        crashes.push_back(setup);
    }
    const std::vector<PlayerRun> crashed = RunPlayers(crashes);
    for (size_t n = 0; n < crashes.size(); ++n) {
        SCOPED_TRACE(cases[n].name);
        const PlayerRun& run = crashed[n];
        ASSERT_EQ(run.exitCode, 99) << Story(run);
        EXPECT_TRUE(RunFileThere(run, cases[n].point)) << Story(run);
        EXPECT_FALSE(RunFileThere(run, cases[n].other)) << Story(run);
        PlayerSetup next = NextStart(std::string("where-") + cases[n].name);
        next.script.insert(next.script.begin(), cases[n].lines.begin(), cases[n].lines.end());
        const PlayerRun again = RunPlayer(next);
        ASSERT_EQ(again.exitCode, 0) << Story(again);
        EXPECT_EQ(RestoredSeek(again), PointsSeen(run)[1]) << Story(again);
    }
}

} // namespace
