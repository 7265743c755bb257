// What the worker's save-while-playing cycle writes while the player plays,
// with the shipped DLL in the simulated player: one point file a cycle,
// written as a copy and put in place, from the worker's thread, and nothing
// of the shared file; quit writes the whole section once and then takes the
// point file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/player_run.h"
#include "harness/run_reading.h"

namespace {

const char kOtherBefore[] = "[Winamp]\r\nskin=Base\r\n";
const char kOtherAfter[] = "[gen_other]\r\nLast Song Name=other's\r\n";

// A restore the player accepts (entry 1 at 5 s, playing), saved while
// playing; the stored name is quoted in the file.
IniKeys CycleKeys(const std::string& checkName) {
    return AcceptedMarkKeys(
        {{"Check for Song Name", checkName},
         {"Last Song Name", checkName == "1" ? "2. Beta - Two" : "\"'Old Name'\""}});
}

struct CycleCase {
    std::string name;
    std::string checkName;
    std::string nameInFile; // "Last Song Name" as every cycle leaves it
};

std::ostream& operator<<(std::ostream& out, const CycleCase& c) {
    return out << c.name;
}

class CycleWrite : public testing::TestWithParam<CycleCase> {};

TEST_P(CycleWrite, OneSectionWriteEachCycle) {
    const CycleCase& c = GetParam();
    PlayerSetup setup;
    setup.name = "settings-cycle-" + c.name;
    setup.ini = kOtherBefore + VorlapIni(CycleKeys(c.checkName)) + kOtherAfter;
    setup.script = ThreeEntries();
    setup.script.push_back("files watch");
    setup.script.push_back("quit-on U105 4");
    PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 0) << run.LogText();

    // Up to the fourth poll's position query (the index is asked twice in a
    // poll with a position), each poll is followed by exactly one save of the
    // point file, from the worker. The fourth poll may or may not get as far
    // as its save while quit stops the worker; quit's own write and the
    // point file's removal come last.
    std::vector<std::string> cycles, end;
    int positionQueries = 0;
    for (const PlayerEvent& event : run.events) {
        const bool worker = event.event == "msg" && event.Field("from") == "other";
        if (worker && event.Field("call") == "U105") {
            ++positionQueries;
        }
        std::vector<std::string>& story = positionQueries < 4 ? cycles : end;
        if (worker && event.Field("call") == "U104") {
            story.push_back("poll");
        } else if (event.event == "file-call") {
            story.push_back(event.Field("name") + "@" + event.Field("thread"));
        }
    }
    const std::string write =
        "CreateFileA@other WriteFile@other FlushFileBuffers@other MoveFileExA@other";
    // Before the restore, init notes in the point file that it restores.
    const std::string noted =
        "CreateFileA@host WriteFile@host FlushFileBuffers@host MoveFileExA@host";
    EXPECT_EQ(JoinTrace(cycles), noted + " poll " + write + " poll " + write + " poll " + write)
        << run.LogText();
    const std::string quit =
        "WritePrivateProfileSectionA@host CreateFileA@host FlushFileBuffers@host DeleteFileA@host";
    const std::string ended = JoinTrace(end);
    EXPECT_TRUE(ended == quit || ended == "poll " + quit || ended == write + " " + quit ||
                ended == "poll " + write + " " + quit)
        << "expected at most the fourth poll's save before quit's write, got " << ended << "\n"
        << run.LogText();
    EXPECT_FALSE(RunFileThere(run, "Plugins\\vorlap.point"));

    EXPECT_EQ(run.ini.rfind(kOtherBefore, 0), 0u) << run.ini;
    const std::string ownAndAfter = run.ini.substr(std::string(kOtherBefore).size());
    EXPECT_EQ(ownAndAfter.find("[Vorlap]"), 0u) << run.ini;
    EXPECT_NE(ownAndAfter.find(std::string("\r\n") + kOtherAfter), std::string::npos) << run.ini;
    EXPECT_EQ(IniValue(run.ini, "Last Song Name"), c.nameInFile) << run.ini;
}

INSTANTIATE_TEST_SUITE_P(SaveWhilePlaying, CycleWrite,
                         testing::Values(CycleCase{"WithTheNameCheck", "1", "2. Beta - Two"},
                                         // Without the check no cycle has a new name: each keeps
                                         // the one loaded, quoted as it was, and so does quit.
                                         CycleCase{"WithoutTheNameCheck", "0", "\"'Old Name'\""}),
                         [](const testing::TestParamInfo<CycleCase>& info) {
                             return info.param.name;
                         });

} // namespace
