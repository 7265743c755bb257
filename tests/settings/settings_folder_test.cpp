// Where the shipped DLL keeps its settings, in the simulated player: the
// player's answer to the settings-folder query picks the file, a bad answer
// leaves it beside the player, and the section moves to the settings folder
// once. The player logs the DLL's profile calls, so every read and write
// shows which file it went to.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "harness/player_run.h"
#include "harness/run_reading.h"
#include "player/text_file.h"

namespace {

const char kBesideIni[] = "Plugins\\plugin.ini";

// Both files hold a disabled section, so the plug-in reads and writes its
// keys and sends nothing after the query; each has its own fade time.
const char kBesideText[] = "[Winamp]\r\nskin=Base\r\n"
                           "[Vorlap]\r\nEnable Plugin=0\r\nFade time=7\r\n"
                           "[gen_other]\r\nkey=beside\r\n";
const char kSettingsText[] = "[Vorlap]\r\nEnable Plugin=0\r\nFade time=9\r\n"
                             "[gen_other]\r\nkey=settings\r\n";

struct PlaceCase {
    std::string name;
    std::vector<std::string> folders; // made in the player's folder
    std::string answer;               // the player's settings-folder command
    std::string settingsIni;          // relative path of the settings folder's file, or ""
    bool settingsFolderUsed;          // else the file beside the player
};

std::ostream& operator<<(std::ostream& out, const PlaceCase& c) {
    return out << c.name;
}

std::vector<PlaceCase> PlaceCases() {
    const std::vector<std::string> appData = {"App Data", "App Data\\Winamp",
                                              "App Data\\Winamp\\Plugins"};
    const std::string appDataIni = "App Data\\Winamp\\Plugins\\plugin.ini";
    return {
        {"NoAnswer", appData, "settings-folder none", appDataIni, false},
        {"Folder", appData, "settings-folder in App Data\\Winamp", appDataIni, true},
        {"FolderWithTrailingBackslash", appData, "settings-folder in App Data\\Winamp\\",
         appDataIni, true},
        // The harness names files in UTF-8; the player's script and the
        // plug-in's ANSI calls carry the letter in the Windows code page.
        {"FolderWithAccentedName",
         {"Caf\xC3\xA9", "Caf\xC3\xA9\\Winamp", "Caf\xC3\xA9\\Winamp\\Plugins"},
         "settings-folder in Caf\\xE9\\Winamp",
         "Caf\xC3\xA9\\Winamp\\Plugins\\plugin.ini",
         true},
        // The player's own folder: the same file as beside the player.
        {"ThePlayersFolder", {}, "settings-folder in", "", false},
        {"MissingFolder", appData, "settings-folder missing", appDataIni, false},
        {"BadPointer", appData, "settings-folder bad-pointer", appDataIni, false},
        {"UnterminatedText", appData, "settings-folder unterminated", appDataIni, false},
        {"TextRunningIntoNoAccess", appData, "settings-folder unterminated-at-edge", appDataIni,
         false},
    };
}

std::vector<PlayerEvent> ProfileCalls(const PlayerRun& run) {
    return run.All("profile-call");
}

std::string FileOf(const PlayerRun& run, const std::string& relative) {
    return ReadWholeFile(WidePath(run.folder + "\\" + relative));
}

class SettingsPlace : public testing::TestWithParam<PlaceCase> {};

TEST_P(SettingsPlace, ReadsAndWritesGoToOneFile) {
    const PlaceCase& c = GetParam();
    PlayerSetup setup;
    setup.name = "settings-place-" + c.name;
    setup.ini = kBesideText;
    setup.folders = c.folders;
    if (!c.settingsIni.empty()) {
        setup.files = {{c.settingsIni, kSettingsText}};
    }
    setup.script = {"entry Some Artist - Some Song", "profile watch", c.answer, "quit 300"};
    PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 0) << run.LogText();
    ASSERT_NE(run.First("profile-watch"), nullptr) << run.LogText();
    ASSERT_EQ(run.First("profile-watch")->Field("installed"), "1") << run.LogText();

