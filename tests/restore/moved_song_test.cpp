// A remembered song found where it moved in the playlist, with the shipped
// DLL in the simulated player: the restore asks the player for the file at
// the remembered place and, when another file or none stands there, looks for
// the remembered one from that place outward; the worker keeps each point
// with its entry's file; a playlist reordered between two starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "restore_checks.h"

namespace {

// The player's library: entry i of Playlist({i}) is "Some Artist - <name>"
// with file kFiles[i].
const char* const kNames[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
const char* const kFiles[] = {"D:\\Music\\Alpha.mp3", "D:\\Music\\Beta.mp3", "D:\\Music\\Gamma.mp3",
                              "D:\\Music\\Delta.mp3", "D:\\Music\\Epsilon.mp3"};
const int kGamma = 2;

// A path as a script line takes it: every backslash doubled.
std::string Escaped(const std::string& path) {
    std::string out;
    for (char c : path) {
        out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return out;
}

std::string FileLine(int entry, const std::string& path) {
    return "file " + std::to_string(entry) + " " + Escaped(path);
}

// The songs of the library in the given order, each with its file.
std::vector<std::string> Playlist(const std::vector<int>& songs) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < songs.size(); ++i) {
        lines.push_back(std::string("entry Some Artist - ") + kNames[songs[i]]);
        lines.push_back(FileLine((int)i, kFiles[songs[i]]));
    }
    return lines;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

IniKeys Without(IniKeys keys, const std::string& key) {
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](const auto& entry) { return entry.first == key; }),
               keys.end());
    return keys;
}

// Before each start the player stands on entry 1, playing, 12 s in: a
// refusal puts it back there.
const std::vector<std::string> kBefore = {"current 1", "state 1", "position 12000"};

struct MovedCase {
    std::string name;
    IniKeys stored;                 // the section the start finds
    std::vector<std::string> lines; // the playlist and anything else
    std::string search;             // the messages between the player's state and the selection
    int entry;                      // the entry selected
    bool refused;
};

// Entry 2, Gamma, remembered 30 s in, playing, with its name and file.
IniKeys GammaKeys(const IniKeys& changes = {}) {
    return Changed(StoredKeys({{"Last File", kFiles[kGamma]}}), changes);
}

MovedCase Found(const std::string& name, const std::vector<std::string>& lines,
                const std::string& search, int entry, const IniKeys& changes = {}) {
    return MovedCase{name, GammaKeys(changes), lines, search, entry, false};
}

MovedCase AsBefore(const std::string& name, const IniKeys& stored,
                   const std::vector<std::string>& lines, const std::string& search, bool refused) {
    return MovedCase{name, stored, lines, search, 2, refused};
}

std::vector<MovedCase> Cases() {
    const std::vector<std::string> moved = Playlist({0, 1, 3, 4, 2});
    const std::string outward = "U214:2 U124 U214:1 U214:3 U214:0 U214:4";
    return {
        Found("SamePlace", Playlist({0, 1, 2, 3, 4}), "U214:2", 2),
        Found("SamePlaceNamedInAnotherCase", Playlist({0, 1, 2, 3, 4}), "U214:2", 2,
              {{"Last File", "d:\\MUSIC\\gamma.MP3"}}),
        Found("MovedLater", moved, outward, 4),
        Found("MovedEarlier", Playlist({2, 0, 1, 3, 4}), "U214:2 U124 U214:1 U214:3 U214:0", 0),
        // The same name at the remembered place, another file: the file wins.
        Found("NamesakeAtTheOldPlace",
              Joined(Playlist({0, 1, 2, 3, 2}), {FileLine(2, "D:\\Live\\Gamma.mp3")}), outward, 4),
        Found("TwiceTheNearerOne", Playlist({2, 0, 1, 2, 3}), "U214:2 U124 U214:1 U214:3", 3),
        Found("TwiceAsNearTheLowerOne", Playlist({0, 2, 1, 2, 4}), "U214:2 U124 U214:1", 1),
        Found("ShuffleOn", Joined(moved, {"shuffle 1"}), outward, 4),
        // Without the name check the index alone would take Delta for it.
        Found("WithoutTheNameCheck", moved, outward, 4, {{"Check for Song Name", "0"}}),
        // The playlist got shorter than the remembered place.
        Found("PlaylistShorterThanThePlace", Playlist({2, 0}), "U214:2 U211:2 U124 U214:1 U214:0",
              0),
        AsBefore("FileGoneRefused", GammaKeys(), Playlist({0, 1, 3, 4}),
                 "U214:2 U124 U214:1 U214:3 U214:0", true),
        AsBefore("OlderSectionWithoutTheKeyRefused", Without(GammaKeys(), "Last File"), moved, "",
                 true),
        AsBefore("PlayerWithoutTheMessagesRefused", GammaKeys(),
                 Joined(moved, {"file-messages off"}), "U214:2 U211:2 U124", true),
        // No check at all: the remembered place is restored, as always.
        AsBefore("JustStartPlayTakesThePlace", GammaKeys({{"Just Start Play", "1"}}), moved, "",
                 false),
    };
}

