// What the shipped DLL does before it gives up the point file, in the
// simulated player: a settings write that a full disk cut short while it
// answered success, the dialog's OK while a slow disk holds up a save, and a
// settings folder whose paths are as long as the profile functions take.
// Each crashed session is followed by a next start in the same folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "gen_vorlap/resource.h"
#include "worker_checks.h"

namespace {

const char kPoint[] = "Plugins\\vorlap.point";

bool IsPointOf(const PlayerRun& run, int seek) {
    const std::vector<int> points = PointsSeen(run);
    return std::find(points.begin() + 1, points.end(), seek) != points.end();
}

PlayerSetup NextStart(const std::string& name, const std::vector<std::string>& lines = {}) {
    PlayerSetup setup;
    setup.name = "worker-" + name;
    setup.nextStart = true;
    setup.script = ScenarioPlaylist();
    setup.script.insert(setup.script.end(), lines.begin(), lines.end());
    setup.script.push_back("files watch");
    setup.script.push_back("quit-on U104 1");
    return setup;
}

// The place in the log of the first file call of that name from that
// thread (host or other) at or after from; events.size() when none.
size_t FileCallIndex(const PlayerRun& run, const std::string& name, const std::string& thread,
                     size_t from = 0) {
    return FirstWhere(run, from, [&](const PlayerEvent& e) {
        return e.event == "file-call" && e.Field("name") == name && e.Field("thread") == thread;
    });
}

// Another plug-in's section before Vorlap's, padded so that plugin.ini's
// first 4,096 bytes end where the case wants them to.
std::string PaddedBefore(size_t pad) {
    return "[gen_other]\r\nVolume=7\r\nPad=" + std::string(pad, 'p') + "\r\n";
}

struct CutCase {
    const char* name;
    size_t pad;
    std::vector<std::string> lines;
};

// The player's thread's first four file calls are init's note of the
// restore in the point file; the settings write's calls come after them.

// The write answers success with plugin.ini cut at 4,096 bytes: before
// Vorlap's section, or inside it. The point file is the only whole copy
// then, and it stays for the next start, which goes to the session's point
// without a refusal.
TEST(CrashChecks, AWriteCutShortKeepsThePointFile) {
    std::vector<std::string> ok = ConfirmLines(2500, {IDC_FADE_IN});
    ok.insert(ok.end(), {"file-cut 5 4096 host", "after-config crash", "quit 8000"});
    const std::vector<CutCase> cases = {
        {"quit-before-the-section", 4500, {"file-cut 5 4096 host", "quit-on U104 2"}},
        {"quit-inside-the-section", 3950, {"file-cut 5 4096 host", "quit-on U104 2"}},
        {"ok-before-the-section", 4500, ok},
    };
    std::vector<PlayerSetup> setups;
    for (const CutCase& c : cases) {
        std::vector<std::string> lines = {"files watch"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        setups.push_back(WorkerSetup(std::string("cut-") + c.name, {}, lines));
        setups.back().ini = PaddedBefore(c.pad) + setups.back().ini;
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    // Looked at before the next starts, whose quit removes it.
    std::vector<bool> pointKept;
    for (const PlayerRun& run : runs) {
        pointKept.push_back(RunFileThere(run, kPoint));
    }
    std::vector<PlayerSetup> nexts;
    for (const CutCase& c : cases) {
        nexts.push_back(NextStart(std::string("cut-") + c.name));
    }
    const std::vector<PlayerRun> next = RunPlayers(nexts);
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(cases[n].name);
        const PlayerRun& run = runs[n];
        const PlayerEvent* cut = run.First("file-cut");
        ASSERT_NE(cut, nullptr) << Story(run);
        EXPECT_EQ(cut->Field("name"), "WritePrivateProfileSectionA") << Story(run);
        EXPECT_EQ(run.ini.size(), 4096u) << "expected plugin.ini cut at 4,096 bytes";
        const size_t vorlap = run.ini.find("[Vorlap]");
        EXPECT_TRUE(cases[n].pad > 4096 ? vorlap == std::string::npos : vorlap < 4096)
            << "expected the cut where the case puts it\n"
            << run.ini;
        EXPECT_EQ(FileCallIndex(run, "DeleteFileA", "host"), run.events.size())
            << "expected the point file kept after a write that did not read back" << Story(run);
        ASSERT_TRUE(pointKept[n]) << Story(run);

        const PlayerRun& again = next[n];
        ASSERT_EQ(again.exitCode, 0) << Story(again);
        EXPECT_EQ(RefusalBoxes(again), 0) << Story(again);
        EXPECT_TRUE(IsPointOf(run, RestoredSeek(again)))
            << "expected a point of the session, got " << RestoredSeek(again) << Story(again);
    }
}

// Quit's write reads back, but plugin.ini cannot be opened for its flush or
// the flush fails: its data is not known to be on the disk, so the point
// file stays for the next start.
TEST(CrashChecks, AFlushThatFailsKeepsThePointFile) {
    const struct {
        int call;
        const char* name;
    } cases[] = {{6, "CreateFileA"}, {7, "FlushFileBuffers"}};
    std::vector<PlayerSetup> setups;
    for (const auto& c : cases) {
        setups.push_back(WorkerSetup(
            std::string("flush-fail-") + c.name, {},
            {"files watch", "file-fail " + std::to_string(c.call) + " host", "quit-on U104 2"}));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    // Looked at before the next starts, whose quit removes it.
    std::vector<bool> pointKept;
    for (const PlayerRun& run : runs) {
        pointKept.push_back(RunFileThere(run, kPoint));
    }
    std::vector<PlayerSetup> nexts;
    for (const auto& c : cases) {
        nexts.push_back(NextStart(std::string("flush-fail-") + c.name));
    }
    const std::vector<PlayerRun> next = RunPlayers(nexts);
    for (size_t n = 0; n < runs.size(); ++n) {
        SCOPED_TRACE(cases[n].name);
        const PlayerRun& run = runs[n];
        ASSERT_EQ(run.exitCode, 0) << Story(run);
        const PlayerEvent* failed = run.First("file-failed");
        ASSERT_NE(failed, nullptr) << Story(run);
        EXPECT_EQ(failed->Field("name"), cases[n].name) << Story(run);
        EXPECT_NE(IniValue(run.ini, "Seek of File"), "<none>") << run.ini;
        EXPECT_TRUE(pointKept[n]) << "expected the point file kept" << Story(run);
        EXPECT_EQ(next[n].exitCode, 0) << Story(next[n]);
        EXPECT_TRUE(IsPointOf(run, RestoredSeek(next[n])))
            << "expected a point of the session, got " << RestoredSeek(next[n]) << Story(next[n]);
    }
}

// The dialog's OK chooses save-on-exit while the worker's save waits 3 s for
// its flush. OK's write of the settings comes only once that save's copy is
// in place, and removes it: a crash right after OK leaves the section alone,
// and the next start finds save-on-exit.
TEST(CrashChecks, OkWaitsForASaveUnderWay) {
    const std::string name = "ok-during-slow-flush";
    // The worker's third save, two cycles after the dialog opened: its copy
    // made (9), written (10), then the flush (11).
    std::vector<std::string> lines = {"files watch",
                                      "file-slow 11 3000 other",
                                      "at 500 config",
                                      "at 700 dialog " + Click(IDC_SAVE_ON_EXIT),
                                      "during-slow dialog " + Click(IDC_OK),
                                      "after-config crash",
                                      "quit 15000"};
    const PlayerRun run = RunPlayers({WorkerSetup(name, {}, lines)})[0];
    ASSERT_EQ(run.exitCode, 99) << "expected the crash after OK" << Story(run);
    EXPECT_EQ(run.First("dialog-missing"), nullptr)
        << "expected the dialog open when the slow flush began" << Story(run);
    const size_t slow = IndexOf(run, "file-slow");
    ASSERT_LT(slow, run.events.size()) << Story(run);
    EXPECT_EQ(run.events[slow].Field("name"), "FlushFileBuffers") << Story(run);
    const size_t ok = FirstWhere(run, 0, [](const PlayerEvent& e) {
        return e.event == "dialog" && e.Field("action") == Click(IDC_OK);
    });
    const size_t slowEnd = IndexOf(run, "file-slow-end");
    const size_t move = FileCallIndex(run, "MoveFileExA", "other", slow);
    const size_t write = FileCallIndex(run, "WritePrivateProfileSectionA", "host");
    ASSERT_LT(write, run.events.size()) << "expected OK's write" << Story(run);
    EXPECT_TRUE(slow < ok && ok < slowEnd)
        << "expected OK clicked during the slow flush, got the flush at " << slow << ", OK at "
        << ok << ", the flush's end at " << slowEnd << Story(run);
    EXPECT_LT(move, write) << "expected the slow save's copy in place before OK's write"
                           << Story(run);
    EXPECT_FALSE(RunFileThere(run, kPoint)) << "expected OK's write to take the point file";
    EXPECT_EQ(IniValue(run.ini, "Mode"), "1") << run.ini;

    const PlayerRun again = RunPlayer(NextStart(name));
    ASSERT_EQ(again.exitCode, 0) << Story(again);
    EXPECT_EQ(RefusalBoxes(again), 0) << Story(again);
    EXPECT_EQ(IniValue(again.ini, "Mode"), "1") << "expected the next start to keep save-on-exit\n"
                                                << again.ini;
}

// A path's length as the wide functions count it, without the long form's
// prefix that WidePath gives a long one.
size_t WideLength(const std::string& path) {
    const std::wstring wide = WidePath(path);
    return wide.rfind(L"\\\\?\\", 0) == 0 ? wide.size() - 4 : wide.size();
}

// A folder name of letters whose Plugins\plugin.ini path, after the run's
// own folder, is length characters as the wide functions count them; in
// parts short enough for any file system.
std::string FolderForIniPath(const std::string& runFolder, size_t length) {
    const size_t used = WideLength(runFolder) + 1 + std::string("\\Plugins\\plugin.ini").size();
    if (used + 1 > length) {
        return std::string();
    }
    size_t left = length - used;
    std::string folder;
    while (left > 0) {
        if (!folder.empty()) {
            folder += "\\";
            --left;
        }
        const size_t part = std::min<size_t>(left, 100);
        folder += std::string(part, 'f');
        left -= part;
    }
    return folder;
}

// The folders from the outermost, for PlayerSetup::folders.
std::vector<std::string> FoldersOf(const std::string& path) {
    std::vector<std::string> folders;
    for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1)) {
        folders.push_back(path.substr(0, at));
    }
    folders.push_back(path);
    return folders;
}

struct LongCase {
    size_t iniPathLength;
    bool taken;       // the settings folder holds the settings, else beside the player
    const char* move; // the call that puts a save's copy in place
};

// With plugin.ini's path at 257 characters the copy's path (six longer)
// passes MAX_PATH: the saves reach it through the wide functions, and a
// crash after the second save's move leaves that point for the next start.
// At 260 characters the profile functions take the path no more: the
// settings folder is not taken, and everything stays beside the player.
TEST(CrashChecks, LongSettingsPathsKeepTheSaves) {
    const std::vector<LongCase> cases = {{257, true, "MoveFileExW"}, {260, false, "MoveFileExA"}};
    std::vector<PlayerSetup> setups;
    std::vector<std::string> folders;
    for (const LongCase& c : cases) {
        const std::string name = "long-" + std::to_string(c.iniPathLength);
        const std::string folder = FolderForIniPath(RunFolder("worker-" + name), c.iniPathLength);
        ASSERT_FALSE(folder.empty()) << "the build folder is too long for this test";
        folders.push_back(folder);
        PlayerSetup setup = WorkerSetup(
            name, {},
            {"settings-folder in " + folder, "files watch", "crash-at 8 after other", "quit 8000"});
        setup.folders = FoldersOf(folder + "\\Plugins");
        setup.files = {{folder + "\\Plugins\\plugin.ini", setup.ini}};
        setups.push_back(setup);
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t n = 0; n < cases.size(); ++n) {
        const LongCase& c = cases[n];
        SCOPED_TRACE(c.iniPathLength);
        const PlayerRun& run = runs[n];
        const std::string settingsPoint = folders[n] + "\\Plugins\\vorlap.point";
        EXPECT_EQ(WideLength(run.folder + "\\" + folders[n] + "\\Plugins\\plugin.ini"),
                  c.iniPathLength);
        ASSERT_EQ(run.exitCode, 99) << Story(run);
        const PlayerEvent* crash = run.First("crash");
        ASSERT_NE(crash, nullptr) << Story(run);
        EXPECT_EQ(crash->Field("name"), c.move) << Story(run);
        EXPECT_EQ(RunFileThere(run, settingsPoint), c.taken) << Story(run);
        EXPECT_EQ(RunFileThere(run, kPoint), !c.taken) << Story(run);

        const PlayerRun again = RunPlayer(NextStart("long-" + std::to_string(c.iniPathLength),
                                                    {"settings-folder in " + folders[n]}));
        ASSERT_EQ(again.exitCode, 0) << Story(again);
        EXPECT_EQ(RefusalBoxes(again), 0) << Story(again);
        const std::vector<int> points = PointsSeen(run);
        ASSERT_GT(points.size(), 2u) << Story(run);
        EXPECT_EQ(RestoredSeek(again), points[2])
            << "expected the second save's point" << Story(again);
        // Quit's write went where the settings live, and took the point file.
        const size_t write = FileCallIndex(again, "WritePrivateProfileSectionA", "host");
        ASSERT_LT(write, again.events.size()) << Story(again);
        const std::string used =
            c.taken ? folders[n] + "\\Plugins\\plugin.ini" : std::string("Plugins\\plugin.ini");
        EXPECT_EQ(again.events[write].Field("path"), AnsiPath(again.folder + "\\" + used));
        EXPECT_FALSE(RunFileThere(again, settingsPoint));
        EXPECT_FALSE(RunFileThere(again, kPoint));
    }
}

} // namespace