    EXPECT_EQ(JoinTrace(MessageTrace(run)), "U335") << run.LogText();
    const std::string used = c.settingsFolderUsed ? c.settingsIni : kBesideIni;
    const std::string untouched = c.settingsFolderUsed ? kBesideIni : c.settingsIni;
    const std::vector<PlayerEvent> calls = ProfileCalls(run);
    ASSERT_FALSE(calls.empty()) << run.LogText();
    int writes = 0;
    for (const PlayerEvent& call : calls) {
        EXPECT_EQ(call.Field("file"), AnsiPath(run.folder + "\\" + used))
            << call.Field("name") << " at " << call.time << " ms";
        writes += call.Field("name").rfind("Write", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(writes, 1) << "expected quit's one section write\n" << run.LogText();

    // The file in use was read (its own fade time comes back) and written;
    // the other one is as it was, byte for byte.
    const std::string text = FileOf(run, used);
    EXPECT_EQ(IniValue(text, "Fade time"), c.settingsFolderUsed ? "9" : "7") << text;
    EXPECT_EQ(IniValue(text, "Enable Plugin"), "0") << text;
    EXPECT_EQ(IniValue(text, "Seek of File"), "0") << "expected quit's write\n" << text;
    if (!untouched.empty()) {
        EXPECT_EQ(FileOf(run, untouched),
                  untouched == kBesideIni ? std::string(kBesideText) : std::string(kSettingsText));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SettingsPlace, testing::ValuesIn(PlaceCases()),
                         [](const testing::TestParamInfo<PlaceCase>& info) {
                             return info.param.name;
                         });

// The player naming its own folder gives the file beside the player: the
// run leaves it byte for byte as a run whose player names no folder.
TEST(SettingsSameFile, ThePlayersOwnFolderChangesNothing) {
    std::vector<PlayerRun> runs;
    for (const char* answer : {"settings-folder none", "settings-folder in"}) {
        PlayerSetup setup;
        setup.name = std::string("settings-place-same-") + (runs.empty() ? "none" : "own");
        setup.ini = std::string(kBesideText) + "[Extra]\r\nkey = spaced \r\n";
        setup.script = {"entry Some Artist - Some Song", answer, "quit 300"};
        runs.push_back(RunPlayer(setup));
        ASSERT_EQ(runs.back().exitCode, 0) << runs.back().LogText();
    }
    // Each quit writes an order mark of its own moment.
    const auto withoutMark = [](std::string text) {
        const size_t at = text.find("\r\nSave Mark=");
        return at == std::string::npos
                   ? text
                   : text.substr(0, at) + text.substr(text.find("\r\n", at + 2));
    };
    EXPECT_EQ(withoutMark(runs[0].ini), withoutMark(runs[1].ini));
    EXPECT_EQ(JoinTrace(MessageTrace(runs[1])), "U335") << runs[1].LogText();
}

// The section beside the player, as an older version of the plug-in left it:
// disabled, so the player sees only the query, and a quoted name that must
// reach the new file as it stands.
const char kOldSection[] = "[Vorlap]\r\n"
                           "Enable Plugin=0\r\n"
                           "Fade time=7\r\n"
                           "Seek of File=83000\r\n"
                           "Last Song Name=\"'Round Midnight'\"\r\n";
const char kOldFile[] = "[Winamp]\r\nskin=Base\r\n"
                        "[Vorlap]\r\n"
                        "Enable Plugin=0\r\n"
                        "Fade time=7\r\n"
                        "Seek of File=83000\r\n"
                        "Last Song Name=\"'Round Midnight'\"\r\n";

struct MoveCase {
    std::string name;
    bool pluginsFolder;   // the settings folder already has its Plugins folder
    bool settingsFile;    // ...and a plugin.ini in it
    std::string settings; // that file's text
    bool moved;
    std::string fadeTime; // what the run read and quit wrote back
};

std::ostream& operator<<(std::ostream& out, const MoveCase& c) {
    return out << c.name;
}

std::vector<MoveCase> MoveCases() {
    return {
        {"IntoAFolderWithoutPlugins", false, false, "", true, "7"},
        {"IntoAFileWithOtherSections", true, true, "[gen_other]\r\nkey=settings\r\n", true, "7"},
        {"IntoAnEmptySectionHeader", true, true, "[Vorlap]\r\n", true, "7"},
        // A second start: the settings folder's file has the section now, so
        // the old file, whatever it says since, is not copied again.
        {"NotAgainOnceTheSectionIsThere", true, true,
         "[Vorlap]\r\nEnable Plugin=0\r\nFade time=3\r\n", false, "3"},
    };
}

class SettingsMove : public testing::TestWithParam<MoveCase> {};

TEST_P(SettingsMove, CopiesTheOldSectionOnce) {
    const MoveCase& c = GetParam();
    const std::string settingsIni = "Roaming\\Winamp\\Plugins\\plugin.ini";
    PlayerSetup setup;
    setup.name = "settings-move-" + c.name;
    setup.ini = kOldFile;
    setup.folders = {"Roaming", "Roaming\\Winamp"};
    if (c.pluginsFolder) {
        setup.folders.push_back("Roaming\\Winamp\\Plugins");
    }
    if (c.settingsFile) {
        setup.files = {{settingsIni, c.settings}};
    }
    setup.script = {"entry Some Song", "profile watch", "settings-folder in Roaming\\Winamp",
                    "quit 300"};
    PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 0) << run.LogText();
    EXPECT_EQ(JoinTrace(MessageTrace(run)), "U335") << run.LogText();
    EXPECT_EQ(run.ini, kOldFile) << "expected the old file left as it was";

    // The copy comes before the first read of a key, and goes to the new file.
    const std::string oldPath = AnsiPath(run.folder + "\\" + kBesideIni);
    const std::string newPath = AnsiPath(run.folder + "\\" + settingsIni);
    std::vector<std::string> story;
    for (const PlayerEvent& call : ProfileCalls(run)) {
        std::string item = call.Field("name");
        if (item == "GetPrivateProfileStringA" && !story.empty() &&
            story.back().rfind("GetPrivateProfileStringA", 0) == 0) {
            continue; // one item for the whole run of key reads
        }
        item += call.Field("file") == oldPath   ? " old"
                : call.Field("file") == newPath ? " new"
                                                : " ?";
        story.push_back(item);
    }
    std::string expected = "GetPrivateProfileSectionA new";
    if (c.moved) {
        expected += " GetPrivateProfileSectionA old WritePrivateProfileSectionA new";
    }
    expected += " GetPrivateProfileStringA new GetPrivateProfileSectionA new"
                " WritePrivateProfileSectionA new";
    EXPECT_EQ(JoinTrace(story), expected) << run.LogText();

    const std::string text = ReadWholeFile(WidePath(run.folder + "\\" + settingsIni));
    EXPECT_EQ(IniValue(text, "Fade time"), c.fadeTime) << text;
    if (c.moved) {
        // Read back as moved, written back by quit the same way.
        EXPECT_EQ(IniValue(text, "Seek of File"), "83000") << text;
        EXPECT_EQ(IniValue(text, "Last Song Name"), "\"'Round Midnight'\"") << text;
    }
    if (c.settings.find("[gen_other]") != std::string::npos) {
        EXPECT_EQ(text.rfind("[gen_other]\r\nkey=settings\r\n", 0), 0u)
            << "expected the other section kept first\n"
            << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Sections, SettingsMove, testing::ValuesIn(MoveCases()),
                         [](const testing::TestParamInfo<MoveCase>& info) {
                             return info.param.name;
                         });

// A settings folder that cannot hold the section: its Plugins folder cannot
// be made (a file stands there), or the move's write fails (plugin.ini is a
// folder). The file beside the player, which holds the remembered point,
// stays the one: the point is restored, and quit saves there.
struct UnusableCase {
    std::string name;
    std::vector<std::string> folders;
    std::vector<std::pair<std::string, std::string>> files;
};

std::vector<UnusableCase> UnusableCases() {
    return {
        {"PluginsIsAFile", {"Roaming", "Roaming\\Winamp"}, {{"Roaming\\Winamp\\Plugins", "x"}}},
        {"PluginIniIsAFolder",
         {"Roaming", "Roaming\\Winamp", "Roaming\\Winamp\\Plugins",
          "Roaming\\Winamp\\Plugins\\plugin.ini"},
         {}},
    };
}

// The file the DLL's last profile write went to, or "" when it wrote none.
std::string LastWrittenFile(const PlayerRun& run) {
    std::string file;
    for (const PlayerEvent& call : run.All("profile-call")) {
        if (call.Field("name").rfind("Write", 0) == 0) {
            file = call.Field("file");
        }
    }
    return file;
}

TEST(SettingsUnusableFolder, KeepsTheFileBesideThePlayer) {
    const std::vector<UnusableCase> cases = UnusableCases();
    const char kRemembered[] = "[Vorlap]\r\nEnable Plugin=1\r\nFadeIn=0\r\nMode=1\r\n"
                               "Winamp Status=3\r\nPlaylist Position=0\r\nSeek of File=83000\r\n"
                               "Last Song Name=1. Some Artist - Some Song\r\n";
    for (const UnusableCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerSetup setup;
        setup.name = "settings-unusable-" + c.name;
        setup.ini = kRemembered;
        setup.folders = c.folders;
        setup.files = c.files;
        setup.script = {"entry Some Artist - Some Song", "profile watch",
                        "settings-folder in Roaming\\Winamp", "quit 300"};
        PlayerRun run = RunPlayer(setup);
        ASSERT_EQ(run.exitCode, 0) << run.LogText();
        // Paused at the point, then the worker's polls.
        const std::string restored = "U335 U125 U104 U250 U121:0 C40045 C40046 U125 U106:83000";
        const std::string trace = JoinTrace(MessageTrace(run));
        EXPECT_EQ(trace.substr(0, restored.size()), restored)
            << "expected the point beside the player restored\n"
            << run.LogText();
        for (const BoxSeen& box : run.boxes) {
            EXPECT_NE(box.text, "Playlist changed, plugin disabled.") << run.LogText();
        }
        const std::string beside = AnsiPath(run.folder + "\\" + kBesideIni);
        EXPECT_EQ(LastWrittenFile(run), beside) << "expected quit to save beside the player\n"
                                                << run.LogText();
        EXPECT_EQ(IniValue(run.ini, "Seek of File"), "83000") << run.ini;
        EXPECT_EQ(IniValue(run.ini, "Enable Plugin"), "1") << run.ini;
    }
}

// A first start (no section anywhere, no file beside the player) with a
// settings folder that cannot hold the file: the session is tracked, and
// quit's write lands beside the player with the point it tracked.
TEST(SettingsUnusableFolder, AFirstStartSavesBesideThePlayer) {
    for (const UnusableCase& c : UnusableCases()) {
        SCOPED_TRACE(c.name);
        PlayerSetup setup;
        setup.name = "settings-unusable-first-" + c.name;
        setup.writeIni = false;
        setup.folders = c.folders;
        setup.files = c.files;
        setup.script = {"entry Some Artist - Some Song",
                        "state 1",
                        "position 12000",
                        "profile watch",
                        "settings-folder in Roaming\\Winamp",
                        "quit-on U104 2"};
        PlayerRun run = RunPlayer(setup);
        ASSERT_EQ(run.exitCode, 0) << run.LogText();
        std::vector<std::string> fromInit;
        for (size_t i = IndexOf(run, "init-call"); i < IndexOf(run, "init-return"); ++i) {
            const PlayerEvent& event = run.events[i];
            if (event.event == "msg" && event.Field("from") == "host") {
                fromInit.push_back(event.Field("call"));
            }
        }
        EXPECT_EQ(JoinTrace(fromInit), "U335") << "expected nothing to restore\n" << run.LogText();
        const std::string beside = AnsiPath(run.folder + "\\" + kBesideIni);
        EXPECT_EQ(LastWrittenFile(run), beside) << "expected quit to save beside the player\n"
                                                << run.LogText();
        const std::string seek = IniValue(run.ini, "Seek of File");
        ASSERT_NE(seek, "<none>") << "expected the tracked point beside the player\n"
                                  << run.LogText();
        EXPECT_GE(std::stol(seek), 12000) << run.ini;
        EXPECT_EQ(IniValue(run.ini, "Winamp Status"), "1") << run.ini;
        EXPECT_EQ(IniValue(run.ini, "Enable Plugin"), "1") << run.ini;
    }
}

} // namespace
