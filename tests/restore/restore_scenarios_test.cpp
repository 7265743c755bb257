// The startup restore as the player sees it, with no mixer at all: the
// messages init sends, the boxes it shows, where the player stands when init
// returns, and what quit writes. Every start also reports the missing mixer.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "restore_checks.h"

namespace {

const int kAnyPosition = INT_MIN;
const char kMixerBox[] = "Mixer not found!";

struct RestoreCase {
    std::string name;
    bool iniFile;
    IniKeys stored;
    std::vector<std::string> before; // the player before the plug-in loads
    std::string trace;               // what init sends
    bool refused;
    int current, state, minPosition, maxPosition; // the player when init returned
    IniKeys written;                              // what quit leaves in the section
};

std::ostream& operator<<(std::ostream& out, const RestoreCase& c) {
    return out << c.name;
}

// The settings-folder query, then steps 1 to 4 of every restore: the
// player's state, then the stored entry selected, played and paused, then
// the index really selected.
std::string Probe(int storedIndex) {
    return "U335 U125 U104 U250 U121:" + std::to_string(storedIndex) + " C40045 C40046 U125";
}

std::vector<std::string> Before(int current, int state, int position) {
    return {"current " + std::to_string(current), "state " + std::to_string(state),
            "position " + std::to_string(position)};
}

RestoreCase Accepted(const std::string& name, const IniKeys& changes,
                     const std::vector<std::string>& before, const std::string& trace, int current,
                     int state, int minPosition, int maxPosition) {
    IniKeys stored = StoredKeys(changes);
    return RestoreCase{name,    true,  stored,      before,      trace, false,
                       current, state, minPosition, maxPosition, stored};
}

std::vector<RestoreCase> AcceptedCases() {
    const std::vector<std::string> fresh = Before(0, 0, 0);
    const std::string probe = Probe(2);
    return {
        Accepted("PlayingPlaysOnFromTheStoredPoint", {}, fresh, probe + " U106:30000 C40045", 2, 1,
                 30000, 31500),
        Accepted("PausedStaysAtTheStoredPoint", {{"Winamp Status", "3"}}, fresh,
                 probe + " U106:30000", 2, 3, 30000, 30000),
        Accepted("StoppedEndsOnTheStoredEntry", {{"Winamp Status", "0"}}, fresh,
                 probe + " U106:30000 C40047", 2, 0, -1, -1),
        Accepted("OtherStatusCountsAsStopped", {{"Winamp Status", "2"}}, Before(4, 1, 12345),
                 probe + " U106:30000 C40047", 2, 0, -1, -1),
        // The player cannot select entry 9 of five and stays on entry 1; no
        // check is made, so the restore goes on there.
        Accepted("JustStartPlayGoesOnWhateverWasSelected",
                 {{"Just Start Play", "1"},
                  {"Playlist Position", "9"},
                  {"Last Song Name", "10. Gone - Song"}},
                 Before(1, 0, 0), Probe(9) + " U106:30000 C40045", 1, 1, 30000, 31500),
        Accepted("ShuffleIgnoresTheName", {{"Last Song Name", "3. Some Artist - Old Song"}},
                 {"current 0", "shuffle 1"}, probe + " U106:30000 C40045", 2, 1, 30000, 31500),
        Accepted("WithoutTheNameCheckOnlyTheIndexCounts",
                 {{"Check for Song Name", "0"}, {"Last Song Name", "3. Some Artist - Old Song"}},
                 fresh, probe + " U106:30000 C40045", 2, 1, 30000, 31500),
    };
}

// The previous entry selected again and the previous state pressed back.
std::string PutBack(int previous, int state) {
    std::string trace = " U121:" + std::to_string(previous);
    if (state == 1) {
        return trace + " C40045";
    }
    if (state == 3) {
        return trace + " C40045 C40046";
    }
    return trace + " C40047";
}

RestoreCase Refused(const std::string& name, const IniKeys& changes,
                    const std::vector<std::string>& before, int storedIndex, int state,
                    int minPosition, int maxPosition) {
    IniKeys stored = StoredKeys(changes);
    return RestoreCase{
        name, true,  stored,      before,      Probe(storedIndex) + PutBack(4, state),   true,
        4,    state, minPosition, maxPosition, Changed(stored, {{"Enable Plugin", "0"}})};
}

std::vector<RestoreCase> RefusedCases() {
    const IniKeys otherName = {{"Last Song Name", "3. Some Artist - Old Song"}};
    // Entry 7 does not exist, so the player stays on entry 4, whose name is
    // the stored one: only the index differs.
    const IniKeys otherIndex = {{"Playlist Position", "7"},
                                {"Last Song Name", "5. Some Artist - Epsilon"}};
    const struct {
        const char* name;
        int state;
    } states[] = {{"Playing", 1}, {"Paused", 3}, {"Stopped", 0}};
    std::vector<RestoreCase> cases;
    for (const auto& s : states) {
        const std::vector<std::string> before = Before(4, s.state, 12345);
        // Entry 4's own position is not put back: the player ends near the
        // start of it, far from 12345.
        const int low = s.state == 0 ? -1 : 0;
        const int high = s.state == 0 ? -1 : 1500;
        cases.push_back(Refused(std::string("NameDiffersWhile") + s.name, otherName, before, 2,
                                s.state, low, high));
        // The entry never changed here, so where the player's own Play and
        // Pause leave the position is the player's business.
        const bool positionIsThePlayers = s.state == 3;
        cases.push_back(Refused(std::string("IndexDiffersWhile") + s.name, otherIndex, before, 7,
                                s.state, positionIsThePlayers ? kAnyPosition : low,
                                positionIsThePlayers ? kAnyPosition : high));
    }
    cases.push_back(Refused("ShuffleStillComparesTheIndex", otherIndex,
                            {"current 4", "state 1", "position 12345", "shuffle 1"}, 7, 1, 0,
                            1500));
    cases.push_back(Refused("NameComparedWithCase", {{"Last Song Name", "3. some artist - gamma"}},
                            Before(4, 0, 0), 2, 0, -1, -1));
    return cases;
}

// Disabled: not one message after the settings-folder query, the player
// left playing where it was.
std::vector<RestoreCase> DisabledCases() {
    IniKeys disabled = StoredKeys({{"Enable Plugin", "0"}});
    return {RestoreCase{"SendsOnlyTheSettingsFolderQuery", true, disabled, Before(4, 1, 12345),
                        "U335", false, 4, 1, 12345, 14000, disabled}};
}

unsigned LastInitMessageTime(const PlayerRun& run) {
    unsigned last = 0;
    for (const HostMessage& m : run.messages) {
        if (m.time <= run.TimeOf("init-return") && m.fromHostThread) {
            last = m.time;
        }
    }
    return last;
}

// How far the player's clock can have run the position on by the time it
// logged its state after init: from the line before the last Play of init
// (the Play starts the clock while it is handled, after that line), or from
// the start without one. A figure of the run, however slow the machine.
unsigned PlayedBeforeTheLog(const PlayerRun& run) {
    const unsigned initReturn = run.TimeOf("init-return");
    unsigned from = 0, previous = 0;
    for (const HostMessage& m : run.messages) {
        if (!m.fromHostThread || m.time > initReturn) {
            continue;
        }
        if (m.message == WM_COMMAND && (m.wParam & 0xFFFF) == 40045) {
            from = previous;
        }
        previous = m.time;
    }
    unsigned logged = initReturn;
    for (const PlayerEvent& event : run.events) {
        if (event.event == "playback" && event.Field("when") == "after-init") {
            logged = event.time;
        }
    }
    return logged - from + 1; // both times cut to whole ms
}

class RestoreScenario : public testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreScenario, SendsChecksAndWrites) {
    const RestoreCase& c = GetParam();
    PlayerSetup setup;
    setup.name = "restore-" + c.name;
    setup.writeIni = c.iniFile;
    setup.ini = VorlapIni(c.stored);
    setup.script = PlaylistLines();
    setup.script.insert(setup.script.end(), c.before.begin(), c.before.end());
    setup.script.push_back("quit 300");
    PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 0) << run.LogText();

    EXPECT_EQ(InitTrace(run), c.trace) << run.LogText();

    // The missing mixer is reported once per start, whatever the settings
    // say, and before the plug-in sends the player anything.
    ASSERT_EQ(run.boxes.size(), c.refused ? 2u : 1u) << run.LogText();
    ExpectVorlapBox(run.boxes[0], kMixerBox);
    EXPECT_GE(run.boxes[0].time, run.TimeOf("init-call"));
    EXPECT_LT(IndexOf(run, "box"), IndexOf(run, "msg"))
        << "expected the mixer report before the first message\n"
        << run.LogText();
    if (c.refused) {
        ExpectVorlapBox(run.boxes[1], kRefusedBox);
        EXPECT_GE(run.boxes[1].time, LastInitMessageTime(run))
            << "expected the refusal shown after the player was put back\n"
            << run.LogText();
        EXPECT_LE(run.boxes[1].time, run.TimeOf("init-return"));
    }

    PlayerState after = StateAfterInit(run);
    ASSERT_TRUE(after.logged) << run.LogText();
    EXPECT_EQ(after.current, c.current) << "entry when init returned";
    EXPECT_EQ(after.state, c.state) << "play state when init returned";
    if (c.minPosition != kAnyPosition) {
        EXPECT_GE(after.position, c.minPosition) << "position when init returned";
        EXPECT_LE(after.position, c.maxPosition == c.minPosition
                                      ? c.maxPosition
                                      : c.minPosition + PlayedBeforeTheLog(run))
            << "position when init returned"
            << "\n"
            << run.LogText();
    }

    ExpectSection(run.ini, c.written);
}

std::string CaseName(const testing::TestParamInfo<RestoreCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Accepted, RestoreScenario, testing::ValuesIn(AcceptedCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Refused, RestoreScenario, testing::ValuesIn(RefusedCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Disabled, RestoreScenario, testing::ValuesIn(DisabledCases()), CaseName);

} // namespace