std::string ExpectedTrace(const MovedCase& c) {
    std::string trace = "U335 U125 U104 U250 " + (c.search.empty() ? "" : c.search + " ") +
                        "U121:" + std::to_string(c.entry) + " C40045 C40046 U125";
    return trace + (c.refused ? " U121:1 C40045" : " U106:30000 C40045");
}

TEST(MovedSong, EveryCaseThroughTheDll) {
    const std::vector<MovedCase> cases = Cases();
    std::vector<PlayerSetup> setups;
    for (const MovedCase& c : cases) {
        PlayerSetup setup;
        setup.name = "restore-moved-" + c.name;
        setup.ini = VorlapIni(c.stored);
        setup.script = Joined(c.lines, Joined(kBefore, {"quit 300"}));
        setups.push_back(setup);
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t i = 0; i < cases.size(); ++i) {
        const MovedCase& c = cases[i];
        const PlayerRun& run = runs[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run.exitCode, 0) << run.LogText();
        EXPECT_EQ(InitTrace(run), ExpectedTrace(c));
        EXPECT_EQ(RefusalBoxes(run), c.refused ? 1 : 0);
        const PlayerState after = StateAfterInit(run);
        ASSERT_TRUE(after.logged) << run.LogText();
        EXPECT_EQ(after.current, c.refused ? 1 : c.entry) << "entry when init returned";
        EXPECT_EQ(after.state, 1) << "play state when init returned";
        // The 20 s fade keeps the worker from polling: quit writes the mark
        // as the restore left it, which follows the song to its new place
        // and takes the name its title shows there. An older section gains
        // the key, empty.
        const IniKeys stored = Changed(DefaultKeys(), c.stored);
        const std::string there = std::to_string(c.entry + 1) + ". Some Artist - Gamma";
        ExpectSection(run.ini,
                      c.refused ? Changed(stored, {{"Enable Plugin", "0"}})
                                : Changed(stored, {{"Playlist Position", std::to_string(c.entry)},
                                                   {"Last Song Name", there}}));
    }
}

// Every entry of a long playlist asked for its file at most once, the song
// found at its end.
TEST(MovedSong, TwentyThousandEntriesEachAskedOnce) {
    const int entries = 20000;
    PlayerSetup setup;
    setup.name = "restore-moved-twenty-thousand";
    setup.ini = VorlapIni(GammaKeys());
    for (int i = 0; i < entries; ++i) {
        setup.script.push_back("entry Song " + std::to_string(i));
        setup.script.push_back(
            FileLine(i, i == entries - 1 ? kFiles[kGamma] : "D:\\Music\\" + std::to_string(i)));
    }
    setup.script.insert(setup.script.end(), kBefore.begin(), kBefore.end());
    setup.script.push_back("quit 300");
    PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 0) << run.LogText().substr(0, 4000);

    std::set<int> asked;
    int questions = 0;
    for (const HostMessage& m : run.messages) {
        if (m.fromHostThread && m.lParam == 214) {
            asked.insert(m.wParam);
            ++questions;
        }
    }
    EXPECT_EQ(questions, entries) << "expected each entry's file asked once";
    EXPECT_EQ((int)asked.size(), entries) << "expected every entry asked";
    EXPECT_EQ(RefusalBoxes(run), 0);
    EXPECT_EQ(StateAfterInit(run).current, entries - 1);
    EXPECT_EQ(IniValue(run.ini, "Playlist Position"), std::to_string(entries - 1));
}

