// A crash of the player at every step of the worker's save, with the shipped
// DLL in the simulated player: the shared plugin.ini is never touched while
// the music plays, and the next start restores the newest point a save
// finished, without a refusal. Also what a clean quit leaves, another
// plug-in's write beside Vorlap's, and where the point file lives.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "gen_vorlap/resource.h"
#include "worker_checks.h"

namespace {

// Sections of other plug-ins around Vorlap's, in forms the profile functions
// would not write back byte for byte.
const char kBefore[] = "; the player's plug-ins\r\n[gen_other]\r\nVolume = 7\r\n\r\n";
const char kAfter[] = "[gen_after]\r\nName=\"quoted\"\r\nLast=a line without its end";

const char kPoint[] = "Plugins\\vorlap.point";

// The counted file calls of the worker's first two saves and of quit, in
// order: a copy made, written, flushed and put in place; then quit's section
// write, plugin.ini opened and flushed to the disk, and the point file's
// removal.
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
    "CreateFileA",
    "FlushFileBuffers",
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
        EXPECT_FALSE(RefusalBoxes(again) > 0) << Story(again);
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

// The player's thread's file calls at init: the point file that notes the
// restore before it begins, written as every save writes it.
const int kInitCalls = kStepsPerSave;

// One crash on the player's thread: at its n-th file call (from 1), which
// must be the one named.
struct HostCrash {
    int call;
    const char* moment;
    const char* name;
};

struct CrashAndNext {
    std::string name;
    PlayerRun crashed, next;
};

// The other plug-ins' values, blanks around them dropped as a read drops
// them: the profile functions lay a file out anew when they write it, but
// keep every value.
IniKeys ReadValues(const std::string& iniText, const std::string& section) {
    IniKeys keys = IniSection(iniText, section);
    for (auto& key : keys) {
        const size_t begin = key.second.find_first_not_of(' ');
        const size_t end = key.second.find_last_not_of(' ');
        key.second = begin == std::string::npos ? "" : key.second.substr(begin, end - begin + 1);
    }
    return keys;
}

void ExpectOtherSectionsKept(const std::string& iniText) {
    EXPECT_EQ(ReadValues(iniText, "gen_other"), IniKeys({{"Volume", "7"}})) << iniText;
    EXPECT_EQ(ReadValues(iniText, "gen_after"),
              IniKeys({{"Name", "\"quoted\""}, {"Last", "a line without its end"}}))
        << iniText;
}

// Each case ends the scenario's player at that call, then starts the player
// again in the same folder with nextLines; both ran as they should and the
// next start restored without a refusal. prepare, when given, changes each
// crash's setup.
std::vector<CrashAndNext> RunHostCrashes(const std::string& scenario,
                                         const std::vector<HostCrash>& cases,
                                         const std::vector<std::string>& lines,
                                         const std::vector<std::string>& nextLines,
                                         void (*prepare)(PlayerSetup*) = nullptr) {
    std::vector<PlayerSetup> crashes, nexts;
    std::vector<CrashAndNext> runs;
    for (const HostCrash& c : cases) {
        const std::string name =
            scenario + "-" + c.name + "-" + std::to_string(c.call) + "-" + c.moment;
        std::vector<std::string> script = {"files watch", "crash-at " + std::to_string(c.call) +
                                                              " " + c.moment + " host"};
        script.insert(script.end(), lines.begin(), lines.end());
        crashes.push_back(CrashSetup(name, script));
        if (prepare) {
            prepare(&crashes.back());
        }
        nexts.push_back(NextStart(name));
        nexts.back().script.insert(nexts.back().script.begin(), nextLines.begin(), nextLines.end());
        runs.push_back({name, {}, {}});
    }
    const std::vector<PlayerRun> crashed = RunPlayers(crashes);
    const std::vector<PlayerRun> next = RunPlayers(nexts);
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(runs[n].name);
        runs[n].crashed = crashed[n];
        runs[n].next = next[n];
        const PlayerRun& run = crashed[n];
        EXPECT_EQ(run.exitCode, 99) << Story(run);
        const PlayerEvent* crash = run.First("crash");
        if (crash == nullptr) {
            ADD_FAILURE() << "expected the crash" << Story(run);
            continue;
        }
        EXPECT_EQ(crash->Field("name"), cases[n].name) << Story(run);
        EXPECT_EQ(crash->Field("thread"), "host") << Story(run);
        EXPECT_EQ(next[n].exitCode, 0) << Story(next[n]);
        EXPECT_FALSE(RefusalBoxes(next[n]) > 0) << Story(next[n]);
    }
    return runs;
}

