// The note the shipped DLL keeps beside itself of the settings files it used
// that the uninstaller would not find by itself (a settings folder the player
// names), run in the simulated player: which starts write it, what it holds,
// and that a start that changes nothing leaves it alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/player_run.h"
#include "harness/run_reading.h"

namespace {

const char kNote[] = "Plugins\\vorlap.settings";
const char kDisabled[] = "[Vorlap]\r\nEnable Plugin=0\r\n";

PlayerSetup NoteSetup(const std::string& name, const std::string& answer) {
    PlayerSetup setup;
    setup.name = "settings-note-" + name;
    setup.ini = kDisabled;
    setup.folders = {"Roaming", "Roaming\\Winamp", "Portable", "Portable\\Settings"};
    setup.script = {"entry Some Song", "files watch", answer, "quit 300"};
    return setup;
}

std::string SettingsFileOf(const PlayerRun& run, const std::string& folder) {
    return AnsiPath(run.folder + "\\" + folder + "\\Plugins\\plugin.ini");
}

// The DLL's file calls on the note or its copy.
std::vector<std::string> NoteCalls(const PlayerRun& run) {
    std::vector<std::string> calls;
    for (const PlayerEvent& call : run.All("file-call")) {
        if (call.Field("path").find("vorlap.settings") != std::string::npos) {
            calls.push_back(call.Field("name"));
        }
    }
    return calls;
}

struct NoteCase {
    std::string name;
    std::string answer;
    std::string noted; // the folder whose settings file the note names, "" for no note
};

// A first start: a note only for a file the uninstaller does not look at.
TEST(SettingsNote, AFirstStartNotesOnlyAFolderThePlayerNames) {
    const std::vector<NoteCase> cases = {
        {"Named", "settings-folder in Roaming\\Winamp", "Roaming\\Winamp"},
        {"None", "settings-folder none", ""},
        // The player's own folder: the file beside the DLL.
        {"OwnFolder", "settings-folder in", ""},
        // A folder that is not there: the file beside the player, as for none.
        {"Missing", "settings-folder missing", ""},
    };
    std::vector<PlayerSetup> setups;
    for (const NoteCase& c : cases) {
        setups.push_back(NoteSetup(c.name, c.answer));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(cases[n].name);
        const PlayerRun& run = runs[n];
        ASSERT_EQ(run.exitCode, 0) << run.LogText();
        if (cases[n].noted.empty()) {
            EXPECT_FALSE(RunFileThere(run, kNote))
                << "expected no note, got " << RunFile(run, kNote);
            EXPECT_EQ(JoinTrace(NoteCalls(run)), "") << run.LogText();
            continue;
        }
        EXPECT_EQ(RunFile(run, kNote), SettingsFileOf(run, cases[n].noted) + "\r\n");
        EXPECT_FALSE(RunFileThere(run, std::string(kNote) + ".new"));
        // Written as a copy and moved into place, as the point file is.
        EXPECT_EQ(JoinTrace(NoteCalls(run)), "CreateFileA WriteFile FlushFileBuffers MoveFileExA")
            << run.LogText();
    }
}

// Later starts: the same folder again writes nothing; another folder is
// added after the first, which stays (its section is still there).
TEST(SettingsNote, LaterStartsAddOnlyANewFile) {
    PlayerRun first = RunPlayer(NoteSetup("later", "settings-folder in Roaming\\Winamp"));
    ASSERT_EQ(first.exitCode, 0) << first.LogText();
    const std::string roaming = SettingsFileOf(first, "Roaming\\Winamp");

    PlayerSetup again = NoteSetup("later", "settings-folder in Roaming\\Winamp");
    again.nextStart = true;
    PlayerRun same = RunPlayer(again);
    ASSERT_EQ(same.exitCode, 0) << same.LogText();
    EXPECT_EQ(JoinTrace(NoteCalls(same)), "") << "expected the note left alone\n" << same.LogText();
    EXPECT_EQ(RunFile(same, kNote), roaming + "\r\n");

    PlayerSetup moved = NoteSetup("later", "settings-folder in Portable\\Settings");
    moved.nextStart = true;
    PlayerRun other = RunPlayer(moved);
    ASSERT_EQ(other.exitCode, 0) << other.LogText();
    EXPECT_EQ(RunFile(other, kNote),
              roaming + "\r\n" + SettingsFileOf(other, "Portable\\Settings") + "\r\n");
}

// A note that cannot be written (a folder stands where its copy goes)
// changes nothing else: the settings are read and saved where they live.
TEST(SettingsNote, ANoteThatCannotBeWrittenIsLeftOut) {
    PlayerSetup setup = NoteSetup("unwritable", "settings-folder in Roaming\\Winamp");
    setup.folders.push_back("Roaming\\Winamp\\Plugins");
    setup.folders.push_back("Plugins\\vorlap.settings.new");
    setup.files = {{"Roaming\\Winamp\\Plugins\\plugin.ini", "[Vorlap]\r\nEnable Plugin=0\r\n"
                                                            "Fade time=9\r\n"}};
    PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 0) << run.LogText();
    EXPECT_FALSE(RunFileThere(run, kNote)) << RunFile(run, kNote);
    const std::string settings = RunFile(run, "Roaming\\Winamp\\Plugins\\plugin.ini");
    EXPECT_EQ(IniValue(settings, "Fade time"), "9") << "expected quit's save there\n" << settings;
    EXPECT_EQ(IniValue(settings, "Seek of File"), "0") << settings;
}

} // namespace
