// The callbacks in orders other than the player's own: init twice, init after
// quit, quit without init, config before init and config while the dialog is
// open. Every session has to track and every quit has to end the session's
// worker before it returns, whatever came before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gen_vorlap/resource.h"
#include "harness/player_run.h"
#include "harness/run_reading.h"

namespace {

// A mark the restore accepts, saved while playing, so every session polls.
const std::string kTrackingIni = VorlapIni(AcceptedMarkKeys());
const char kDisabledIni[] = "[Vorlap]\r\nEnable Plugin=0\r\nJust Start Play=1\r\n"
                            "Check for Song Name=0\r\nFadeIn=1\r\nMode=0\r\nFade time=7\r\n";

PlayerSetup OrderSetup(const std::string& name, const std::string& ini,
                       const std::vector<std::string>& lines) {
    PlayerSetup setup;
    setup.name = "orders-" + name;
    setup.ini = ini;
    setup.script = ThreeEntries();
    setup.script.push_back("calls watch");
    setup.script.insert(setup.script.end(), lines.begin(), lines.end());
    return setup;
}

// Messages the worker sent between two log indexes.
size_t WorkerMessagesBetween(const PlayerRun& run, size_t from, size_t to) {
    size_t count = 0;
    for (size_t i = from; i < to && i < run.events.size(); ++i) {
        if (run.events[i].event == "msg" && run.events[i].Field("from") == "other") {
            ++count;
        }
    }
    return count;
}

// The worker's own last call marks its end: the player's watcher logs the
// thread's end once it has woken, which on a busy machine may come after the
// quit that waited for it has returned.
void ExpectEndsBetween(const PlayerRun& run, long thread, size_t from, size_t to,
                       const std::string& what) {
    EXPECT_LT(ThreadEndIndex(run, thread), run.events.size())
        << "expected worker " << thread << " to end\n"
        << run.LogText();
    const size_t end = FirstWhere(run, 0, [&](const PlayerEvent& event) {
        return event.event == "thread-call" && event.Field("name") == "FreeLibraryAndExitThread" &&
               event.Number("caller") == thread;
    });
    EXPECT_TRUE(end > from && end < to)
        << "expected worker " << thread << " to end " << what << " (log lines " << from << " to "
        << to << "), got line " << end << "\n"
        << run.LogText();
}

void ExpectCleanEnd(const PlayerRun& run) {
    ASSERT_EQ(run.exitCode, 0) << run.LogText();
    const PlayerEvent* module = run.First("module");
    ASSERT_NE(module, nullptr) << run.LogText();
    EXPECT_EQ(module->Field("mapped"), "0") << "expected the DLL unloaded at exit\n"
                                            << run.LogText();
}

TEST(LifecycleOrders, InitAfterQuitTracksAndQuitsAgain) {
    PlayerRun run = RunPlayer(OrderSetup("init-quit-init-quit", kTrackingIni,
                                         {"at 2500 quit", "at 2700 init", "quit 5200"}));
    ExpectCleanEnd(run);
    const std::vector<long> workers = CreatedThreads(run);
    const std::vector<size_t> inits = IndexesOf(run, "init-return");
    const std::vector<size_t> quitCalls = IndexesOf(run, "quit-call");
    const std::vector<size_t> quitReturns = IndexesOf(run, "quit-return");
    ASSERT_EQ(workers.size(), 2u) << run.LogText();
    ASSERT_EQ(inits.size(), 2u) << run.LogText();
    ASSERT_EQ(quitReturns.size(), 2u) << run.LogText();
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE("session " + std::to_string(k + 1));
        EXPECT_GT(WorkerMessagesBetween(run, inits[k], quitCalls[k]), 0u)
            << "expected the session's worker to poll\n"
            << run.LogText();
        ExpectEndsBetween(run, workers[k], quitCalls[k], quitReturns[k], "inside its quit");
    }
    EXPECT_EQ(IniSection(run.ini, "Vorlap").size(), DefaultKeys().size()) << run.ini;
}

