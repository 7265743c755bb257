// The first start, as the player sees it with no mixer: a settings file
// without the plug-in's section, or with one whose mark holds no point, holds
// nothing to restore or to check, so
// init sends the player nothing after the settings-folder query, shows no
// message but the missing mixer's, and the worker tracks the session that
// quit then stores, enabled. The next start restores it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restore_checks.h"

namespace {

const char kMixerBox[] = "Mixer not found!";
const char kOtherSections[] = "[Winamp]\r\nskin=Base\r\n[gen_other]\r\nEnable Plugin=0\r\n";

struct FirstStartCase {
    std::string name;
    bool iniFile;
    std::string ini;
};

std::ostream& operator<<(std::ostream& out, const FirstStartCase& c) {
    return out << c.name;
}

std::vector<FirstStartCase> Cases() {
    return {
        {"NoFile", false, ""},
        {"EmptyFile", true, ""},
        {"FileWithOtherSections", true, kOtherSections},
        // A header with no line under it remembers nothing either.
        {"EmptySectionHeader", true, std::string(kOtherSections) + "[Vorlap]\r\n"},
        // A name of blanks only at no position is no point either.
        {"BlankNameAtNoPosition", true,
         std::string(kOtherSections) + "[Vorlap]\r\nSeek of File=0\r\nLast Song Name=\"   \"\r\n"},
    };
}

// Entry 1 playing 12 s in, so the worker's polls have a point to keep.
PlayerSetup FirstStartSetup(const std::string& name, bool iniFile, const std::string& ini) {
    PlayerSetup setup;
    setup.name = name;
    setup.writeIni = iniFile;
    setup.ini = ini;
    setup.script = PlaylistLines();
    setup.script.insert(setup.script.end(), {"current 1", "state 1", "position 12000"});
    // Quit once the worker has polled twice: the session is being tracked.
    setup.script.push_back("quit-on U104 2");
    return setup;
}

// A later start: the file an earlier run left, the playlist, then lines.
PlayerSetup NextStartSetup(const std::string& name, const std::string& ini,
                           const std::vector<std::string>& lines) {
    PlayerSetup setup;
    setup.name = name;
    setup.ini = ini;
    setup.script = PlaylistLines();
    setup.script.insert(setup.script.end(), lines.begin(), lines.end());
    return setup;
}

class FirstStart : public testing::TestWithParam<FirstStartCase> {};

TEST_P(FirstStart, TracksTheSessionWithoutRestoreOrMessage) {
    const FirstStartCase& c = GetParam();
    PlayerRun run = RunPlayer(FirstStartSetup("restore-first-" + c.name, c.iniFile, c.ini));
    ASSERT_EQ(run.exitCode, 0) << run.LogText();

    EXPECT_EQ(InitTrace(run), "U335") << run.LogText();
    ASSERT_EQ(run.boxes.size(), 1u) << run.LogText();
    ExpectVorlapBox(run.boxes[0], kMixerBox);
    PlayerState after = StateAfterInit(run);
    ASSERT_TRUE(after.logged) << run.LogText();
    EXPECT_EQ(after.current, 1) << "entry when init returned";
    EXPECT_EQ(after.state, 1) << "play state when init returned";
    EXPECT_GE(after.position, 12000) << "position when init returned";

    int polls = 0;
    for (const HostMessage& m : run.messages) {
        polls += !m.fromHostThread && m.lParam == 104 ? 1 : 0;
    }
    EXPECT_GE(polls, 2) << "expected the worker's polls to end the run\n" << run.LogText();

    // Quit stores the tracked point, enabled, with the defaults for the rest.
    const std::string seek = IniValue(run.ini, "Seek of File");
    ASSERT_NE(seek, "<none>") << run.ini;
    EXPECT_GE(std::stol(seek), 12000) << run.ini;
    ExpectSection(run.ini, Changed(DefaultKeys(), {{"Winamp Status", "1"},
                                                   {"Playlist Position", "1"},
                                                   {"Seek of File", seek},
                                                   {"Last Song Name", "2. Some Artist - Beta"}}));
    if (!c.ini.empty()) {
        EXPECT_EQ(run.ini.rfind(kOtherSections, 0), 0u)
            << "expected the other sections kept as they were\n"
            << run.ini;
    }
}

INSTANTIATE_TEST_SUITE_P(WithoutSection, FirstStart, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<FirstStartCase>& info) {
                             return info.param.name;
                         });