bool InsideTheProfileWrite(const HostCrash& c) {
    return std::string(c.name) == "WritePrivateProfileSectionA" &&
           std::string(c.moment) == "inside";
}

// The next start went to a point the crashed session polled.
void ExpectAPointOfTheSession(const CrashAndNext& runs) {
    const std::vector<int> points = PointsSeen(runs.crashed);
    const int seek = RestoredSeek(runs.next);
    EXPECT_NE(std::find(points.begin() + 1, points.end(), seek), points.end())
        << "expected a point of the session, got " << seek << Story(runs.next);
}

// The steps of a settings write on the player's thread: the profile write
// (which the profile functions cut to nothing first, as for any plug-in),
// plugin.ini opened and flushed to the disk, and the point file's removal.
std::vector<HostCrash> SettingsWriteCrashes() {
    const char* const write = "WritePrivateProfileSectionA";
    return {{kInitCalls + 1, "before", write},
            {kInitCalls + 1, "inside", write},
            {kInitCalls + 1, "after", write},
            {kInitCalls + 2, "before", "CreateFileA"},
            {kInitCalls + 2, "after", "CreateFileA"},
            {kInitCalls + 3, "before", "FlushFileBuffers"},
            {kInitCalls + 3, "after", "FlushFileBuffers"},
            {kInitCalls + 4, "before", "DeleteFileA"},
            {kInitCalls + 4, "after", "DeleteFileA"}};
}

// A crash in init's write of the point file that notes the restore before
// it begins, at each of its steps: plugin.ini stays as it was, and the next
// start restores the stored point without a refusal (one crash right after
// a restore still restores).
TEST(CrashWhileSaving, InitsNoteStepsLoseNoPoint) {
    std::vector<HostCrash> cases;
    for (int call = 1; call <= kInitCalls; ++call) {
        for (const char* moment : {"before", "inside", "after"}) {
            cases.push_back({call, moment, kSteps[call - 1]});
        }
    }
    const std::string original = CrashSetup("init", {}).ini;
    for (const CrashAndNext& runs : RunHostCrashes("init", cases, {}, {})) {
        SCOPED_TRACE(runs.name);
        EXPECT_EQ(runs.crashed.ini, original) << "expected plugin.ini byte for byte as it was";
        EXPECT_EQ(RestoredSeek(runs.next), StoredMark().seek)
            << "expected the stored point" << Story(runs.next);
        ExpectOtherSectionsKept(runs.next.ini);
    }
}

// A crash in quit: inside its write of plugin.ini, before its flush, or
// before it removes the point file. The point file still holds the
// session's last save.
TEST(CrashWhileSaving, QuitsStepsLoseNoPoint) {
    const std::vector<HostCrash> cases = SettingsWriteCrashes();
    // The player's thread makes quit's two calls alone.
    for (const CrashAndNext& runs : RunHostCrashes("quit", cases, {"quit-on U104 2"}, {})) {
        SCOPED_TRACE(runs.name);
        ExpectAPointOfTheSession(runs);
    }
}

// A crash in OK's write of a changed option and the point file's removal
// after it, while the music plays: the point file outlives the write, so the
// next start finds the session's point; the other plug-ins' values are lost
// only inside the write itself, as for any plug-in's write of the file.
TEST(CrashWhileSaving, OksStepsLoseNoPoint) {
    const std::vector<HostCrash> cases = SettingsWriteCrashes();
    std::vector<std::string> lines = ConfirmLines(2500, {IDC_FADE_IN});
    lines.push_back("quit 8000");
    const std::vector<CrashAndNext> runs = RunHostCrashes("ok", cases, lines, {});
    for (size_t n = 0; n < runs.size(); ++n) {
        SCOPED_TRACE(runs[n].name);
        ExpectAPointOfTheSession(runs[n]);
        if (!InsideTheProfileWrite(cases[n])) {
            ExpectOtherSectionsKept(runs[n].crashed.ini);
        }
    }
}

// The settings folder's own file for the section's move at init, beside the
// other plug-ins' sections.
void PrepareMove(PlayerSetup* setup) {
    setup->folders = {"Settings", "Settings\\Plugins"};
    setup->files = {{"Settings\\Plugins\\plugin.ini", std::string(kBefore) + kAfter}};
}