TEST(LifecycleOrders, InitAfterInitEndsTheFirstSession) {
    std::vector<std::string> lines = {"at 2500 init", "quit 5000"};
    if (HasSpeakers()) {
        lines.push_back("mixer watch");
    }
    PlayerRun run = RunPlayer(OrderSetup("init-init-quit", kTrackingIni, lines));
    ExpectCleanEnd(run);
    const std::vector<long> workers = CreatedThreads(run);
    const std::vector<size_t> initCalls = IndexesOf(run, "init-call");
    const std::vector<size_t> inits = IndexesOf(run, "init-return");
    ASSERT_EQ(workers.size(), 2u) << run.LogText();
    ASSERT_EQ(inits.size(), 2u) << run.LogText();
    ExpectEndsBetween(run, workers[0], initCalls[1], inits[1], "inside the second init");
    // As a quit would, the second init keeps the first session: it saves it
    // from the player's thread before it reads the file again.
    size_t saved = run.events.size();
    for (size_t i = initCalls[1]; i < inits[1]; ++i) {
        if (run.events[i].event == "ini-write" && run.events[i].Field("from") == "host") {
            saved = i;
            break;
        }
    }
    EXPECT_LT(saved, (size_t)inits[1])
        << "expected the first session saved inside the second init\n"
        << run.LogText();
    EXPECT_GT(WorkerMessagesBetween(run, inits[1], run.events.size()), 0u)
        << "expected the second session's worker to poll\n"
        << run.LogText();
    ExpectEndsBetween(run, workers[1], IndexesOf(run, "quit-call").at(0),
                      IndexesOf(run, "quit-return").at(0), "inside quit");
    if (HasSpeakers()) {
        // Each mixer handle is closed, the first before the second is opened.
        std::vector<std::string> order;
        for (const PlayerEvent& call : run.All("mixer-call")) {
            const std::string name = call.Field("name");
            if (name == "mixerOpen" || name == "mixerClose") {
                order.push_back(name);
            }
        }
        const std::vector<std::string> expected = {"mixerOpen", "mixerClose", "mixerOpen",
                                                   "mixerClose"};
        EXPECT_EQ(order, expected) << run.LogText();
    }
}

TEST(LifecycleOrders, ManyInitsLeaveNoHandlesBehind) {
    const int kInits = 12;
    std::vector<std::string> lines;
    for (int i = 1; i < kInits; ++i) {
        lines.push_back("at " + std::to_string(i * 200) + " init");
        if (i == 2 || i == kInits - 1) {
            lines.push_back("at " + std::to_string(i * 200 + 100) + " stats");
        }
    }
    lines.push_back("quit " + std::to_string(kInits * 200));
    PlayerRun run = RunPlayer(OrderSetup("many-inits", kDisabledIni, lines));
    ExpectCleanEnd(run);
    const std::vector<long> workers = CreatedThreads(run);
    const std::vector<size_t> inits = IndexesOf(run, "init-return");
    ASSERT_EQ(workers.size(), (size_t)kInits) << run.LogText();
    ASSERT_EQ(inits.size(), (size_t)kInits) << run.LogText();
    for (int i = 0; i + 1 < kInits; ++i) {
        ExpectEndsBetween(run, workers[i], inits[i], inits[i + 1], "inside the next init");
    }
    const std::vector<PlayerEvent> stats = run.All("stats");
    ASSERT_EQ(stats.size(), 2u) << run.LogText();
    const long early = stats[0].Number("handles-probed");
    const long late = stats[1].Number("handles-probed");
    // Fewer than one more handle per init in between: nothing an init takes
    // is left behind by the next one.
    EXPECT_LT(late - early, kInits - 3) << "expected no handle growth over " << kInits - 3
                                        << " inits, got " << early << " then " << late << "\n"
                                        << run.LogText();
}

