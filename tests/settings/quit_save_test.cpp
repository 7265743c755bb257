// What quit leaves in the player's shared plug-in file, with the shipped DLL
// loaded into the simulated player.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "harness/player_run.h"
#include "harness/run_reading.h"

namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;

std::string Show(const Keys& keys) {
    std::string text;
    for (const auto& key : keys) {
        text += "  " + key.first + "=" + key.second + "\n";
    }
    return text;
}

// The plug-in shares the file with the player and its other plug-ins: quit
// replaces its own section, in place, with its eleven keys in reading order,
// and leaves every other line alone.
TEST(QuitSave, WritesItsKeysAndLeavesTheRestOfTheSharedFile) {
    PlayerSetup setup;
    setup.name = "settings-quit-shared";
    setup.ini = "[Winamp]\r\n"
                "outname=Old Song\r\n"
                "Mode=4\r\n"
                "[Vorlap]\r\n"
                "Enable Plugin=0\r\n"
                "Extra Key=keep me\r\n"
                "Fade time=-1\r\n"
                "Seek of File=$7D\r\n"
                "Last Song Name=\"  Padded Song \t\"\r\n"
                "[gen_other]\r\n"
                "Enable Plugin=1\r\n"
                "Last Song Name=other's\r\n";
    setup.script = {"entry Some Artist - Some Song", "current 0", "quit 500"};
    PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(0, run.exitCode) << run.LogText();

    const Keys expected = Changed(DefaultKeys(), {
                                                     {"Enable Plugin", "0"},
                                                     {"Seek of File", "125"},
                                                     // quit trims the remembered name
                                                     {"Last Song Name", "Padded Song"},
                                                     {"Fade time", "255"},
                                                 });
    Keys got = IniSection(run.ini, "Vorlap");
    EXPECT_EQ(expected, got) << "expected:\n" << Show(expected) << "got:\n" << Show(got);
    // The section stays where it was, between the player's and the other plug-in's.
    const size_t winampAt = run.ini.find("[Winamp]");
    const size_t ownAt = run.ini.find("[Vorlap]");
    const size_t otherAt = run.ini.find("[gen_other]");
    EXPECT_TRUE(winampAt < ownAt && ownAt < otherAt) << run.ini;

    const Keys winamp = {{"outname", "Old Song"}, {"Mode", "4"}};
    EXPECT_EQ(winamp, IniSection(run.ini, "Winamp")) << run.ini;
    const Keys other = {{"Enable Plugin", "1"}, {"Last Song Name", "other's"}};
    EXPECT_EQ(other, IniSection(run.ini, "gen_other")) << run.ini;
}

// Quit writes the eleven keys in reading order; the name is the one the worker
// took from the title, trimmed.
TEST(QuitSave, StoresTheTrackedPointAndTheTrimmedTitleName) {
    PlayerSetup setup;
    setup.name = "settings-quit-tracked";
    setup.ini = "[Vorlap]\r\n"
                "Enable Plugin=1\r\n"
                "Just Start Play=1\r\n"
                "Check for Song Name=1\r\n"
                "FadeIn=0\r\n"
                "Mode=1\r\n"
                "Winamp Status=1\r\n"
                "Playlist Position=1\r\n"
                "Seek of File=5000\r\n"
                "Last Song Name=Old Song\r\n"
                "Fade time=3\r\n";
    // The script's texts are UTF-8; the title reaches the plug-in in the code
    // page (1252 in the tests).
    setup.script = {"entry First", "entry Caf\\xC3\\xA9 del Mar - Sol  ", "entry Third",
                    "current 0", "quit 3000"};
    PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(0, run.exitCode) << run.LogText();

    Keys got = IniSection(run.ini, "Vorlap");
    std::vector<std::string> names, order;
    for (const auto& key : got) {
        names.push_back(key.first);
    }
    for (const auto& key : DefaultKeys()) {
        order.push_back(key.first);
    }
    ASSERT_EQ(order, names) << Show(got);

    EXPECT_EQ("1", got[0].second);
    EXPECT_EQ("1", got[5].second) << "expected the player playing at quit";
    EXPECT_EQ("1", got[6].second);
    long seek = std::stol(got[7].second);
    EXPECT_GE(seek, 5000) << "expected the position reached after the jump to 5000";
    EXPECT_EQ("3", got[8].second);
    EXPECT_EQ("2. Caf\xE9 del Mar - Sol", got[9].second) << run.LogText();
}

// No Plugins folder: every write fails, the player still shuts down cleanly
// and nothing is created.
TEST(QuitSave, MissingPluginsFolderWritesNothing) {
    PlayerSetup setup;
    setup.name = "settings-quit-nofolder";
    setup.makePluginsFolder = false;
    setup.script = {"entry Some Song", "current 0", "quit 500"};
    PlayerRun run = RunPlayer(setup);
    EXPECT_EQ(0, run.exitCode) << run.LogText();
    EXPECT_EQ("", run.ini);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES,
              GetFileAttributesW(WidePath(run.folder + "\\Plugins").c_str()));
}

} // namespace
