// A speakers line that offers no volume control: the plug-in gives the mixer
// back at init and runs on without volume control, silently; the restore with
// its fade and the tracking go on as with a control. The player takes the
// control away through the plug-in's mixer imports and logs the plug-in's
// mixer calls; the same scenario with the control (logged, and not logged at
// all) shows what the log looks like when the line does have one.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "restore_checks.h"

namespace {

// Reads back as written (see restore_volume_test.cpp).
const long kStartupVolume = 20040;
// A fade of one second: 101 steps of 10 ms before the first poll.
const unsigned kFadeMs = 1010;
// Sleep granularity: the fade's steps never come early, but the clock the
// player stamps with may lag the worker's by a tick.
const unsigned kFadeSlackMs = 50;

const char kAccepted[] = "U335 U125 U104 U250 U121:2 C40045 C40046 U125 U106:30000 C40045";

struct MixerCase {
    std::string name;
    const char* mixerLine; // the player's mixer command, or none
    bool volumeControl;    // the speakers line offers one
};

std::ostream& operator<<(std::ostream& out, const MixerCase& c) {
    return out << c.name;
}

std::vector<MixerCase> Cases() {
    return {
        {"NoVolumeControl", "mixer no-volume-control", false},
        {"VolumeControl", "mixer watch", true},
        // Without the command the plug-in's imports stay untouched.
        {"VolumeControlUnwatched", nullptr, true},
    };
}

// Positions in run.events, so calls compare with the lifecycle in log order.
std::vector<size_t> MixerCalls(const PlayerRun& run, const std::string& name) {
    return IndexesWhere(run, [&](const PlayerEvent& event) {
        return event.event == "mixer-call" && event.Field("name") == name;
    });
}

// The handle and the control ids the plug-in was given, and that it only
// ever used those: a write to an id nobody handed out could hit any control.
void ExpectOnlyGivenHandleAndIds(const PlayerRun& run) {
    const std::vector<size_t> opens = MixerCalls(run, "mixerOpen");
    ASSERT_EQ(opens.size(), 1u) << "expected one mixerOpen\n" << run.LogText();
    const std::string handle = run.events[opens[0]].Field("handle");
    std::set<long> given;
    for (size_t query : MixerCalls(run, "mixerGetLineControlsA")) {
        if (run.events[query].Number("control") != -1) {
            given.insert(run.events[query].Number("control"));
        }
    }
    for (const PlayerEvent& call : run.All("mixer-call")) {
        EXPECT_EQ(call.Field("handle"), handle)
            << call.Field("name") << " at " << call.time << " ms: expected the opened handle";
        if (call.Field("name").find("ControlDetails") == std::string::npos) {
            continue;
        }
        EXPECT_EQ(given.count(call.Number("control")), 1u)
            << call.Field("name") << " at " << call.time << " ms: expected a control id "
            << "mixerGetLineControlsA handed out, got " << call.Number("control");
    }
}

void ExpectMixerCalls(const PlayerRun& run, bool volumeControl) {
    ExpectOnlyGivenHandleAndIds(run);
    const std::vector<size_t> closes = MixerCalls(run, "mixerClose");
    ASSERT_EQ(closes.size(), 1u) << "expected mixerClose once\n" << run.LogText();
    const size_t closedAt = closes[0];
    const std::vector<size_t> sets = MixerCalls(run, "mixerSetControlDetails");
    const std::vector<size_t> gets = MixerCalls(run, "mixerGetControlDetailsA");
    if (!volumeControl) {
        EXPECT_GT(closedAt, IndexOf(run, "init-call"));
        EXPECT_LT(closedAt, IndexOf(run, "init-return"))
            << "expected the mixer given back during init\n"
            << run.LogText();
        EXPECT_EQ(sets.size(), 0u) << "expected no control set without a volume control";
        EXPECT_EQ(gets.size(), 0u) << "expected no control read without a volume control";
        return;
    }
    EXPECT_GT(closedAt, IndexOf(run, "quit-call")) << "expected the mixer closed by quit";
    ASSERT_EQ(gets.size(), 1u) << "expected the startup volume read once";
    EXPECT_EQ(run.events[gets[0]].Number("value"), kStartupVolume);
    // The silence before the restore, then the whole ramp up to the startup volume.
    ASSERT_FALSE(sets.empty()) << run.LogText();
    EXPECT_EQ(run.events[sets.front()].Number("value"), 0);
    EXPECT_EQ(run.events[sets.back()].Number("value"), kStartupVolume);
}

class RestoreMixer : public testing::TestWithParam<MixerCase> {};

TEST_P(RestoreMixer, FadesAndTracksWithOrWithoutAVolumeControl) {
    ASSERT_TRUE(HasSpeakers()) << "expected the null sound card's speakers line";
    const MixerCase& c = GetParam();
    PlayerSetup setup;
    setup.name = "restore-mixer-" + c.name;
    setup.ini = VorlapIni(StoredKeys({{"Fade time", "1"}}));
    setup.script = PlaylistLines();
    setup.script.push_back("volume " + std::to_string(kStartupVolume));
    if (c.mixerLine) {
        setup.script.push_back(c.mixerLine);
    }
    // The worker's first poll ends the run: the fade is over and tracking runs.
    setup.script.push_back("quit-on U104 1");
    PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 0) << run.LogText();

    EXPECT_TRUE(run.boxes.empty()) << "expected no message box, got \""
                                   << (run.boxes.empty() ? "" : run.boxes[0].text) << "\"\n"
                                   << run.LogText();
    EXPECT_EQ(InitTrace(run), kAccepted) << run.LogText();

    const unsigned initReturn = run.TimeOf("init-return");
    const HostMessage* firstPoll = nullptr;
    for (const HostMessage& m : run.messages) {
        if (!m.fromHostThread && m.time >= initReturn) {
            firstPoll = &m;
            break;
        }
    }
    ASSERT_NE(firstPoll, nullptr) << "expected the worker's poll\n" << run.LogText();
    EXPECT_EQ(firstPoll->lParam, 125) << "expected the poll to begin with the playlist index";
    EXPECT_GE(firstPoll->time - initReturn + kFadeSlackMs, kFadeMs)
        << "expected the first poll " << kFadeMs << " ms after init or later, got "
        << firstPoll->time - initReturn << " ms";

    EXPECT_EQ(VolumeAt(run, "after-init"), c.volumeControl ? 0 : kStartupVolume)
        << "the volume when init returned";
    EXPECT_EQ(VolumeAt(run, "after-quit"), kStartupVolume) << "the volume when quit returned";
    if (!c.volumeControl) {
        for (const VolumeSample& sample : run.volumes) {
            if (sample.volume != kStartupVolume) {
                ADD_FAILURE() << "expected the volume to stay at " << kStartupVolume << ", got "
                              << sample.volume << " at " << sample.time << " ms";
                break;
            }
        }
    }

    if (!c.mixerLine) {
        EXPECT_TRUE(run.All("mixer-call").empty()) << "expected the imports left alone";
        return;
    }
    const PlayerEvent* watch = run.First("mixer-watch");
    ASSERT_NE(watch, nullptr) << run.LogText();
    ASSERT_EQ(watch->Field("installed"), "1") << run.LogText();
    ExpectMixerCalls(run, c.volumeControl);
}

std::string CaseName(const testing::TestParamInfo<MixerCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Speakers, RestoreMixer, testing::ValuesIn(Cases()), CaseName);

} // namespace