TEST(LifecycleOrders, QuitWithoutInitDoesNothing) {
    PlayerSetup setup = OrderSetup("quit-alone", kTrackingIni, {"noinit", "quit 300"});
    PlayerRun run = RunPlayer(setup);
    ExpectCleanEnd(run);
    ASSERT_NE(run.First("quit-return"), nullptr) << run.LogText();
    EXPECT_TRUE(run.All("ini-write").empty()) << "expected no INI write\n" << run.LogText();
    EXPECT_TRUE(run.All("thread-call").empty()) << run.LogText();
    EXPECT_EQ(JoinTrace(MessageTrace(run)), "") << run.LogText();
    EXPECT_EQ(run.ini, setup.ini);
}

TEST(LifecycleOrders, ConfigBeforeInitShowsTheStoredOptions) {
    PlayerRun run = RunPlayer(OrderSetup(
        "config-first", kDisabledIni,
        {"noinit", "at 200 config", "at 400 dialog dump", "at 500 dialog close", "quit 800"}));
    ExpectCleanEnd(run);
    EXPECT_EQ(run.First("dialog-missing"), nullptr)
        << "expected a dialog owned by the player's window\n"
        << run.LogText();
    struct Shown {
        long id;
        const char* check;
    };
    const Shown expected[] = {
        {IDC_SAVE_WHILE_PLAYING, "1"}, {IDC_SAVE_ON_EXIT, "0"}, {IDC_ENABLE_PLUGIN, "0"},
        {IDC_CHECK_SONG_NAME, "0"},    {IDC_FADE_IN, "1"},      {IDC_JUST_START_PLAY, "1"}};
    const std::vector<PlayerEvent> controls = run.All("dialog-control");
    for (const Shown& shown : expected) {
        bool found = false;
        for (const PlayerEvent& control : controls) {
            if (control.Number("id") == shown.id) {
                found = true;
                EXPECT_EQ(control.Field("check"), shown.check) << "control " << shown.id;
            }
        }
        EXPECT_TRUE(found) << "expected control " << shown.id << "\n" << run.LogText();
    }
    bool label = false;
    for (const PlayerEvent& control : controls) {
        if (control.Number("id") == IDC_FADE_TIME_LABEL) {
            label = true;
            EXPECT_EQ(control.Field("text"), "Fade time: 07 sec");
        }
    }
    EXPECT_TRUE(label) << run.LogText();
    EXPECT_EQ(run.All("config-return").size(), 1u) << run.LogText();
    EXPECT_TRUE(run.All("ini-write").empty()) << run.LogText();
}

// OK in a dialog opened before init: init reads the file (the point to go
// back to) but keeps the options the user chose, here the plug-in switched on
// and a longer fade, so it restores; quit stores them. Init comes once the
// dialog has returned, however long a slow machine takes over it.
TEST(LifecycleOrders, OptionsChosenBeforeInitHoldThroughIt) {
    const std::string ini = VorlapIni(AcceptedMarkKeys({{"Enable Plugin", "0"}}));
    PlayerRun run = RunPlayer(
        OrderSetup("config-ok-then-init", ini,
                   {"noinit", "at 200 config", "at 300 dialog " + Click(IDC_ENABLE_PLUGIN),
                    "at 400 dialog " + Click(IDC_FADE_LONGER), "at 500 dialog " + Click(IDC_OK),
                    "after-config init", "quit-on U104 1"}));
    ExpectCleanEnd(run);
    const size_t init = IndexOf(run, "init-call");
    EXPECT_GT(init, IndexOf(run, "config-return")) << "expected init after the dialog\n"
                                                   << run.LogText();
    const size_t back = IndexOf(run, "init-return");
    ASSERT_LT(back, run.events.size()) << run.LogText();
    std::vector<std::string> trace;
    for (size_t i = init; i < back; ++i) {
        const PlayerEvent& event = run.events[i];
        if (event.event == "msg") {
            const std::string call = event.Field("call");
            const bool argument = call == "U121" || call == "U106";
            trace.push_back(argument ? call + ":" + event.Field("w") : call);
        }
    }
    EXPECT_EQ(JoinTrace(trace), "U335 U125 U104 U250 U121:1 C40045 C40046 U125 U106:5000 C40045")
        << "expected init to restore with the plug-in switched on\n"
        << run.LogText();
    EXPECT_GT(WorkerMessagesBetween(run, back, IndexOf(run, "quit-call")), 0u)
        << "expected the session tracked\n"
        << run.LogText();
    EXPECT_EQ(IniValue(run.ini, "Enable Plugin"), "1") << run.ini;
    EXPECT_EQ(IniValue(run.ini, "Fade time"), "3") << run.ini;
}