// A crash in init's copy of the section into the settings folder: the file
// beside the player stays as it was, and the next start copies it again or
// finds the copy, and goes to the stored point.
TEST(CrashWhileSaving, TheMovesStepLosesNoPoint) {
    const char* const write = "WritePrivateProfileSectionA";
    const std::vector<HostCrash> cases = {
        {1, "before", write}, {1, "inside", write}, {1, "after", write}};
    const std::vector<std::string> folder = {"settings-folder in Settings"};
    std::vector<std::string> lines = folder;
    lines.push_back("quit 3000");
    const std::vector<CrashAndNext> runs =
        RunHostCrashes("move", cases, lines, folder, PrepareMove);
    const std::string beside = CrashSetup("move", {}).ini;
    for (size_t n = 0; n < runs.size(); ++n) {
        SCOPED_TRACE(runs[n].name);
        EXPECT_EQ(runs[n].crashed.ini, beside) << "expected the file beside the player as it was";
        EXPECT_EQ(RestoredSeek(runs[n].next), StoredMark().seek) << Story(runs[n].next);
        const std::string settings = RunFile(runs[n].next, "Settings\\Plugins\\plugin.ini");
        EXPECT_NE(IniValue(settings, "Seek of File"), "<none>")
            << "expected the section in the settings folder after the next start\n"
            << settings;
        if (!InsideTheProfileWrite(cases[n])) {
            ExpectOtherSectionsKept(settings);
        }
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
    PlayerSetup setup = CrashSetup("fail", {"files watch", "file-fail 1 host", "quit-on U104 3"});
    // Restored paused: init's note of the restore has a section to write,
    // and every poll after it sees the same point, so only the failure makes
    // the first cycle write.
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
    EXPECT_EQ(moves, 1) << "expected the first cycle alone to put a point file in place"
                        << Story(run);
}

// A copy that could not be written whole (its write or its flush failed: a
// full disk, a disk gone) must not take the place of the save before it. The
// second save's step fails, the player crashes as the third save begins, and
// the next start goes to the first save's point: not to the section (an
// empty copy put in place) nor to the second save's (an unflushed one).
TEST(CrashWhileSaving, ACopyNotWrittenWholeKeepsTheSaveBefore) {
    const char* const steps[] = {"WriteFile", "FlushFileBuffers"};
    std::vector<PlayerSetup> crashes, nexts;
    for (const char* step : steps) {
        const std::string name = std::string("unwritten-") + step;
        crashes.push_back(CrashSetup(name, {"files watch", std::string("file-fail 2 other ") + step,
                                            "crash-at 3 before other CreateFileA", "quit 8000"}));
        nexts.push_back(NextStart(name));
    }
    const std::vector<PlayerRun> crashed = RunPlayers(crashes);
    const std::vector<PlayerRun> next = RunPlayers(nexts);
    for (size_t n = 0; n < crashed.size(); ++n) {
        SCOPED_TRACE(steps[n]);
        const PlayerRun& run = crashed[n];
        ASSERT_EQ(run.exitCode, 99) << "expected the crash to end the player" << Story(run);
        const PlayerEvent* failed = run.First("file-failed");
        ASSERT_NE(failed, nullptr) << Story(run);
        EXPECT_EQ(failed->Field("name"), steps[n]) << Story(run);
        EXPECT_EQ(failed->Field("thread"), "other") << Story(run);
        const std::vector<int> points = PointsSeen(run);
        ASSERT_GE(points.size(), 3u) << "expected two saves before the crash" << Story(run);
        const PlayerRun& again = next[n];
        ASSERT_EQ(again.exitCode, 0) << Story(again);
        EXPECT_FALSE(RefusalBoxes(again) > 0) << Story(again);
        EXPECT_EQ(RestoredSeek(again), points[1])
            << "expected the next start at the first save's point " << points[1] << ", got "
            << RestoredSeek(again) << " (the section's " << points[0] << ", the second save's "
            << points[2] << ")" << Story(again);
    }
}

// Quit's write of plugin.ini failing (a file held by another program, a full
// disk) leaves the point file in place, and the next start goes to it.
TEST(CrashWhileSaving, AFailedQuitWriteKeepsThePointFile) {
    const PlayerRun run = RunPlayers({CrashSetup(
        "quit-fail", {"files watch", "file-fail " + std::to_string(kInitCalls + 1) + " host",
                      "quit-on U104 2"})})[0];
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    const PlayerEvent* failed = run.First("file-failed");
    ASSERT_NE(failed, nullptr) << Story(run);
    EXPECT_EQ(failed->Field("name"), "WritePrivateProfileSectionA") << Story(run);
    EXPECT_EQ(run.ini, kBefore + VorlapIni(RestoringKeys({})) + kAfter);
    ASSERT_TRUE(RunFileThere(run, kPoint)) << Story(run);
    const PlayerRun again = RunPlayer(NextStart("quit-fail"));
    ASSERT_EQ(again.exitCode, 0) << Story(again);
    EXPECT_FALSE(RefusalBoxes(again) > 0) << Story(again);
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
