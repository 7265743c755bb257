// The shipped DLL in the simulated player: the descriptor it hands out and
// the places where the player's calls into it happen.
#include <gtest/gtest.h>

#include <windows.h>
#include <string>
#include <vector>

#include "harness/player_run.h"
#include "harness/run_reading.h"
#include "vorlap_version.h"

namespace {

// Runs the plug-in DLL in the simulated player, switched off by its INI, and checks what the run's
// log says about the player's calls. Each test hands a schedule to DisabledPlugin, plays it with
// RunPlayer and requires exit code 0 before reading on, since a broken run would make the later
// checks meaningless. From there the tests compare event times, event fields, the messages sent to
// the player, the volume readings or the message boxes seen. What is expected of the mixer depends
// on HasSpeakers, so the same test checks different things on different machines.
const char kDisabledIni[] = "[Vorlap]\r\nEnable Plugin=0\r\n";

PlayerSetup DisabledPlugin(const std::string& name, const std::vector<std::string>& schedule) {
    PlayerSetup setup;
    setup.name = name;
    setup.ini = kDisabledIni;
    // The player has a playlist, a current entry and a position before the schedule's lines are
    // added, so a plug-in that stays quiet does so because of its setting and not for want of a
    // song.
    setup.script = {"entry Some Artist - Some Song", "entry Other Artist - Other Song", "current 1",
                    "state 3", "position 5000"};
    setup.script.insert(setup.script.end(), schedule.begin(), schedule.end());
    return setup;
}

// The events' times must not go backwards, and each must be present.
void ExpectInOrder(const PlayerRun& run, const std::vector<std::string>& order) {
    // Equal times pass, so two events logged in the same tick count as ordered: 100, 100, 140 is
    // accepted, while 100, 90 fails at the second event.
    unsigned last = 0;
    std::string previous = "start";
    for (const std::string& event : order) {
        unsigned time = run.TimeOf(event);
        // TimeOf gives the largest unsigned value for an absent event, which would pass the
        // comparison below and then fail every event after it. The assertion leaves only this
        // helper; the calling test goes on.
        ASSERT_NE(time, ~0u) << "expected a " << event << " line\n" << run.LogText();
        EXPECT_GE(time, last) << "expected " << event << " after " << previous << "\n"
                              << run.LogText();
        last = time;
        previous = event;
    }
}

TEST(Lifecycle, DescriptorIsTheOneTheHostExpects) {
    PlayerRun run = RunPlayer(DisabledPlugin("spine-descriptor", {"quit 100"}));
    ASSERT_EQ(run.exitCode, 0) << run.LogText();
    const PlayerEvent* descriptor = run.First("descriptor");
    ASSERT_NE(descriptor, nullptr) << run.LogText();
    EXPECT_EQ(descriptor->Number("version"), 16);
    // A search that may start no later than position 0 yields 0 only when the title is a prefix,
    // so text after the title is allowed.
    EXPECT_EQ(descriptor->Field("description").rfind(VORLAP_TITLE, 0), 0u)
        << "expected the description to begin with " VORLAP_TITLE ", got "
        << descriptor->Field("description");
    EXPECT_EQ(descriptor->Field("init"), "1");
    EXPECT_EQ(descriptor->Field("config"), "1");
    EXPECT_EQ(descriptor->Field("quit"), "1");
    // Fields 6 and 7 are the player's to fill: zero in the image.
    EXPECT_EQ(descriptor->Number("window"), 0);
    EXPECT_EQ(descriptor->Number("module"), 0);
    const PlayerEvent* window = run.First("window");
    const PlayerEvent* load = run.First("load");
    const PlayerEvent* init = run.First("init-call");
    // All three pointers are dereferenced below, so a missing event has to end the test here.
    ASSERT_TRUE(window && load && init) << run.LogText();
    EXPECT_EQ(init->Number("window"), window->Number("handle"))
        << "expected field 6 to hold the player's main window when init is called";
    EXPECT_EQ(init->Number("module"), load->Number("module"))
        << "expected field 7 to hold the DLL's handle when init is called";
}

TEST(Lifecycle, CallsHappenWhereThePlayerMakesThem) {
    // The dialogs open at 100 and 500 and are closed at 300 and 700, which leaves both config
    // calls time to return before the quit at 900.
    PlayerRun run = RunPlayer(
        DisabledPlugin("spine-order", {"at 100 config", "at 300 dialog close", "at 500 config",
                                       "at 700 dialog close", "quit 900", "after 400"}));
    ASSERT_EQ(run.exitCode, 0) << run.LogText();
    ExpectInOrder(run,
                  {"load", "descriptor", "init-call", "init-return", "config-call", "config-return",
                   "window-destroyed", "quit-call", "quit-return", "free-library", "exit"});
    EXPECT_EQ(run.First("init-return")->Number("value"), 0);
    EXPECT_EQ(run.All("config-call").size(), 2u) << run.LogText();
    EXPECT_EQ(run.All("config-return").size(), 2u)
        << "expected each config call to return once its dialog is closed\n"
        << run.LogText();
    EXPECT_EQ(run.All("init-call").size(), 1u);
    EXPECT_EQ(run.All("quit-call").size(), 1u);
    // The player runs on after unloading the plug-in.
    unsigned freed = run.TimeOf("free-library-return");
    ASSERT_NE(freed, ~0u) << run.LogText();
    // The script's last line keeps the player running for 400 after the unload: freed at 950, it
    // may not exit before 1350.
    EXPECT_GE(run.TimeOf("exit"), freed + 400) << run.LogText();
    EXPECT_EQ(IndexOf(run, "exit") + 1, run.events.size()) << "expected exit as the last line";
}

TEST(Lifecycle, QuitWithTheWindowAliveReturns) {
    PlayerRun run =
        RunPlayer(DisabledPlugin("spine-window-alive", {"quit 100 window-alive", "after 200"}));
    ASSERT_EQ(run.exitCode, 0) << run.LogText();
    // Unlike in the ordinary quit above, the window is destroyed only after the DLL has been
    // freed.
    ExpectInOrder(run, {"init-return", "quit-call", "quit-return", "free-library",
                        "window-destroyed", "exit"});
}

TEST(Lifecycle, DisabledPluginLeavesThePlayerAlone) {
    // The late quit gives a worker that polled or faded by mistake time to show up in the trace or
    // the volume readings.
    PlayerRun run = RunPlayer(DisabledPlugin("spine-quiet", {"volume 30000", "quit 2500"}));
    ASSERT_EQ(run.exitCode, 0) << run.LogText();
    // The settings-folder query comes before the settings say "disabled".
    EXPECT_EQ(JoinTrace(MessageTrace(run)), "U335")
        << "expected only the settings-folder query from a disabled plug-in\n"
        << run.LogText();
    if (HasSpeakers()) {
        ASSERT_EQ(run.volumes.size(), 1u) << "expected the volume never to change\n"
                                          << run.LogText();
        EXPECT_EQ(run.volumes[0].volume, run.First("mixer")->Number("volume"));
    }
}

// With no speakers line the plug-in reports it once per start, and the
// player's box watch sees and closes it; with speakers nothing is shown.
TEST(Lifecycle, MixerReportIsTheOnlyBoxAtInit) {
    PlayerRun run = RunPlayer(DisabledPlugin("spine-mixer-box", {"quit 100"}));
    ASSERT_EQ(run.exitCode, 0) << run.LogText();
    if (HasSpeakers()) {
        EXPECT_TRUE(run.boxes.empty()) << run.LogText();
        return;
    }
    ASSERT_EQ(run.boxes.size(), 1u) << run.LogText();
    const BoxSeen& box = run.boxes[0];
    EXPECT_EQ(box.caption, "Vorlap");
    EXPECT_EQ(box.text, "Mixer not found!");
    EXPECT_TRUE(box.ownedByPlayer);
    EXPECT_TRUE(box.fromHostThread);
    EXPECT_EQ(box.type, (unsigned)(MB_ICONINFORMATION | MB_OK));
    EXPECT_TRUE(box.shown) << "expected the box to come up on screen";
    // Together with the check for the host's thread, these two bounds place the box inside the
    // init call itself.
    EXPECT_GE(box.time, run.TimeOf("init-call"));
    EXPECT_LE(box.time, run.TimeOf("init-return"));
}

} // namespace