// The arrows of a dialog opened before init, with init coming while it is
// still open (2 s in the file, 4 s chosen): init keeps the chosen fade time,
// so the startup fade takes 101 steps of 40 ms, the label still tells the
// truth, and OK or the close box saves it at once, as in a running session.
TEST(LifecycleOrders, ArrowsBeforeInitHoldThroughAnInitWhileTheDialogIsOpen) {
    const std::string ini = VorlapIni(AcceptedMarkKeys({{"FadeIn", "1"}, {"Fade time", "2"}}));
    const struct {
        const char* name;
        std::string end; // how the dialog ends, after init
    } cases[] = {{"ok", Click(IDC_OK)}, {"close", "close"}};
    std::vector<PlayerSetup> setups;
    for (const auto& c : cases) {
        setups.push_back(OrderSetup(
            std::string("arrows-then-init-") + c.name, ini,
            {"noinit", "at 200 config", "at 300 dialog " + Click(IDC_FADE_LONGER),
             "at 400 dialog " + Click(IDC_FADE_LONGER), "at 500 init", "at 700 dialog dump",
             "at 800 dialog " + c.end, "after-config ini", "quit-on U104 1"}));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t n = 0; n < runs.size(); ++n) {
        SCOPED_TRACE(cases[n].name);
        const PlayerRun& run = runs[n];
        ExpectCleanEnd(run);
        const size_t init = IndexOf(run, "init-call");
        ASSERT_LT(init, IndexOf(run, "config-return")) << "expected init inside the dialog\n"
                                                       << run.LogText();
        for (const PlayerEvent& control : run.All("dialog-control")) {
            if (control.Number("id") == IDC_FADE_TIME_LABEL) {
                EXPECT_EQ(control.Field("text"), "Fade time: 04 sec") << run.LogText();
            }
        }
        // The worker polls once its fade is over: 101 pauses after a start
        // that came after init was called, since a wait never ends early.
        const size_t poll = FirstWhere(run, init, [](const PlayerEvent& event) {
            return event.event == "msg" && event.Field("from") == "other";
        });
        ASSERT_LT(poll, run.events.size()) << run.LogText();
        const unsigned fade = run.events[poll].time - run.events[init].time;
        EXPECT_GE(fade, 100u * 40)
            << "expected a fade of 4 s before the first poll, got " << fade << " ms\n"
            << run.LogText();
        // Written as the dialog ends, as a running session's changed option is.
        const PlayerEvent* ini = run.First("ini");
        ASSERT_NE(ini, nullptr) << run.LogText();
        EXPECT_EQ(IniValue(ini->Field("text"), "Fade time"), "4")
            << "expected the chosen fade time in plugin.ini once the dialog had ended\n"
            << run.LogText();
        EXPECT_EQ(IniValue(run.ini, "Fade time"), "4") << run.ini;
    }
}