// A fresh install, started twice: the first session is remembered, and the
// second start puts the player back there, with the check of a stored
// section.
TEST(FirstStart, TheNextStartRestoresTheFirstSession) {
    PlayerSetup first = FirstStartSetup("restore-first-then-second", false, "");
    PlayerRun firstRun = RunPlayer(first);
    ASSERT_EQ(firstRun.exitCode, 0) << firstRun.LogText();
    const std::string seek = IniValue(firstRun.ini, "Seek of File");
    ASSERT_NE(seek, "<none>") << firstRun.ini;

    PlayerRun secondRun = RunPlayer(NextStartSetup("restore-first-then-second-again", firstRun.ini,
                                                   {"current 3", "state 0", "quit 300"}));
    ASSERT_EQ(secondRun.exitCode, 0) << secondRun.LogText();
    EXPECT_EQ(InitTrace(secondRun),
              "U335 U125 U104 U250 U121:1 C40045 C40046 U125 U106:" + seek + " C40045")
        << secondRun.LogText();
    ASSERT_EQ(secondRun.boxes.size(), 1u) << "expected no refusal\n" << secondRun.LogText();
    PlayerState after = StateAfterInit(secondRun);
    EXPECT_EQ(after.current, 1);
    EXPECT_EQ(after.state, 1);
    EXPECT_GE(after.position, std::stol(seek));
}

// The common first use: the player opened and closed without playing. That
// session stores a section whose mark holds nothing ("Seek of File" 0, no
// name); the second start treats it as no section at all (no restore, no
// message, tracking on) and remembers what is played then; the third start
// restores that.
TEST(FirstStart, ASessionThatNeverPlayedIsNoPointToRestore) {
    PlayerSetup first = NextStartSetup("restore-first-never-played", "",
                                       {"current 2", "state 0", "quit-on U104 2"});
    first.writeIni = false;
    PlayerRun firstRun = RunPlayer(first);
    ASSERT_EQ(firstRun.exitCode, 0) << firstRun.LogText();
    ASSERT_EQ(IniValue(firstRun.ini, "Seek of File"), "0") << firstRun.ini;
    ASSERT_EQ(IniValue(firstRun.ini, "Last Song Name"), "") << firstRun.ini;

    PlayerRun secondRun =
        RunPlayer(NextStartSetup("restore-first-never-played-second", firstRun.ini,
                                 {"current 3", "state 0", "at 300 play", "quit-on U104 3"}));
    ASSERT_EQ(secondRun.exitCode, 0) << secondRun.LogText();
    EXPECT_EQ(InitTrace(secondRun), "U335") << secondRun.LogText();
    ASSERT_EQ(secondRun.boxes.size(), 1u) << "expected no refusal\n" << secondRun.LogText();
    ExpectVorlapBox(secondRun.boxes[0], kMixerBox);
    EXPECT_EQ(IniValue(secondRun.ini, "Enable Plugin"), "1") << secondRun.ini;
    EXPECT_EQ(IniValue(secondRun.ini, "Playlist Position"), "3") << secondRun.ini;
    const std::string seek = IniValue(secondRun.ini, "Seek of File");
    ASSERT_NE(seek, "0") << "expected the played session remembered\n" << secondRun.LogText();

    PlayerRun thirdRun = RunPlayer(NextStartSetup("restore-first-never-played-third", secondRun.ini,
                                                  {"current 0", "state 0", "quit 300"}));
    ASSERT_EQ(thirdRun.exitCode, 0) << thirdRun.LogText();
    EXPECT_EQ(InitTrace(thirdRun),
              "U335 U125 U104 U250 U121:3 C40045 C40046 U125 U106:" + seek + " C40045")
        << thirdRun.LogText();
    EXPECT_EQ(thirdRun.boxes.size(), 1u) << "expected no refusal\n" << thirdRun.LogText();
    EXPECT_EQ(StateAfterInit(thirdRun).current, 3);
}

} // namespace
