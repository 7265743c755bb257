// A session that ends while its fade is under way gives the listener the
// speakers' volume back: quit (the player's order and Windows ending the
// session from the window procedure), a quit after "Enable plugin" was
// cleared, and the quit that an init after an init runs. A fade that has
// finished, or one held with a volume the listener has set since, leaves the
// volume to the listener. The values are the DLL's own
// mixer calls and the volume the player reads after each quit and at each
// init.
#include <gtest/gtest.h>

#include "gen_vorlap/resource.h"
#include "worker_checks.h"

namespace {

struct EndCase {
    std::string name;
    std::vector<std::string> lines;
    bool quitsMidFade; // else only the quit inside the later init does
};

// The volume each init of the run found: the DLL's read of the control once
// it has opened the mixer (a quit inside that init reads the control first).
std::vector<long> StartupReads(const PlayerRun& run) {
    std::vector<long> reads;
    for (size_t init : IndexesOf(run, "init-call")) {
        const size_t open = FirstWhere(run, init, [](const PlayerEvent& event) {
            return event.event == "mixer-call" && event.Field("name") == "mixerOpen";
        });
        const size_t read = FirstWhere(run, open, [](const PlayerEvent& event) {
            return event.event == "mixer-call" && event.Field("name") == "mixerGetControlDetailsA";
        });
        reads.push_back(read < run.events.size() ? run.events[read].Number("value") : -1);
    }
    return reads;
}

TEST(SessionEnd, AFadeCutShortPutsTheStartupVolumeBack) {
    const std::vector<EndCase> cases = {
        {"quit", {"at 1500 quit", "at 1800 init", "quit 2000"}, true},
        {"quit-window-alive", {"quit 1500 window-alive"}, true},
        {"quit-after-disable",
         [] {
             std::vector<std::string> lines = ConfirmLines(1000, {IDC_ENABLE_PLUGIN});
             lines.push_back("quit 2500");
             return lines;
         }(),
         true},
        // The second session's fade ends before its quit.
        {"init-after-init", {"at 1500 init", "quit-on U104 1"}, false},
        {"init-after-init-at-once", {"at 0 init", "quit-on U104 1"}, false},
    };
    std::vector<PlayerSetup> setups;
    for (const EndCase& c : cases) {
        std::vector<std::string> lines = c.lines;
        lines.push_back("mixer watch");
        setups.push_back(
            WorkerSetup("session-end-" + c.name, {{"FadeIn", "1"}, {"Fade time", "5"}}, lines));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const PlayerRun& run = runs[i];
        ASSERT_EQ(run.exitCode, 0) << Story(run);
        // Each session that ends mid-fade (the first one inside a later
        // init) ends with the startup volume as its last change, from the
        // player's thread.
        std::vector<size_t> ends;
        if (cases[i].quitsMidFade) {
            ends = IndexesOf(run, "quit-return");
        }
        const std::vector<size_t> inits = IndexesOf(run, "init-call");
        for (size_t k = 1; k < inits.size(); ++k) {
            ends.push_back(FirstWhere(run, inits[k], [](const PlayerEvent& event) {
                return event.event == "mixer-call" && event.Field("name") == "mixerOpen";
            }));
        }
        ASSERT_FALSE(ends.empty()) << Story(run);
        for (size_t end : ends) {
            const VolumeSet* last = nullptr;
            for (const VolumeSet& set : VolumeSets(run)) {
                if (set.eventIndex < end) {
                    last = &set;
                }
            }
            ASSERT_NE(last, nullptr) << Story(run);
            EXPECT_TRUE(last->fromHost && last->value == kStartupVolume)
                << "expected the startup volume put back before line " << end << ", got "
                << last->value
                << (last->fromHost ? " from the player's thread" : " from the worker")
                << Story(run);
        }
        // Each init finds the listener's volume, never a step of the ramp.
        for (long read : StartupReads(run)) {
            EXPECT_EQ(read, kStartupVolume)
                << "expected each init to find the startup volume" << Story(run);
        }
        EXPECT_EQ(run.volumes.back().volume, kStartupVolume) << Story(run);
    }
}

// Once the ramp has reached the startup volume, the speakers are the
// listener's: a volume set after the fade is what quit leaves.
TEST(SessionEnd, AVolumeSetAfterTheFadeStays) {
    const long kListener = 30000;
    PlayerRun run =
        RunPlayer(WorkerSetup("session-end-listener", {{"FadeIn", "1"}, {"Fade time", "1"}},
                              {"mixer watch", "at 3000 volume 30000", "quit 4500"}));
    ASSERT_EQ(run.exitCode, 0) << Story(run);
    const std::vector<VolumeSet> sets = VolumeSets(run);
    ASSERT_EQ(sets.size(), 102u) << "expected init's silence and the 101 steps only" << Story(run);
    ASSERT_EQ(sets.back().value, kStartupVolume) << Story(run);
    const size_t listener = FirstWhere(run, 0, [](const PlayerEvent& event) {
        return event.event == "action" && event.Field("verb") == "volume";
    });
    ASSERT_GT(listener, sets.back().eventIndex)
        << "expected the fade finished before the listener's change" << Story(run);
    const PlayerEvent* after = nullptr;
    for (const PlayerEvent& event : run.All("volume-at")) {
        if (event.Field("when") == "after-quit") {
            after = &event;
        }
    }
    ASSERT_NE(after, nullptr) << Story(run);
    // Wine's float volume may read one below what was written.
    EXPECT_NEAR(after->Number("value"), kListener, 1)
        << "expected the listener's volume after quit" << Story(run);
}

// A fade held by clearing "Enable plugin" or by choosing save on exit leaves
// the speakers at the ramp's level; a volume the listener then sets, below or
// above the startup volume, is still what quit leaves, also one only 4,000
// from where the ramp stands (its 21st step, held inside the mixer call until
// the dialog has returned, puts it at 8,000): far more than the mixer's own
// rounding, as little as a listener's move may be.
TEST(SessionEnd, AVolumeSetWhileTheFadeIsHeldStays) {
    const long kStartup = 40000;
    struct HeldCase {
        std::string name;
        int click; // what holds the ramp
        long listener;
        int heldStep; // the worker's step held inside its call until the dialog returns; 0: none
    };
    const std::vector<HeldCase> cases = {
        {"disabled-below", IDC_ENABLE_PLUGIN, 25000, 0},
        {"disabled-above", IDC_ENABLE_PLUGIN, 60000, 0},
        {"save-on-exit-below", IDC_SAVE_ON_EXIT, 25000, 0},
        {"save-on-exit-above", IDC_SAVE_ON_EXIT, 60000, 0},
        {"disabled-near-the-ramp", IDC_ENABLE_PLUGIN, 12000, 21},
        {"save-on-exit-near-the-ramp", IDC_SAVE_ON_EXIT, 12000, 21},
    };
    std::vector<PlayerSetup> setups;
    for (const HeldCase& c : cases) {
        std::vector<std::string> lines;
        if (c.heldStep) {
            // In order, however busy the machine: the dialog is open before
            // the fade's first step, the clicks come once the step is held
            // inside its mixer call, the listener's volume once the dialog
            // has returned (which lets the step go), and quit waits for the
            // dialog.
            lines = {"at 0 config",
                     "hold-volume-step " + std::to_string(c.heldStep),
                     "during-held dialog " + Click(c.click),
                     "during-held dialog " + Click(IDC_OK),
                     "after-config volume " + std::to_string(c.listener),
                     "volume " + std::to_string(kStartup),
                     "mixer watch",
                     "quit 1000"};
        } else {
            lines = ConfirmLines(1000, {c.click});
            lines.insert(lines.end(),
                         {"volume " + std::to_string(kStartup), "mixer watch",
                          "at 2000 volume " + std::to_string(c.listener), "quit 3000"});
        }
        setups.push_back(WorkerSetup("session-end-held-" + c.name,
                                     {{"FadeIn", "1"}, {"Fade time", "5"}}, lines));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const PlayerRun& run = runs[i];
        ASSERT_EQ(run.exitCode, 0) << Story(run);
        const size_t listener = FirstWhere(run, 0, [](const PlayerEvent& event) {
            return event.event == "action" && event.Field("verb") == "volume";
        });
        ASSERT_LT(listener, run.events.size()) << Story(run);
        const std::vector<VolumeSet> sets = VolumeSets(run);
        ASSERT_FALSE(sets.empty()) << Story(run);
        // Wine's float volume may read one or two below what was written.
        ASSERT_LT(sets.back().eventIndex, listener)
            << "expected no volume set after the listener's, got " << sets.back().value
            << Story(run);
        ASSERT_LT(sets.back().value, kStartup - 2)
            << "expected the ramp held below the startup volume" << Story(run);
        if (cases[i].heldStep) {
            ASSERT_NE(run.First("volume-step-released"), nullptr) << Story(run);
            // Wine's float volume may read the startup volume one below.
            EXPECT_NEAR(sets.back().value, (cases[i].heldStep - 1) * kStartup / 100, 2)
                << "expected the ramp held at its step " << cases[i].heldStep << Story(run);
        }
        const PlayerEvent* after = nullptr;
        for (const PlayerEvent& event : run.All("volume-at")) {
            if (event.Field("when") == "after-quit") {
                after = &event;
            }
        }
        ASSERT_NE(after, nullptr) << Story(run);
        EXPECT_NEAR(after->Number("value"), cases[i].listener, 2)
            << "expected the listener's volume after quit, got " << after->Number("value")
            << Story(run);
    }
}

} // namespace