// A second Configure before init, while the dialog is open: the open dialog
// keeps what it holds, the fade time moved with its arrows too, and OK hands
// that to the init that follows.
TEST(LifecycleOrders, ASecondConfigBeforeInitKeepsTheOpenDialogsFadeTime) {
    PlayerRun run =
        RunPlayer(OrderSetup("config-twice-before-init", kDisabledIni,
                             {"noinit", "at 200 config", "at 300 dialog " + Click(IDC_FADE_LONGER),
                              "at 400 config", "at 500 dialog dump",
                              "at 600 dialog " + Click(IDC_OK), "after-config init", "quit 1500"}));
    ExpectCleanEnd(run);
    const std::vector<size_t> returns = IndexesOf(run, "config-return");
    ASSERT_EQ(returns.size(), 2u) << run.LogText();
    EXPECT_GT(IndexOf(run, "init-call"), returns[1]) << "expected init after the dialog\n"
                                                     << run.LogText();
    bool label = false;
    for (const PlayerEvent& control : run.All("dialog-control")) {
        if (control.Number("id") == IDC_FADE_TIME_LABEL) {
            label = true;
            EXPECT_EQ(control.Field("text"), "Fade time: 08 sec") << run.LogText();
        }
    }
    EXPECT_TRUE(label) << run.LogText();
    EXPECT_EQ(IniValue(run.ini, "Fade time"), "8")
        << "expected the fade time the open dialog held\n"
        << run.ini;
    EXPECT_EQ(IniValue(run.ini, "Enable Plugin"), "0") << run.ini;
}

// A second Configure while the dialog is open behind the player's
// preferences brings that dialog to the front instead of opening another.
TEST(LifecycleOrders, ConfigInsideConfigLeavesTheOpenDialogWorking) {
    PlayerRun run = RunPlayer(
        OrderSetup("config-twice", kDisabledIni,
                   {"at 200 config", "at 300 prefs", "at 350 dialog dump", "at 400 config",
                    "at 500 dialog dump", "at 600 dialog " + Click(IDC_FADE_LONGER),
                    "at 700 dialog dump", "at 800 dialog close", "quit 1100"}));
    ExpectCleanEnd(run);
    const std::vector<PlayerEvent> windows = run.All("dialog-window");
    ASSERT_EQ(windows.size(), 3u) << run.LogText();
    EXPECT_EQ(windows[0].Field("in-front"), "0")
        << "expected the preferences over the dialog before the second config\n"
        << run.LogText();
    // Over the player's own windows; which process has the foreground is not
    // this run's to say, as other tests' players share Wine's desktop.
    EXPECT_EQ(windows[1].Field("in-front"), "1")
        << "expected the second config to bring the dialog to the front\n"
        << run.LogText();
    const std::vector<size_t> calls = IndexesOf(run, "config-call");
    const std::vector<size_t> returns = IndexesOf(run, "config-return");
    ASSERT_EQ(calls.size(), 2u) << run.LogText();
    ASSERT_EQ(returns.size(), 2u) << run.LogText();
    EXPECT_LT(returns[0], IndexOf(run, "dialog", calls[1]))
        << "expected the second config to return at once\n"
        << run.LogText();
    for (const PlayerEvent& action : run.All("dialog")) {
        EXPECT_EQ(action.Field("open"), "1") << "expected one dialog open\n" << run.LogText();
    }
    bool label = false;
    const size_t arrow = IndexOf(run, "dialog", IndexOf(run, "dialog", calls[1]) + 1);
    for (size_t i = arrow; i < run.events.size(); ++i) {
        const PlayerEvent& control = run.events[i];
        if (control.event == "dialog-control" && control.Number("id") == IDC_FADE_TIME_LABEL) {
            label = true;
            EXPECT_EQ(control.Field("text"), "Fade time: 08 sec")
                << "expected the open dialog's label to follow its arrow";
        }
    }
    EXPECT_TRUE(label) << run.LogText();
    EXPECT_EQ(IniValue(run.ini, "Fade time"), "8") << run.ini;
}

} // namespace
