// What a crash costs the listener, with the shipped DLL in the simulated
// player, ended at chosen moments: a crash in the startup fade (the next
// start puts the listener's volume back), crashes right after the restore
// (the third start in a row does not restore), a point file another program
// holds open or made read-only (quit's section still wins), two players on
// one settings folder, and a crash's point file beside the player when the
// section moves into the settings folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <thread>

#include "gen_vorlap/resource.h"
#include "worker_checks.h"

namespace {

const char kPoint[] = "Plugins\\vorlap.point";
const char kLoopBox[] =
    "Vorlap did not restore your last place: the player closed twice right after restoring it.";

// The setup of a later start in the folder of the run named name.
PlayerSetup Again(const std::string& name, const std::vector<std::string>& lines) {
    PlayerSetup setup;
    setup.name = name;
    setup.nextStart = true;
    setup.script = ThreeEntries();
    setup.script.insert(setup.script.end(), lines.begin(), lines.end());
    return setup;
}

std::vector<std::string> Lines(std::vector<std::string> lines, const std::string& more) {
    lines.push_back(more);
    return lines;
}

// The texts of the point files the player's log shows written, in order.
std::vector<std::string> PointWrites(const PlayerRun& run) {
    std::vector<std::string> texts;
    for (const PlayerEvent& call : run.All("file-call")) {
        if (call.Field("name") == "WriteFile" &&
            call.Field("path").find("vorlap.point") != std::string::npos) {
            texts.push_back(call.Field("text"));
        }
    }
    return texts;
}

// The fade's 101 steps set 0 %, 1 %, ... 100 % of the startup volume. A crash
// right after any of them leaves the speakers there; on Vista and later
// Windows keeps that as the player's volume for its next start, which the
// next start's "volume" line stands for (Wine keeps no volume across runs).
// The next start takes the listener's volume back before anything else, and
// its own fade ends there; one without a fade sets it at once.
TEST(CrashMarks, ACrashInTheFadeCostsTheListenerNoVolume) {
    ASSERT_TRUE(HasSpeakers()) << "expected the null sound card's speakers line";
    // The worker's volume writes (from 1) the crash comes right after.
    const std::vector<int> steps = {1, 2, 51, 100, 101};
    std::vector<PlayerSetup> crashes;
    for (int step : steps) {
        crashes.push_back(WorkerSetup(
            "marks-fade-" + std::to_string(step), {{"FadeIn", "1"}, {"Fade time", "2"}},
            {"files watch", "kill-at-volume " + std::to_string(step), "quit-on U104 1"}));
    }
    const std::vector<PlayerRun> crashed = RunPlayers(crashes);
    std::vector<PlayerSetup> nexts;
    for (size_t n = 0; n < steps.size(); ++n) {
        const PlayerEvent* crash = crashed[n].First("crash");
        const long left = crash ? crash->Number("value") : -1;
        nexts.push_back(Again(crashes[n].name, {"volume " + std::to_string(left), "mixer watch",
                                                "files watch", "quit-on U104 1"}));
    }
    const std::vector<PlayerRun> next = RunPlayers(nexts);
    for (size_t n = 0; n < steps.size(); ++n) {
        SCOPED_TRACE("crash after fade step " + std::to_string(steps[n]));
        const PlayerRun& run = crashed[n];
        ASSERT_EQ(run.exitCode, 99) << Story(run);
        const long left = run.First("crash")->Number("value");
        EXPECT_EQ(RampLevel(left), steps[n] - 1) << "expected the crash at that step" << Story(run);
        // Before the speakers went silent, the point file said so.
        const std::vector<std::string> writes = PointWrites(run);
        ASSERT_FALSE(writes.empty()) << Story(run);
        EXPECT_EQ(IniValue(writes.front(), "Fade Volume"), std::to_string(kStartupVolume))
            << writes.front();
        const PlayerRun& again = next[n];
        ASSERT_EQ(again.exitCode, 0) << Story(again);
        const std::vector<VolumeSet> sets = VolumeSets(again);
        ASSERT_FALSE(sets.empty()) << Story(again);
        // The fade about to silence the speakers needs no put-back first.
        EXPECT_TRUE(sets.front().fromHost) << Story(again);
        EXPECT_EQ(sets.front().value, 0) << Story(again);
        EXPECT_EQ(sets.back().value, kStartupVolume)
            << "expected the fade to end at the listener's volume, got " << sets.back().value
            << Story(again);
        EXPECT_GT(sets.size(), 100u) << "expected the whole fade" << Story(again);
        EXPECT_EQ(again.volumes.back().volume, kStartupVolume) << Story(again);
    }
}

// The point file's text with one value changed and its check line sealed
// anew (CRC-32, as the DLL seals it), as a session with that option would
// have saved it.
std::string Resealed(const std::string& text, const std::string& from, const std::string& to) {
    std::string body = text.substr(0, text.find("Check="));
    body.replace(body.find(from), from.size(), to);
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : body) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    char check[16];
    snprintf(check, sizeof(check), "%08X", ~crc);
    return body + "Check=" + check + "\r\n";
}

