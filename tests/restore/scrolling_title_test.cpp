// The player's scrolling title (the usual one and " *** ", turned one byte at
// a time) with the shipped DLL: the worker saves the whole song name at any
// turn, and the restore accepts a turned title; titles that only hold "***"
// or "- Winamp" keep the usual cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "restore_checks.h"

namespace {

const char kBravo[] = "2. Bravo Long Name For Scrolling";

std::vector<std::string> Playlist() {
    return {"entry Alpha - One", "entry Bravo Long Name For Scrolling",
            "entry Stars *** Of *** Night", "entry Band - Winamp Tribute",
            "entry Odd- Winamp *** Mix"};
}

std::string Turned(const std::string& ring, size_t by) {
    by %= ring.size();
    return ring.substr(by) + ring.substr(0, by);
}

// How far the title is turned from ring; -1 when it is no turn of it.
int TurnOf(const std::string& title, const std::string& ring) {
    for (size_t by = 0; by < ring.size(); ++by) {
        if (Turned(ring, by) == title) {
            return (int)by;
        }
    }
    return -1;
}

// The title the window showed at a place in the log: the last one logged
// before it.
std::string TitleAt(const PlayerRun& run, size_t index) {
    std::string title;
    for (size_t i = 0; i < index && i < run.events.size(); ++i) {
        if (run.events[i].event == "title") {
            title = run.events[i].Field("text");
        }
    }
    return title;
}

struct NameWrite {
    size_t index;
    bool fromWorker;
    std::string name; // "Last Song Name" as written; "<none>" without the key
};

// "Last Song Name" in every write of the section and every point file
// written, in log order.
std::vector<NameWrite> NameWrites(const PlayerRun& run) {
    const std::string key = "Last Song Name=";
    std::vector<NameWrite> writes;
    for (const SavedSection& saved : SavedSections(run)) {
        const std::string lines = "\n" + saved.lines + "\n";
        size_t at = lines.find("\n" + key);
        std::string name = "<none>";
        if (at != std::string::npos) {
            at += 1 + key.size();
            name = lines.substr(at, lines.find('\n', at) - at);
        }
        writes.push_back(NameWrite{saved.eventIndex, saved.fromWorker, name});
    }
    return writes;
}

// A restore of entry index, playing at 5 s, saved while playing, with the
// name check on.
PlayerSetup ScrollingSetup(const std::string& name, const IniKeys& changes,
                           const std::vector<std::string>& lines) {
    PlayerSetup setup;
    setup.name = "scrolling-" + name;
    setup.ini = VorlapIni(AcceptedMarkKeys(changes));
    setup.script = Playlist();
    setup.script.push_back("calls watch");
    setup.script.push_back("files watch");
    setup.script.insert(setup.script.end(), lines.begin(), lines.end());
    return setup;
}

// The whole restore: the probe, then the stored point and state put back.
std::string Restored(int index, const std::string& play) {
    return "U335 U125 U104 U250 U121:" + std::to_string(index) + " C40045 C40046 U125 U106:5000" +
           play;
}

void ExpectRestoredAndSaved(const PlayerRun& run, int index, const std::string& name) {
    EXPECT_EQ(RefusalBoxes(run), 0) << "expected no \"" << kRefusedBox << "\" box" << Story(run);
    EXPECT_EQ(InitTrace(run), Restored(index, " C40045")) << Story(run);
    const PlayerState state = StateAfterInit(run);
    EXPECT_TRUE(state.logged && state.current == index && state.state == 1 &&
                state.position >= 5000)
        << "expected entry " << index << " playing from 5000 ms, got entry " << state.current
        << " state " << state.state << " at " << state.position << " ms" << Story(run);
    const std::vector<NameWrite> writes = NameWrites(run);
    int fromWorker = 0;
    for (const NameWrite& write : writes) {
        fromWorker += write.fromWorker ? 1 : 0;
        EXPECT_EQ(write.name, name) << "write at log line " << write.index << " with the title \""
                                    << TitleAt(run, write.index) << "\"";
    }
    EXPECT_GE(fromWorker, 1) << "expected a save from the worker" << Story(run);
    EXPECT_EQ(IniValue(run.ini, "Last Song Name"), name) << run.ini;
    EXPECT_EQ(IniValue(run.ini, "Enable Plugin"), "1") << run.ini;
}

// The title turns every few tens of ms while the worker polls four times;
// each save holds the whole name, whatever the turn.
TEST(ScrollingTitle, WorkerSavesTheWholeNameAtAnyTurn) {
    const struct {
        const char* name;
        const char* status;
        const char* scroll;
        std::string ring;    // the title while the worker polls, unturned
        bool writesEachPoll; // the position moves; paused, the section stays as it is
    } cases[] = {
        {"Playing", "1", "scroll 31", std::string(kBravo) + " - Winamp *** ", true},
        {"Paused", "3", "scroll 53", std::string(kBravo) + " - Winamp [Paused] *** ", false},
    };
    std::vector<PlayerSetup> setups;
    for (const auto& c : cases) {
        setups.push_back(ScrollingSetup(std::string("worker-") + c.name,
                                        {{"Winamp Status", c.status}, {"Last Song Name", kBravo}},
                                        {c.scroll, "quit-on U105 5"}));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const PlayerRun& run = runs[i];
        ASSERT_EQ(run.exitCode, 0) << Story(run);
        EXPECT_EQ(RefusalBoxes(run), 0) << Story(run);
        std::vector<int> turns;
        int fromWorker = 0;
        for (const NameWrite& write : NameWrites(run)) {
            const std::string title = TitleAt(run, write.index);
            EXPECT_EQ(write.name, kBravo)
                << "write at log line " << write.index << " with the title \"" << title << "\"";
            if (write.fromWorker) {
                ++fromWorker;
                turns.push_back(TurnOf(title, cases[i].ring));
            }
        }
        if (cases[i].writesEachPoll) {
            EXPECT_GE(fromWorker, 4) << "expected a save in each of four polls" << Story(run);
        } else {
            // The paused point and the name read from every turn are one
            // section: a name read turned would have changed it.
            EXPECT_LE(fromWorker, 1) << "expected no save of an unchanged section" << Story(run);
            turns.clear();
            for (size_t e = 0; e < run.events.size(); ++e) {
                const PlayerEvent& event = run.events[e];
                if (event.event == "msg" && event.Field("from") == "other" &&
                    event.Field("call") == "U104") {
                    turns.push_back(TurnOf(TitleAt(run, e), cases[i].ring));
                }
            }
        }
        // The scenario's own figure: the worker read the title while it was
        // turned, not only at its start.
        std::string seen;
        bool turned = false;
        for (int turn : turns) {
            seen += " " + std::to_string(turn);
            turned = turned || turn > 0;
        }
        EXPECT_TRUE(turned) << "expected a read at a turned title, got the turns" << seen
                            << Story(run);
        EXPECT_EQ(IniValue(run.ini, "Last Song Name"), kBravo) << run.ini;
    }
}

// The restore reads the paused title of entry 1 at a fixed turn: inside the
// name, across " - Winamp", inside the suffix, across " *** ".
TEST(ScrollingTitle, RestoreAcceptsATurnedTitle) {
    const std::string paused = std::string(kBravo) + " - Winamp [Paused] *** ";
    const size_t turns[] = {10, paused.find(" - Winamp") + 6, paused.find("[Paused]") + 3,
                            paused.find(" *** ") + 2};
    std::vector<PlayerSetup> setups;
    for (size_t turn : turns) {
        setups.push_back(ScrollingSetup("restore-" + std::to_string(turn),
                                        {{"Last Song Name", kBravo}},
                                        {"scroll-at " + std::to_string(turn), "quit 300"}));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("turned by " + std::to_string(turns[i]));
        const PlayerRun& run = runs[i];
        ASSERT_EQ(run.exitCode, 0) << Story(run);
        // The title as the restore read it: right after it asked for the
        // index its Play and Pause left (the probe's eighth message).
        const size_t asked = NthIndexOf(run, "msg", 7);
        ASSERT_LT(asked, run.events.size()) << Story(run);
        const size_t read = asked + 1;
        EXPECT_EQ(TitleAt(run, read), Turned(paused, turns[i])) << Story(run);
        ExpectRestoredAndSaved(run, 1, kBravo);
    }
}

// Unscrolled titles holding "***" or "- Winamp": the name is the usual cut
// (after the first " - Winamp"), for the restore and for the worker alike.
TEST(ScrollingTitle, UnscrolledTitlesKeepTheUsualCut) {
    const struct {
        int index;
        const char* name;
    } cases[] = {
        {2, "3. Stars *** Of *** Night"},
        {3, "4. Band"},
        {4, "5. Odd- Winamp *** Mix"},
    };
    std::vector<PlayerSetup> setups;
    for (const auto& c : cases) {
        setups.push_back(ScrollingSetup(
            "unscrolled-" + std::to_string(c.index),
            {{"Playlist Position", std::to_string(c.index)}, {"Last Song Name", c.name}},
            {"quit 300"}));
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(runs[i].exitCode, 0) << Story(runs[i]);
        ExpectRestoredAndSaved(runs[i], cases[i].index, cases[i].name);
    }
}

} // namespace