// Two starts: the first tracks a session the listener plays (the section
// missing, so nothing is restored), the second starts with the playlist
// reordered and finds the song the first one played last.
TEST(MovedSong, TheNextStartFindsTheLastSongPlayedAfterAReorder) {
    const struct {
        const char* name;
        std::vector<std::string> session; // the first start's own lines
        int played;                       // the entry the first quit stores
        const char* move;                 // the reorder before the second start
        std::string search;
        int found;
    } cases[] = {
        {"Played", {"current 2"}, 2, "move 2 0", "U214:2 U124 U214:1 U214:3 U214:0", 0},
        {"SwitchedDuringTheSession",
         {"current 1", "at 500 select 3", "at 500 play"},
         3,
         "move 3 1",
         "U214:3 U124 U214:2 U214:4 U214:1",
         1},
    };
    std::vector<PlayerSetup> firsts;
    for (const auto& c : cases) {
        PlayerSetup first;
        first.name = std::string("restore-moved-first-") + c.name;
        first.writeIni = false;
        first.script = Joined(Playlist({0, 1, 2, 3, 4}), c.session);
        first.script.insert(first.script.end(), {"state 1", "position 12000", "quit-on U104 3"});
        firsts.push_back(first);
    }
    const std::vector<PlayerRun> firstRuns = RunPlayers(firsts);
    std::vector<PlayerSetup> seconds;
    for (size_t i = 0; i < firstRuns.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const PlayerRun& run = firstRuns[i];
        ASSERT_EQ(run.exitCode, 0) << run.LogText();
        EXPECT_EQ(IniValue(run.ini, "Playlist Position"), std::to_string(cases[i].played))
            << run.ini;
        EXPECT_EQ(IniValue(run.ini, "Last File"), kFiles[cases[i].played]) << run.ini;
        PlayerSetup second;
        second.name = std::string("restore-moved-second-") + cases[i].name;
        second.ini = run.ini;
        second.script = Joined(Playlist({0, 1, 2, 3, 4}), {cases[i].move});
        second.script.insert(second.script.end(), kBefore.begin(), kBefore.end());
        second.script.push_back("quit 300");
        seconds.push_back(second);
    }
    const std::vector<PlayerRun> secondRuns = RunPlayers(seconds);
    for (size_t i = 0; i < secondRuns.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const PlayerRun& run = secondRuns[i];
        ASSERT_EQ(run.exitCode, 0) << run.LogText();
        const std::string seek = IniValue(seconds[i].ini, "Seek of File");
        EXPECT_EQ(InitTrace(run), "U335 U125 U104 U250 " + cases[i].search +
                                      " U121:" + std::to_string(cases[i].found) +
                                      " C40045 C40046 U125 U106:" + seek + " C40045");
        EXPECT_EQ(RefusalBoxes(run), 0) << run.LogText();
        EXPECT_EQ(StateAfterInit(run).current, cases[i].found);
    }
}

// The value of key in a section's lines as the player logs a section write.
std::string KeyInLines(const std::string& lines, const std::string& key) {
    const std::string text = "\n" + lines + "\n";
    const size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) {
        return "<none>";
    }
    const size_t begin = at + key.size() + 2;
    return text.substr(begin, text.find('\n', begin) - begin);
}

// The listener changes the playlist between the worker's index query and its
// file query: the point then taken is not stored with the file (or the name)
// of the entry that took its place. Every point file the worker writes, and
// the section quit writes, holds a point, a name and a file of one entry.
TEST(MovedSong, APointIsNeverStoredWithAnotherEntrysFile) {
    const std::vector<std::string> playlist = {
        "entry Alpha - One",   FileLine(0, "D:\\Music\\One.mp3"),
        "entry Beta - Two",    FileLine(1, "D:\\Music\\Two.mp3"),
        "entry Gamma - Three", FileLine(2, "D:\\Music\\Three.mp3")};
    const std::string two = "1|2. Beta - Two|D:\\Music\\Two.mp3";
    const struct {
        const char* name;
        std::vector<std::string> change; // after the second poll's play-state answer
        std::set<std::string> points;    // position|name|file, as the sections may hold them
        std::string last;
    } cases[] = {
        {"EntryMovedUp",
         {"after-answer U104 2 move 1 0"},
         {two, "0|1. Beta - Two|D:\\Music\\Two.mp3"},
         "0|1. Beta - Two|D:\\Music\\Two.mp3"},
        {"SongSwitched",
         {"after-answer U104 2 select 2", "after-answer U104 2 play"},
         {two, "2|3. Gamma - Three|D:\\Music\\Three.mp3"},
         "2|3. Gamma - Three|D:\\Music\\Three.mp3"},
    };
    std::vector<PlayerSetup> setups;
    for (const auto& c : cases) {
        PlayerSetup setup;
        setup.name = std::string("restore-moved-poll-") + c.name;
        setup.ini = VorlapIni(AcceptedMarkKeys({{"Last File", "D:\\Music\\Two.mp3"}}));
        setup.script = Joined(playlist, c.change);
        setup.script.insert(setup.script.end(), {"calls watch", "files watch", "quit-on U104 4"});
        setups.push_back(setup);
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const PlayerRun& run = runs[i];
        ASSERT_EQ(run.exitCode, 0) << run.LogText();
        ASSERT_EQ(RefusalBoxes(run), 0) << run.LogText();
        int fromWorker = 0;
        for (const SavedSection& saved : SavedSections(run)) {
            const PlayerEvent& write = run.events[saved.eventIndex];
            const std::string& lines = saved.lines;
            const std::string point = KeyInLines(lines, "Playlist Position") + "|" +
                                      KeyInLines(lines, "Last Song Name") + "|" +
                                      KeyInLines(lines, "Last File");
            EXPECT_EQ(cases[i].points.count(point), 1u)
                << "expected a point of one entry, got " << point << " written at " << write.time
                << " ms from " << write.Field("from") << write.Field("thread");
            fromWorker += write.Field("thread") == "other" ? 1 : 0;
        }
        EXPECT_GE(fromWorker, 1) << run.LogText();
        EXPECT_EQ(IniValue(run.ini, "Playlist Position") + "|" +
                      IniValue(run.ini, "Last Song Name") + "|" + IniValue(run.ini, "Last File"),
                  cases[i].last)
            << run.ini;
    }
}

} // namespace