// A crash in the fade, and a next start that does not fade: the listener's
// volume is set back at once, before the player hears anything of init.
TEST(CrashMarks, WithoutAFadeTheListenersVolumeIsSetBackAtOnce) {
    ASSERT_TRUE(HasSpeakers()) << "expected the null sound card's speakers line";
    const PlayerSetup setup =
        WorkerSetup("marks-fade-then-none", {{"FadeIn", "1"}, {"Fade time", "2"}},
                    {"kill-at-volume 51", "quit-on U104 1"});
    const PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 99) << Story(run);
    const long left = run.First("crash")->Number("value");
    const std::string point = RunFile(run, kPoint);
    ASSERT_NE(point.find("FadeIn=1"), std::string::npos) << point;
    FILE* file = _wfopen(WidePath(run.folder + "\\" + kPoint).c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    const std::string without = Resealed(point, "FadeIn=1", "FadeIn=0");
    fwrite(without.data(), 1, without.size(), file);
    fclose(file);
    const PlayerRun again = RunPlayer(
        Again(setup.name, {"volume " + std::to_string(left), "mixer watch", "quit-on U104 1"}));
    ASSERT_EQ(again.exitCode, 0) << Story(again);
    EXPECT_EQ(RestoredSeek(again), FileMark(point).seek) << "expected the resealed file taken";
    const std::vector<VolumeSet> sets = VolumeSets(again);
    ASSERT_EQ(sets.size(), 1u) << "expected one volume set" << Story(again);
    EXPECT_TRUE(sets[0].fromHost) << Story(again);
    EXPECT_EQ(sets[0].value, kStartupVolume) << Story(again);
    // Only the settings-folder query comes before the settings are read.
    const size_t restoreBegins = FirstWhere(again, 0, [](const PlayerEvent& e) {
        return e.event == "msg" && e.Field("call") != "U335";
    });
    EXPECT_LT(sets[0].eventIndex, restoreBegins)
        << "expected it before the restore" << Story(again);
    EXPECT_EQ(again.volumes.back().volume, kStartupVolume) << Story(again);
}

// A fade that ran to its end leaves no mark, and a start without a fade
// writes none.
TEST(CrashMarks, TheFadeMarkLastsAsLongAsTheFade) {
    const std::vector<PlayerRun> runs = RunPlayers(
        {WorkerSetup("marks-fade-whole", {{"FadeIn", "1"}, {"Fade time", "1"}},
                     {"files watch", "quit-on U104 2"}),
         WorkerSetup("marks-fade-none", {{"FadeIn", "0"}}, {"files watch", "quit-on U104 2"})});
    for (const PlayerRun& run : runs) {
        ASSERT_EQ(run.exitCode, 0) << Story(run);
    }
    const std::vector<std::string> faded = PointWrites(runs[0]);
    ASSERT_GE(faded.size(), 2u) << Story(runs[0]);
    EXPECT_NE(IniValue(faded.front(), "Fade Volume"), "<none>") << faded.front();
    EXPECT_EQ(IniValue(faded.back(), "Fade Volume"), "<none>") << faded.back();
    EXPECT_EQ(IniValue(runs[0].ini, "Fade Volume"), "<none>") << runs[0].ini;
    for (const std::string& text : PointWrites(runs[1])) {
        EXPECT_EQ(IniValue(text, "Fade Volume"), "<none>") << text;
    }
}

