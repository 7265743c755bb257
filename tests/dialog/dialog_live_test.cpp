// The options dialog opened through the player's config call and driven by
// clicks, seen from outside: the dialog's own dump, the INI file quit writes,
// the worker's queries in the player's message log and the speakers volume.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gen_vorlap/resource.h"
#include "harness/player_run.h"
#include "harness/run_reading.h"
#include "vorlap_version.h"

namespace {

// A mark the restore accepts against the one-entry playlist of Playlist().
const IniKeys kAccepted = Changed(
    DefaultKeys(),
    {{"FadeIn", "0"}, {"Mode", "0"}, {"Fade time", "5"}, {"Last Song Name", "1. Artist - Song"}});

// The dialog as one "dialog dump" showed it.
struct Dump {
    unsigned time = 0;
    PlayerEvent window;
    std::map<int, PlayerEvent> controls;
    long Check(int id) const { return controls.count(id) ? controls.at(id).Number("check") : -1; }
    std::string Text(int id) const {
        return controls.count(id) ? controls.at(id).Field("text") : "<no control>";
    }
};

std::vector<Dump> Dumps(const PlayerRun& run) {
    std::vector<Dump> dumps;
    for (const PlayerEvent& event : run.events) {
        if (event.event == "dialog-window") {
            dumps.push_back(Dump{event.time, event, {}});
        } else if (event.event == "dialog-control" && !dumps.empty()) {
            dumps.back().controls[(int)event.Number("id")] = event;
        }
    }
    return dumps;
}

// The shortest gap that can hold one of the worker's 2000 ms pauses between
// polls (Wine's clock may round a few ms off). A worker that waited a pause
// where it should go on at once shows a gap at least this long, however fast
// the machine; a ceiling guessed for the machine's speed would fail a slow one.
const unsigned kWholePauseMs = 1990;

// When each of the worker's polls began: its position query (105) from a
// thread not the player's, which comes once a poll, right after the index.
std::vector<unsigned> PollTimes(const PlayerRun& run) {
    std::vector<unsigned> times;
    for (const HostMessage& m : run.messages) {
        if (!m.fromHostThread && m.message == WM_USER && m.lParam == 105) {
            times.push_back(m.time);
        }
    }
    return times;
}

std::vector<unsigned> Between(const std::vector<unsigned>& times, unsigned from, unsigned to) {
    std::vector<unsigned> found;
    for (unsigned t : times) {
        if (t >= from && t <= to) {
            found.push_back(t);
        }
    }
    return found;
}

struct Scenario {
    std::string name;
    IniKeys options;
    std::vector<std::vector<std::string>> dialogs; // script lines of each config call
    unsigned quitAt;
    std::function<void(const PlayerRun&)> check;
};

// Runs the scenarios side by side, each in its own player, and checks each.
void RunScenarios(const std::vector<Scenario>& scenarios) {
    std::vector<PlayerSetup> setups;
    for (const Scenario& s : scenarios) {
        PlayerSetup setup;
        setup.name = "dialog-" + s.name;
        setup.ini = VorlapIni(Changed(kAccepted, s.options));
        setup.script = {"entry Artist - Song", "current 0", "volume 40000"};
        for (const auto& lines : s.dialogs) {
            setup.script.insert(setup.script.end(), lines.begin(), lines.end());
        }
        setup.script.push_back("quit " + std::to_string(s.quitAt));
        setups.push_back(setup);
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups, true);
    for (size_t i = 0; i < scenarios.size(); ++i) {
        SCOPED_TRACE(scenarios[i].name);
        const PlayerRun& run = runs[i];
        ASSERT_EQ(run.exitCode, 0) << Story(run);
        scenarios[i].check(run);
    }
}

void ExpectIni(const PlayerRun& run, const IniKeys& expected) {
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(IniValue(run.ini, key), value) << "INI key \"" << key << "\"" << Story(run);
    }
}

struct OpeningCase {
    const char* name;
    IniKeys stored;
    std::map<int, long> checks; // expected BM_GETCHECK of the buttons
    const char* label;
};