struct LoopStart {
    const char* name;
    std::string end; // the script line that ends the start
    bool restores;   // the start jumps to the remembered point
};

// Starts in a row, each killed 1 s after init or quit cleanly: two that
// crashed right after restoring make the third leave the point and say why
// once; a clean start clears the count, and one crash alone still restores.
TEST(CrashMarks, TheThirdStartAfterTwoCrashesDoesNotRestore) {
    const std::vector<LoopStart> starts = {
        {"first, killed", "at 1000 crash", true},
        {"second, killed", "at 1000 crash", true},
        {"third, after two crashes", "quit 1500", false},
        {"fourth, after a clean one, killed", "at 1000 crash", true},
        {"fifth, after one crash", "quit 1500", true},
    };
    const std::string name = "marks-loop";
    int kept = StoredMark().seek;
    for (size_t n = 0; n < starts.size(); ++n) {
        const LoopStart& s = starts[n];
        SCOPED_TRACE(s.name);
        PlayerSetup setup = n == 0 ? WorkerSetup(name, {}, {"files watch", s.end})
                                   : Again("worker-" + name, {"files watch", s.end});
        const PlayerRun run = RunPlayer(setup);
        ASSERT_EQ(run.exitCode, s.end == "at 1000 crash" ? 99 : 0) << Story(run);
        EXPECT_EQ(RefusalBoxes(run), 0) << Story(run);
        int loopBoxes = 0;
        for (const BoxSeen& box : run.boxes) {
            if (box.text == kLoopBox) {
                ++loopBoxes;
                EXPECT_EQ(box.caption, "Vorlap");
                EXPECT_EQ(box.type, (unsigned)(MB_ICONINFORMATION | MB_OK));
                EXPECT_TRUE(box.ownedByPlayer);
                EXPECT_TRUE(box.fromHostThread);
            }
        }
        EXPECT_EQ(loopBoxes, s.restores ? 0 : 1) << Story(run);
        if (s.restores) {
            EXPECT_EQ(RestoredSeek(run), kept) << "expected the point kept" << Story(run);
        } else {
            EXPECT_EQ(RestoredSeek(run), -1) << Story(run);
            // The player as it was found: stopped on its first entry.
            EXPECT_EQ(JoinTrace(MessageTrace(run, 0, run.TimeOf("init-return"))).find("U121"),
                      std::string::npos)
                << Story(run);
            EXPECT_EQ(FileMark(run.ini).seek, kept) << "expected quit to keep the point" << run.ini;
            EXPECT_EQ(IniValue(run.ini, "Restore Crashes"), "<none>") << run.ini;
        }
        // What the next start restores: the newest point saved, in the
        // point file a kill left or in quit's section.
        kept = FileMark(run.exitCode == 99 ? RunFile(run, kPoint) : run.ini).seek;
    }
}

// Another program (a backup or sync tool) holds the point file open without
// delete sharing, or makes it read-only, after the first saves: every later
// save fails, quit cannot remove it, and the next start still goes to quit's
// point, with the option OK chose.
TEST(CrashMarks, APointFileQuitCannotRemoveNeverBeatsQuitsSection) {
    const char* const faults[] = {"hold-file", "read-only"};
    std::vector<PlayerSetup> setups;
    for (const char* fault : faults) {
        std::vector<std::string> lines = {"files watch",
                                          std::string("at 2500 ") + fault + " " + kPoint};
        const std::vector<std::string> ok = ConfirmLines(3000, {IDC_FADE_IN});
        lines.insert(lines.end(), ok.begin(), ok.end());
        lines.push_back("quit 6500");
        setups.push_back(WorkerSetup(std::string("marks-") + fault, {}, lines));
    }
    // Each start's files are read before the next start in that folder.
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    std::vector<std::string> held;
    for (const PlayerRun& run : runs) {
        held.push_back(RunFileThere(run, kPoint) ? RunFile(run, kPoint) : "<none>");
    }
    std::vector<PlayerSetup> nexts;
    for (const PlayerSetup& setup : setups) {
        nexts.push_back(Again(setup.name, {"files watch", "quit-on U104 2"}));
    }
    const std::vector<PlayerRun> next = RunPlayers(nexts);
    std::vector<bool> leftAfterNext;
    for (const PlayerRun& run : next) {
        leftAfterNext.push_back(RunFileThere(run, kPoint));
    }
    std::vector<PlayerSetup> thirds;
    for (const PlayerSetup& setup : setups) {
        thirds.push_back(Again(setup.name, {"files watch", "quit 500"}));
    }
    const std::vector<PlayerRun> third = RunPlayers(thirds);
    for (size_t n = 0; n < setups.size(); ++n) {
        SCOPED_TRACE(faults[n]);
        const PlayerRun& run = runs[n];
        ASSERT_EQ(run.exitCode, 0) << Story(run);
        const PlayerEvent* fault = run.First(faults[n]);
        ASSERT_NE(fault, nullptr) << Story(run);
        EXPECT_EQ(fault->Field("result"), "1") << Story(run);
        ASSERT_NE(held[n], "<none>") << "expected the file quit could not remove" << Story(run);
        const int quitsSeek = FileMark(run.ini).seek;
        ASSERT_NE(FileMark(held[n]).seek, quitsSeek) << "expected quit's point newer\n" << held[n];
        EXPECT_EQ(IniValue(run.ini, "FadeIn"), "1") << run.ini;

        const PlayerRun& again = next[n];
        ASSERT_EQ(again.exitCode, 0) << Story(again);
        EXPECT_EQ(RestoredSeek(again), quitsSeek)
            << "expected quit's point, not the file's " << FileMark(held[n]).seek << Story(again);
        EXPECT_EQ(IniValue(again.ini, "FadeIn"), "1") << "expected OK's choice kept" << again.ini;
        // Let go by the program, the held file is replaced and goes at the
        // next clean quit; a read-only one stays, and costs no more than the
        // saves while it is there.
        EXPECT_EQ(leftAfterNext[n], n == 1) << Story(again);
        const PlayerRun& last = third[n];
        ASSERT_EQ(last.exitCode, 0) << Story(last);
        EXPECT_EQ(RestoredSeek(last), FileMark(again.ini).seek) << Story(last);
    }
}

// Quit wrote the section after a refusal ("Enable Plugin" 0) and crashed
// before it removed the point file: the next start keeps Vorlap off.
TEST(CrashMarks, ACrashBeforeQuitsRemovalKeepsQuitsSection) {
    // The player's thread: init's note of the restore (four calls), the
    // refusal's save, which fails at its copy, then quit's section write and
    // the removal.
    PlayerSetup setup = WorkerSetup("marks-refused", {{"Last Song Name", "3. Gamma - Three"}},
                                    {"files watch", "file-fail 2 host CreateFileA",
                                     "crash-at 1 before host DeleteFileA", "quit 500"});
    const PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 99) << Story(run);
    const PlayerEvent* crash = run.First("crash");
    ASSERT_NE(crash, nullptr) << Story(run);
    EXPECT_EQ(crash->Field("name"), "DeleteFileA") << Story(run);
    EXPECT_EQ(RefusalBoxes(run), 1) << Story(run);
    EXPECT_EQ(IniValue(run.ini, "Enable Plugin"), "0") << run.ini;
    ASSERT_EQ(IniValue(RunFile(run, kPoint), "Enable Plugin"), "1") << "expected init's note";
    const PlayerRun again = RunPlayer(Again(setup.name, {"quit 500"}));
    ASSERT_EQ(again.exitCode, 0) << Story(again);
    EXPECT_EQ(RefusalBoxes(again), 0) << Story(again);
    EXPECT_EQ(JoinTrace(MessageTrace(again)), "U335") << "expected Vorlap off" << Story(again);
}

std::string FolderOf(const std::string& name) {
    const std::string bin = BinFolder();
    return bin.substr(0, bin.rfind('\\')) + "\\scenarios\\" + name +
           (HasSpeakers() ? "-speakers" : "");
}