TEST(ConfigDialog, OpensShowingTheStoredOptionsCentredWithCaptionAndIcon) {
    const std::vector<OpeningCase> cases = {
        {"mode-7",
         {{"Mode", "7"}, {"Check for Song Name", "0"}, {"FadeIn", "1"}, {"Just Start Play", "1"}},
         {{IDC_SAVE_WHILE_PLAYING, 0},
          {IDC_SAVE_ON_EXIT, 1},
          {IDC_ENABLE_PLUGIN, 1},
          {IDC_CHECK_SONG_NAME, 0},
          {IDC_FADE_IN, 1},
          {IDC_JUST_START_PLAY, 1}},
         "Fade time: 05 sec"},
        {"disabled",
         {{"Enable Plugin", "0"}, {"Fade time", "12"}},
         {{IDC_SAVE_WHILE_PLAYING, 1},
          {IDC_SAVE_ON_EXIT, 0},
          {IDC_ENABLE_PLUGIN, 0},
          {IDC_CHECK_SONG_NAME, 1},
          {IDC_FADE_IN, 0},
          {IDC_JUST_START_PLAY, 0}},
         "Fade time: 12 sec"},
    };
    std::vector<Scenario> scenarios;
    for (const OpeningCase& c : cases) {
        scenarios.push_back(
            {std::string("open-") + c.name,
             c.stored,
             {DialogLines(300, {"dump", "close"})},
             1200,
             [c](const PlayerRun& run) {
                 const std::vector<Dump> dumps = Dumps(run);
                 ASSERT_EQ(dumps.size(), 1u) << Story(run);
                 const Dump& d = dumps[0];
                 EXPECT_EQ(d.window.Field("caption"), VORLAP_TITLE);
                 EXPECT_EQ(d.window.Field("icon-big"), "1") << "expected the big icon set";
                 const long width = d.window.Number("right") - d.window.Number("left");
                 const long height = d.window.Number("bottom") - d.window.Number("top");
                 EXPECT_EQ(d.window.Number("left"), (d.window.Number("full-cx") - width) / 2);
                 EXPECT_EQ(d.window.Number("top"), (d.window.Number("full-cy") - height) / 2);
                 for (const auto& [id, check] : c.checks) {
                     EXPECT_EQ(d.Check(id), check) << "button " << id;
                 }
                 EXPECT_EQ(d.Text(IDC_FADE_TIME_LABEL), c.label);
                 EXPECT_NE(d.Text(200), "") << "expected the about line";
             }});
    }
    RunScenarios(scenarios);
}

// OK applies the clicks: save-on-exit stops the worker's polls, and a later OK
// with save-while-playing brings them back at once and every two seconds.
TEST(ConfigDialog, OkStoresTheOptionsAndPausesOrContinuesTracking) {
    const std::vector<std::string> toggles = {Click(IDC_CHECK_SONG_NAME), Click(IDC_FADE_IN),
                                              Click(IDC_JUST_START_PLAY)};
    std::vector<std::string> onExit = toggles;
    onExit.insert(onExit.begin(), Click(IDC_SAVE_ON_EXIT));
    onExit.push_back(Click(IDC_OK));
    std::vector<std::string> whilePlaying = toggles;
    whilePlaying.insert(whilePlaying.begin(), Click(IDC_SAVE_WHILE_PLAYING));
    whilePlaying.push_back(Click(IDC_OK));

    const std::vector<Scenario> scenarios = {
        {"ok-save-on-exit",
         {},
         {DialogLines(2500, onExit)},
         8000,
         [](const PlayerRun& run) {
             ExpectIni(run, {{"Mode", "1"},
                             {"Check for Song Name", "0"},
                             {"FadeIn", "1"},
                             {"Just Start Play", "1"},
                             {"Enable Plugin", "1"},
                             {"Fade time", "5"}});
             ASSERT_EQ(OkClickTimes(run).size(), 1u) << Story(run);
             const unsigned ok = OkClickTimes(run)[0];
             const std::vector<unsigned> polls = PollTimes(run);
             EXPECT_FALSE(Between(polls, 0, ok).empty())
                 << "expected polls before OK" << Story(run);
             // A query the worker sent before the click is answered when the
             // player next takes messages, maybe after it; a worker left
             // running would poll every pause until quit.
             const std::vector<unsigned> late = Between(polls, ok, ~0u);
             EXPECT_LE(late.size(), 1u) << "expected no poll after OK but one under way, got "
                                        << late.size() << Story(run);
         }},
        {"ok-save-while-playing",
         {{"Mode", "1"}},
         {DialogLines(500, {Click(IDC_SAVE_ON_EXIT), Click(IDC_OK)}),
          DialogLines(3500, whilePlaying)},
         9000,
         [](const PlayerRun& run) {
             ExpectIni(run, {{"Mode", "0"},
                             {"Check for Song Name", "0"},
                             {"FadeIn", "1"},
                             {"Just Start Play", "1"},
                             {"Enable Plugin", "1"}});
             const std::vector<unsigned> oks = OkClickTimes(run);
             ASSERT_EQ(oks.size(), 2u) << Story(run);
             const std::vector<unsigned> polls = PollTimes(run);
             const std::vector<unsigned> paused = Between(polls, oks[0] + 100, oks[1] - 1);
             EXPECT_TRUE(paused.empty()) << "expected no poll while paused, got one at "
                                         << paused[0] << " ms" << Story(run);
             const std::vector<unsigned> after = Between(polls, oks[1], ~0u);
             ASSERT_GE(after.size(), 2u) << "expected polls after OK" << Story(run);
             EXPECT_LT(after[0] - oks[1], kWholePauseMs)
                 << "expected the first poll at once, not after a pause, got it "
                 << after[0] - oks[1] << " ms after OK" << Story(run);
             // One pause a cycle: none shorter, and none holding a second
             // one against the quickest gap of the run, which a busy
             // machine stretches as it does the others.
             unsigned quickest = ~0u;
             for (size_t i = 1; i < after.size(); ++i) {
                 const unsigned gap = after[i] - after[i - 1];
                 EXPECT_GE(gap, kWholePauseMs)
                     << "expected polls 2 s apart, got " << gap << " ms" << Story(run);
                 quickest = gap < quickest ? gap : quickest;
             }
             EXPECT_LT(quickest, kWholePauseMs * 3 / 2)
                 << "expected one pause a cycle, got " << quickest << " ms as the quickest"
                 << Story(run);
             for (size_t i = 1; i < after.size(); ++i) {
                 const unsigned gap = after[i] - after[i - 1];
                 EXPECT_LT(gap, quickest + kWholePauseMs)
                     << "expected no cycle to hold a second pause, got " << gap << " ms against "
                     << quickest << " ms for the quickest" << Story(run);
             }
         }},
    };
    RunScenarios(scenarios);
}