bool FileThere(const std::string& path) {
    return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Two players on one settings folder: the first plays on entry 2 and saves
// its point file; the second, whose playlist has no entry 2, starts while
// the first runs. The live point file is not a crash's leftover: the second
// restores the section's point, without a refusal, and neither writes nor
// removes the first one's file. The last quit's section wins.
TEST(CrashMarks, TwoPlayersOnOneSettingsFolder) {
    const std::string shared = "Shared\\Plugins\\";
    PlayerSetup first = WorkerSetup(
        "marks-two-first", {},
        {"settings-folder in Shared", "files watch", "at 300 select 2", "quit-when Release"});
    first.folders = {"Shared", "Shared\\Plugins"};
    first.files = {{shared + "plugin.ini", first.ini}};
    const std::string firstFolder = FolderOf(first.name);
    const std::string point = firstFolder + "\\" + shared + "vorlap.point";
    PlayerRun firstRun;
    std::thread running([&] { firstRun = RunPlayer(first); });
    // The first player's point file on entry 2.
    for (int tries = 0; tries < 3000; ++tries) {
        PlayerRun first;
        first.folder = firstFolder;
        if (RunFile(first, shared + "vorlap.point").find("Playlist Position=2") !=
            std::string::npos) {
            break;
        }
        Sleep(10);
    }
    PlayerSetup second;
    second.name = "marks-two-second";
    second.ini = "";
    second.writeIni = false;
    second.script = {"entry Alpha - One", "entry Beta - Two",
                     "settings-folder in ..\\" + firstFolder.substr(firstFolder.rfind('\\') + 1) +
                         "\\Shared",
                     "files watch", "quit 2500"};
    const PlayerRun secondRun = RunPlayer(second);
    const bool leftAlone = FileThere(point);
    PlayerRun look;
    look.folder = firstFolder;
    const std::string during = RunFile(look, shared + "vorlap.point");
    // The first player quits once this file is there.
    FILE* release = _wfopen(WidePath(firstFolder + "\\Release").c_str(), L"wb");
    if (release) {
        fclose(release);
    }
    running.join();

    ASSERT_EQ(secondRun.exitCode, 0) << Story(secondRun);
    EXPECT_EQ(RefusalBoxes(secondRun), 0) << Story(secondRun);
    EXPECT_EQ(RestoredSeek(secondRun), StoredMark().seek) << Story(secondRun);
    for (const PlayerEvent& call : secondRun.All("file-call")) {
        EXPECT_EQ(call.Field("path").find("vorlap.point"), std::string::npos)
            << "expected the second player to leave the first one's point file alone"
            << Story(secondRun);
    }
    EXPECT_TRUE(leftAlone) << "expected the first player's point file after the second's quit";
    EXPECT_EQ(IniValue(during, "Playlist Position"), "2") << during;

    ASSERT_EQ(firstRun.exitCode, 0) << Story(firstRun);
    EXPECT_FALSE(FileThere(point)) << "expected the first player's quit to take its own file";
    const std::string section = RunFile(look, shared + "plugin.ini");
    EXPECT_EQ(IniValue(section, "Playlist Position"), "2") << "expected the last quit's" << section;
}

// A session without a settings folder crashed and left its point file
// beside the player; the next start names a settings folder, moves the
// section there, takes that newer point and removes the file beside the
// player once the settings folder's file holds it.
TEST(CrashMarks, APointFileLeftBesideThePlayerIsTakenWhenTheSectionMoves) {
    PlayerSetup setup = WorkerSetup("marks-stray", {}, {"files watch", "crash-at 4 after other"});
    setup.folders = {"Settings", "Settings\\Plugins"};
    const PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 99) << Story(run);
    ASSERT_TRUE(RunFileThere(run, kPoint)) << Story(run);
    const int crashPoint = FileMark(RunFile(run, kPoint)).seek;
    ASSERT_NE(crashPoint, StoredMark().seek) << Story(run);
    const PlayerRun again =
        RunPlayer(Again(setup.name, {"settings-folder in Settings", "quit-on U104 1"}));
    ASSERT_EQ(again.exitCode, 0) << Story(again);
    EXPECT_EQ(RefusalBoxes(again), 0) << Story(again);
    EXPECT_EQ(RestoredSeek(again), crashPoint)
        << "expected the crash's point, not the section's " << StoredMark().seek << Story(again);
    EXPECT_FALSE(RunFileThere(again, kPoint)) << "expected the file beside the player gone";
    EXPECT_NE(IniValue(RunFile(again, "Settings\\Plugins\\plugin.ini"), "Seek of File"), "<none>");
}

} // namespace