struct ArrowCase {
    const char* name;
    const char* stored;
    std::vector<int> clicks;
    std::vector<std::string> labels; // at opening, then after each click
    const char* saved;
};

// The arrows never leave 1..20; a stored value outside is shown as it is and
// the first click brings it inside. The close box keeps what they did.
TEST(ConfigDialog, ArrowsKeepTheFadeTimeWithinOneToTwenty) {
    const std::vector<ArrowCase> cases = {
        {"top",
         "19",
         {IDC_FADE_LONGER, IDC_FADE_LONGER, IDC_FADE_SHORTER},
         {"19", "20", "20", "19"},
         "19"},
        {"bottom",
         "2",
         {IDC_FADE_SHORTER, IDC_FADE_SHORTER, IDC_FADE_LONGER},
         {"02", "01", "01", "02"},
         "2"},
        {"zero-longer", "0", {IDC_FADE_LONGER}, {"0", "01"}, "1"},
        {"zero-shorter", "0", {IDC_FADE_SHORTER}, {"0", "01"}, "1"},
        {"minus-one-longer", "-1", {IDC_FADE_LONGER}, {"255", "20"}, "20"},
        {"minus-one-shorter",
         "-1",
         {IDC_FADE_SHORTER, IDC_FADE_SHORTER},
         {"255", "20", "19"},
         "19"},
    };
    std::vector<Scenario> scenarios;
    for (const ArrowCase& c : cases) {
        std::vector<std::string> actions = {"dump"};
        for (int id : c.clicks) {
            actions.push_back(Click(id));
            actions.push_back("dump");
        }
        actions.push_back("close");
        scenarios.push_back({std::string("arrows-") + c.name,
                             {{"Fade time", c.stored}},
                             {DialogLines(300, actions)},
                             300 + 100 * (unsigned)actions.size() + 500,
                             [c](const PlayerRun& run) {
                                 std::vector<std::string> labels;
                                 for (const Dump& d : Dumps(run)) {
                                     labels.push_back(d.Text(IDC_FADE_TIME_LABEL));
                                 }
                                 std::vector<std::string> expected;
                                 for (const std::string& label : c.labels) {
                                     expected.push_back("Fade time: " + label + " sec");
                                 }
                                 EXPECT_EQ(labels, expected) << Story(run);
                                 EXPECT_EQ(IniValue(run.ini, "Fade time"), c.saved) << Story(run);
                             }});
    }
    RunScenarios(scenarios);
}

// Neither the close box nor Esc applies the clicks or pauses the worker; Esc
// does not even end the dialog. Stored mode 7 stays 7 in the file.
TEST(ConfigDialog, CloseBoxAndEscChangeNothingButTheFadeTime) {
    const std::vector<std::string> clicks = {Click(IDC_SAVE_WHILE_PLAYING),
                                             Click(IDC_CHECK_SONG_NAME), Click(IDC_FADE_IN),
                                             Click(IDC_JUST_START_PLAY), Click(IDC_ENABLE_PLUGIN)};
    std::vector<std::string> closed = clicks;
    closed.push_back(Click(IDC_FADE_LONGER));
    closed.push_back("close");
    std::vector<std::string> escaped = clicks;
    escaped.push_back("key esc");
    escaped.push_back("dump");
    escaped.push_back("close");
    const IniKeys stored = {{"Mode", "7"},
                            {"Check for Song Name", "1"},
                            {"FadeIn", "0"},
                            {"Just Start Play", "0"},
                            {"Enable Plugin", "1"}};
    auto unchanged = [stored](const char* fadeTime) {
        return [stored, fadeTime](const PlayerRun& run) {
            IniKeys expected = stored;
            expected.push_back({"Fade time", fadeTime});
            ExpectIni(run, expected);
            // The worker goes on as it was: its polls carry on after the dialog.
            const unsigned closedAt = run.TimeOf("config-return");
            EXPECT_FALSE(Between(PollTimes(run), closedAt, ~0u).empty())
                << "expected polls after the dialog ended" << Story(run);
        };
    };
    const std::vector<Scenario> scenarios = {
        {"close-box", stored, {DialogLines(500, closed)}, 4500, unchanged("6")},
        {"esc",
         stored,
         {DialogLines(500, escaped)},
         4500,
         [unchanged](const PlayerRun& run) {
             unchanged("5")(run);
             const std::vector<Dump> dumps = Dumps(run);
             ASSERT_EQ(dumps.size(), 1u) << "expected the dialog open after Esc" << Story(run);
             EXPECT_GT(run.TimeOf("config-return"), dumps[0].time)
                 << "expected the dialog to end only with the close box" << Story(run);
         }},
    };
    RunScenarios(scenarios);
}

// A refused restore leaves the worker idle; OK with "Enable plugin" and
// save-while-playing starts tracking at once, without a fade.
TEST(ConfigDialog, OkAfterARefusedRestoreStartsTrackingWithoutTouchingTheVolume) {
    ASSERT_TRUE(HasSpeakers()) << "expected the null sound card's speakers volume";
    const std::vector<Scenario> scenarios = {
        {"refused-then-ok",
         {{"Last Song Name", "Another Song"}, {"FadeIn", "1"}, {"Mode", "1"}},
         {DialogLines(1000, {"dump", Click(IDC_ENABLE_PLUGIN), Click(IDC_SAVE_WHILE_PLAYING),
                             Click(IDC_OK)})},
         6000,
         [](const PlayerRun& run) {
             ASSERT_EQ(run.boxes.size(), 1u) << "expected the refusal's box" << Story(run);
             EXPECT_EQ(run.boxes[0].text, "Playlist changed, plugin disabled.");
             const std::vector<Dump> dumps = Dumps(run);
             ASSERT_EQ(dumps.size(), 1u) << Story(run);
             EXPECT_EQ(dumps[0].Check(IDC_ENABLE_PLUGIN), 0)
                 << "expected the refusal to clear Enabled";
             ASSERT_EQ(OkClickTimes(run).size(), 1u) << Story(run);
             const unsigned ok = OkClickTimes(run)[0];
             const std::vector<unsigned> polls = PollTimes(run);
             EXPECT_TRUE(Between(polls, 0, ok - 1).empty())
                 << "expected no poll before OK" << Story(run);
             const std::vector<unsigned> after = Between(polls, ok, ~0u);
             ASSERT_FALSE(after.empty()) << "expected tracking after OK" << Story(run);
             EXPECT_LT(after[0] - ok, kWholePauseMs)
                 << "expected the first poll at once, not after a pause, got it " << after[0] - ok
                 << " ms after OK" << Story(run);
             // The refusal sets the startup volume again inside init; after
             // that nothing may move it. The 5 ms volume poll may report that
             // last change inside init a little after init returned.
             const PlayerEvent* startup = run.First("volume-at");
             ASSERT_NE(startup, nullptr) << Story(run);
             const unsigned initEnd = run.TimeOf("init-return");
             for (const VolumeSample& sample : run.volumes) {
                 if (sample.time <= initEnd) {
                     continue;
                 }
                 EXPECT_EQ(sample.volume, startup->Number("value"))
                     << "expected the volume untouched after init, got " << sample.volume << " at "
                     << sample.time << " ms" << Story(run);
             }
             ExpectIni(run, {{"Enable Plugin", "1"}, {"Mode", "0"}});
         }},
    };
    RunScenarios(scenarios);
}

} // namespace
