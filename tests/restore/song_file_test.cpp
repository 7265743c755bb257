// The song known by its file, with the shipped DLL in the simulated player
// over two starts: the first tracks a session and quit stores its point, the
// second finds the playlist changed (retitled, sorted, songs added or
// removed) and restores by the file where both sides know it whole, by the
// title otherwise. Streams come back without a jump. An older player (no
// wide file names) answers in the code page, 1252 in the tests, where
// Cyrillic and Japanese names read alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "restore_checks.h"

namespace {

struct Song {
    std::string title; // UTF-8, as the script gives it
    std::string file;
};

const Song kOne = {"Artist A - One", "D:\\Music\\One.mp3"};
const Song kPisnya = {"Гурт - Пісня", "C:\\Music\\Пісня.mp3"};
const Song kPesnya = {"Гурт - Песня", "C:\\Music\\Песня.mp3"};
const Song kNightSong = {"歌手 - 夜の歌", "C:\\Music\\夜の歌.mp3"};
const Song kMorningSong = {"歌手 - 朝の歌", "C:\\Music\\朝の歌.mp3"};
const Song kRadio = {"Radio X - Song Now", "http://radio.example:8000/live"};
const Song kTrack = {"02 track", "D:\\Music\\02 track.mp3"};

// The kept forms of the files above that are not kept as they are.
const char kPisnyaKept[] = "*C:\\Music\\%D0%9F%D1%96%D1%81%D0%BD%D1%8F.mp3";
const char kNightSongKept[] = "*C:\\Music\\%E5%A4%9C%E3%81%AE%E6%AD%8C.mp3";

Song Retitled(const Song& song, const std::string& title) {
    return Song{title, song.file};
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return out;
}

std::vector<std::string> PlaylistLines(const std::vector<Song>& songs) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < songs.size(); ++i) {
        lines.push_back("entry " + songs[i].title);
        lines.push_back("file " + std::to_string(i) + " " + Escaped(songs[i].file));
    }
    return lines;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The song name the title of entry i shows, as the plug-in reads it.
std::string AnsiName(int entry, const Song& song) {
    return AnsiPath(std::to_string(entry + 1) + ". " + song.title);
}

std::string WithoutKey(const std::string& ini, const std::string& key) {
    const size_t at = ini.find("\n" + key + "=");
    if (at == std::string::npos) {
        return ini;
    }
    return ini.substr(0, at + 1) + ini.substr(ini.find('\n', at + 1) + 1);
}

std::string WithKey(const std::string& ini, const std::string& key, const std::string& value) {
    return WithoutKey(ini, key) + key + "=" + value + "\r\n";
}

const std::vector<std::string> kOlderPlayer = {"file-messages-wide off"};

enum Outcome { kRefused, kJumped, kStreamPlaying, kStreamStopped };

struct TwoStarts {
    std::string name;
    std::vector<Song> first; // the first start's playlist; it plays entry 1
    std::vector<std::string> firstLines;
    std::string lastFile; // "Last File" as the first quit stored it
    // The section the second start finds, from the one the first left.
    std::function<std::string(const std::string&)> between;
    std::vector<Song> second;
    std::vector<std::string> secondLines;
    Outcome outcome;
    int entry; // the entry restored
};

std::string AsLeft(const std::string& ini) {
    return ini;
}

std::string WithoutLastFile(const std::string& ini) {
    return WithoutKey(ini, "Last File");
}

std::string WithJustStartPlay(const std::string& ini) {
    return WithKey(ini, "Just Start Play", "1");
}

TwoStarts Row(const std::string& name, const std::vector<Song>& first,
              const std::vector<std::string>& firstLines, const std::string& lastFile,
              std::function<std::string(const std::string&)> between,
              const std::vector<Song>& second, const std::vector<std::string>& secondLines,
              Outcome outcome, int entry) {
    return TwoStarts{name,   first,       firstLines, lastFile, between,
                     second, secondLines, outcome,    entry};
}

std::vector<TwoStarts> Cases() {
    const std::vector<Song> cyrillic = {kOne, kPisnya, kPesnya};
    const std::vector<Song> japanese = {kOne, kNightSong, kMorningSong};
    const std::vector<Song> radio = {kOne, kRadio, kTrack};
    const std::vector<Song> track = {kOne, kTrack, kPesnya};
    const Song nextSong = Retitled(kRadio, "Radio X - The Next Song");
    const Song tagged = Retitled(kTrack, "Artist Y - Title Y");
    const Song retagged = Retitled(kTrack, "Artist Z - Title Y (Remastered)");
    const Song live = {"02 track", "D:\\Music\\02 track (live).mp3"};
    return {
        Row("StreamInPlaceRetitled", radio, {}, kRadio.file, AsLeft, {kOne, nextSong, kTrack}, {},
            kStreamPlaying, 1),
        Row("StreamMovedRetitled", radio, {}, kRadio.file, AsLeft, {nextSong, kOne, kTrack}, {},
            kStreamPlaying, 0),
        Row("StreamPausedComesBackStopped", radio, {"at 500 pause"}, kRadio.file, AsLeft,
            {kOne, nextSong, kTrack}, {}, kStreamStopped, 1),
        Row("TagsRead", track, {}, kTrack.file, AsLeft, {kOne, tagged, kPesnya}, {}, kJumped, 1),
        Row("TagsEdited", {kOne, tagged, kPesnya}, {}, kTrack.file, AsLeft,
            {kOne, retagged, kPesnya}, {}, kJumped, 1),
        Row("TagsReadAndMoved", track, {}, kTrack.file, AsLeft, {kPesnya, kOne, tagged}, {},
            kJumped, 2),
        // The reverse: the title as it was, another file, the remembered
        // one gone.
        Row("SameTitleAnotherFileRefused", track, {}, kTrack.file, AsLeft, {kOne, live, kPesnya},
            {}, kRefused, 0),
        Row("CyrillicSorted", cyrillic, {}, kPisnyaKept, AsLeft, {kOne, kPesnya, kPisnya}, {},
            kJumped, 2),
        Row("CyrillicSongsAddedAbove", cyrillic, {}, kPisnyaKept, AsLeft,
            {kOne, kPesnya, kMorningSong, kPisnya}, {}, kJumped, 3),
        Row("CyrillicTrueOneRemovedRefused", cyrillic, {}, kPisnyaKept, AsLeft, {kOne, kPesnya}, {},
            kRefused, 0),
        Row("JapaneseSorted", japanese, {}, kNightSongKept, AsLeft,
            {kOne, kMorningSong, kNightSong}, {}, kJumped, 2),
        Row("JapaneseTrueOneRemovedRefused", japanese, {}, kNightSongKept, AsLeft,
            {kOne, kMorningSong}, {}, kRefused, 0),
        // An older player: its ANSI file names hold '?', so none is kept
        // and the title decides, as it always did.
        Row("OlderPlayerUnchanged", cyrillic, kOlderPlayer, "", AsLeft, cyrillic, kOlderPlayer,
            kJumped, 1),
        Row("OlderPlayerAnotherTitleRefused", cyrillic, kOlderPlayer, "", AsLeft,
            {kOne, kTrack, kPisnya}, kOlderPlayer, kRefused, 0),
        // What an older player can still confuse: the other song's title
        // reads alike in the code page, so it passes the title's check.
        Row("OlderPlayerSortedTitlesReadAlike", cyrillic, kOlderPlayer, "", AsLeft,
            {kOne, kPesnya, kPisnya}, kOlderPlayer, kJumped, 1),
        // A file kept whole meets an older player: its lossy answers are
        // never taken for the file, the nearer Pesnya included.
        Row("KeptFileOlderPlayerLossyNeverMatched", cyrillic, {}, kPisnyaKept, AsLeft,
            {kOne, kTrack, kPesnya, kPisnya}, kOlderPlayer, kRefused, 0),
        Row("KeptFileOlderPlayerAsciiFileFound", track, {}, kTrack.file, AsLeft,
            {kPesnya, kOne, tagged}, kOlderPlayer, kJumped, 2),
        // A section an earlier version wrote: no file, the title decides.
        Row("OlderSectionRetitledRefused", track, {}, kTrack.file, WithoutLastFile,
            {kOne, tagged, kPesnya}, {}, kRefused, 0),
        // No check at all: the remembered place, and no file asked.
        Row("JustStartPlay", cyrillic, {}, kPisnyaKept, WithJustStartPlay, {kOne, kPesnya, kPisnya},
            {}, kJumped, 1),
        Row("JustStartPlayStream", radio, {}, kRadio.file, WithJustStartPlay,
            {kOne, nextSong, kTrack}, {}, kStreamPlaying, 1),
    };
}

// The last message init sent, and whether it jumped.
std::string LastCall(const std::string& trace) {
    return trace.substr(trace.rfind(' ') + 1);
}

TEST(SongFile, TwoStartsThroughTheDll) {
    const std::vector<TwoStarts> cases = Cases();
    std::vector<PlayerSetup> firsts;
    for (const TwoStarts& c : cases) {
        PlayerSetup first;
        first.name = "song-file-first-" + c.name;
        first.writeIni = false;
        first.script = Joined(PlaylistLines(c.first), c.firstLines);
        first.script.insert(first.script.end(),
                            {"current 1", "state 1", "position 12000", "quit-on U104 3"});
        firsts.push_back(first);
    }
    const std::vector<PlayerRun> firstRuns = RunPlayers(firsts);
    std::vector<PlayerSetup> seconds;
    for (size_t i = 0; i < cases.size(); ++i) {
        const TwoStarts& c = cases[i];
        const PlayerRun& run = firstRuns[i];
        SCOPED_TRACE(c.name + ", first start");
        ASSERT_EQ(run.exitCode, 0) << run.LogText();
        EXPECT_EQ(IniValue(run.ini, "Playlist Position"), "1") << run.ini;
        EXPECT_EQ(IniValue(run.ini, "Last File"), c.lastFile) << run.ini;
        EXPECT_EQ(IniValue(run.ini, "Last Song Name"), AnsiName(1, c.first[1])) << run.ini;
        PlayerSetup second;
        second.name = "song-file-second-" + c.name;
        second.ini = c.between(run.ini);
        second.script = Joined(PlaylistLines(c.second), c.secondLines);
        // The fade of 2 s keeps the worker from polling before quit: quit
        // stores the mark as the restore left it.
        second.script.insert(second.script.end(), {"current 0", "state 0", "quit 300"});
        seconds.push_back(second);
    }
    const std::vector<PlayerRun> secondRuns = RunPlayers(seconds);
    for (size_t i = 0; i < cases.size(); ++i) {
        const TwoStarts& c = cases[i];
        const PlayerRun& run = secondRuns[i];
        SCOPED_TRACE(c.name + ", second start");
        ASSERT_EQ(run.exitCode, 0) << run.LogText();
        const std::string trace = InitTrace(run);
        const PlayerState after = StateAfterInit(run);
        ASSERT_TRUE(after.logged) << run.LogText();
        EXPECT_EQ(RefusalBoxes(run), c.outcome == kRefused ? 1 : 0) << trace;
        if (c.outcome == kRefused) {
            EXPECT_EQ(after.current, 0)
                << "expected the player put back, got entry " << after.current << "\n"
                << trace;
            EXPECT_EQ(IniValue(run.ini, "Enable Plugin"), "0");
            continue;
        }
        EXPECT_EQ(after.current, c.entry) << trace;
        const bool jumped = trace.find("U106:") != std::string::npos;
        EXPECT_EQ(jumped, c.outcome == kJumped) << trace;
        const std::string seek = IniValue(seconds[i].ini, "Seek of File");
        const std::string last = c.outcome == kJumped          ? "C40045"
                                 : c.outcome == kStreamPlaying ? "C40045"
                                                               : "C40047";
        EXPECT_EQ(LastCall(trace), last) << trace;
        EXPECT_EQ(after.state, c.outcome == kStreamStopped ? 0 : 1) << trace;
        // The player is asked for files only for a file kept whole, and
        // with the checks wanted.
        const bool asked = trace.find("U214") != std::string::npos;
        const bool checks = c.name.find("JustStartPlay") == std::string::npos;
        EXPECT_EQ(asked, !c.lastFile.empty() && checks) << trace;
        // The mark follows the song: its place and the name its title shows
        // there, so the next start accepts it by the name check too. Just
        // Start Play, which checks nothing, keeps the name it had.
        EXPECT_EQ(IniValue(run.ini, "Playlist Position"), std::to_string(c.entry)) << run.ini;
        const std::string name =
            checks ? AnsiName(c.entry, c.second[c.entry]) : AnsiName(1, c.first[1]);
        EXPECT_EQ(IniValue(run.ini, "Last Song Name"), name) << run.ini;
        EXPECT_EQ(IniValue(run.ini, "Seek of File"), seek) << run.ini;
    }
}

// Sections an earlier version wrote, its file as the player's ANSI answer
// gave it: in the code page (1252 here) it still names its file; with '?'
// for a letter the code page lacks it names none, and the title decides.
TEST(SongFile, AnEarlierVersionsValue) {
    const Song cafe = {"Artiste - Caf\xC3\xA9", "C:\\Musique\\Caf\xC3\xA9.mp3"};
    const struct {
        const char* name;
        const char* lastFile;
        const char* lastName;
        std::vector<Song> playlist;
        bool refused;
        int entry;
        bool asked; // for files
    } cases[] = {
        {"InTheCodePageFoundMovedAndRetitled",
         "C:\\Musique\\Caf\xE9.mp3",
         "2. Artiste - Caf\xE9",
         {kOne, kTrack, Retitled(cafe, "Artiste - Caf\xC3\xA9 (live)")},
         false,
         2,
         true},
        {"LossyTitleDecidesRefused",
         "C:\\Music\\?????.mp3",
         "2. ???? - ?????",
         {kOne, kTrack, kPisnya},
         true,
         0,
         false},
        {"LossyTitleDecidesAccepted",
         "C:\\Music\\?????.mp3",
         "2. ???? - ?????",
         {kOne, kPisnya, kTrack},
         false,
         1,
         false},
    };
    std::vector<PlayerSetup> setups;
    for (const auto& c : cases) {
        PlayerSetup setup;
        setup.name = std::string("song-file-earlier-") + c.name;
        setup.ini = VorlapIni(Changed(DefaultKeys(), {{"Winamp Status", "1"},
                                                      {"Playlist Position", "1"},
                                                      {"Seek of File", "30000"},
                                                      {"Last Song Name", c.lastName},
                                                      {"Last File", c.lastFile}}));
        setup.script = Joined(PlaylistLines(c.playlist), {"current 0", "state 0", "quit 300"});
        setups.push_back(setup);
    }
    const std::vector<PlayerRun> runs = RunPlayers(setups);
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& c = cases[i];
        const PlayerRun& run = runs[i];
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run.exitCode, 0) << run.LogText();
        const std::string trace = InitTrace(run);
        EXPECT_EQ(RefusalBoxes(run), c.refused ? 1 : 0) << trace;
        EXPECT_EQ(trace.find("U214") != std::string::npos, c.asked) << trace;
        EXPECT_EQ(StateAfterInit(run).current, c.refused ? 0 : c.entry) << trace;
        if (!c.refused) {
            EXPECT_EQ(LastCall(trace), "C40045") << trace;
            EXPECT_NE(trace.find("U106:30000"), std::string::npos) << trace;
        }
    }
}

// The point file keeps the file as the section does: a crash right after the
// worker's first save leaves it, and the next start finds the song by it.
TEST(SongFile, ThePointFileKeepsTheFileWhole) {
    PlayerSetup setup;
    setup.name = "song-file-point";
    setup.ini = VorlapIni(Changed(DefaultKeys(), {{"FadeIn", "0"},
                                                  {"Mode", "0"},
                                                  {"Winamp Status", "1"},
                                                  {"Playlist Position", "1"},
                                                  {"Seek of File", "30000"},
                                                  {"Last Song Name", AnsiName(1, kPisnya)},
                                                  {"Last File", kPisnyaKept}}));
    setup.script = PlaylistLines({kOne, kPisnya, kPesnya});
    setup.script.insert(setup.script.end(), {"current 0", "state 0", "files watch",
                                             "crash-at 4 after other", "quit 8000"});
    const PlayerRun crashed = RunPlayer(setup);
    ASSERT_EQ(crashed.exitCode, 99) << crashed.LogText();
    const std::string point = RunFile(crashed, "Plugins\\vorlap.point");
    EXPECT_NE(point.find(std::string("\r\nLast File=") + kPisnyaKept + "\r\n"), std::string::npos)
        << point;

    PlayerSetup next;
    next.name = setup.name;
    next.nextStart = true;
    next.script = PlaylistLines({kOne, kPesnya, kPisnya});
    next.script.insert(next.script.end(), {"current 0", "state 0", "quit 300"});
    const PlayerRun run = RunPlayer(next);
    ASSERT_EQ(run.exitCode, 0) << run.LogText();
    EXPECT_EQ(RefusalBoxes(run), 0) << InitTrace(run);
    EXPECT_EQ(StateAfterInit(run).current, 2) << InitTrace(run);
    EXPECT_EQ(IniValue(run.ini, "Last File"), kPisnyaKept) << run.ini;
}

// A stream started during a session is saved once, when it starts, and not
// again for its position: the point keeps the first position seen there.
TEST(SongFile, AStreamIsSavedOnceWhenItStarts) {
    PlayerSetup setup;
    setup.name = "song-file-stream-saves";
    setup.ini = VorlapIni(Changed(DefaultKeys(), {{"FadeIn", "0"},
                                                  {"Mode", "0"},
                                                  {"Winamp Status", "1"},
                                                  {"Playlist Position", "0"},
                                                  {"Seek of File", "5000"},
                                                  {"Last Song Name", "1. Artist A - One"},
                                                  {"Last File", kOne.file}}));
    setup.script = PlaylistLines({kOne, kRadio});
    setup.script.insert(setup.script.end(), {"current 0", "state 0", "files watch",
                                             "at 2500 select 1", "at 2500 play", "quit-on U104 6"});
    const PlayerRun run = RunPlayer(setup);
    ASSERT_EQ(run.exitCode, 0) << run.LogText();
    ASSERT_EQ(RefusalBoxes(run), 0) << run.LogText();
    int fileSaves = 0;
    std::vector<std::string> streamSeeks;
    std::vector<std::string> streamTexts; // each save's lines but its order mark
    for (const SavedSection& saved : SavedSections(run)) {
        if (!saved.fromWorker) {
            continue;
        }
        const std::string text = "\n" + saved.lines + "\n";
        if (text.find("\nPlaylist Position=1\n") == std::string::npos) {
            ++fileSaves;
            continue;
        }
        const size_t at = text.find("\nSeek of File=") + 14;
        streamSeeks.push_back(text.substr(at, text.find('\n', at) - at));
        std::string unmarked = text;
        const size_t mark = unmarked.find("\nSave Mark=");
        if (mark != std::string::npos) {
            unmarked.erase(mark, unmarked.find('\n', mark + 1) - mark);
        }
        streamTexts.push_back(unmarked);
    }
    EXPECT_GE(fileSaves, 1) << "expected the file's position saved while it played";
    // One save when it starts; a later one (the start's own note ending 10 s
    // after the restore) may come, but never one for a new position.
    ASSERT_FALSE(streamSeeks.empty()) << "expected the stream saved\n" << run.LogText();
    for (size_t i = 0; i < streamSeeks.size(); ++i) {
        EXPECT_EQ(streamSeeks[i], streamSeeks[0])
            << "expected every save of the stream at its first position\n"
            << run.LogText();
        for (size_t j = 0; j < i; ++j) {
            EXPECT_NE(streamTexts[i], streamTexts[j])
                << "expected no save of the stream repeated unchanged\n"
                << run.LogText();
        }
    }
    EXPECT_LE(streamSeeks.size(), 2u) << "expected one save of the stream, and at most the note's\n"
                                      << run.LogText();
    EXPECT_EQ(IniValue(run.ini, "Playlist Position"), "1") << run.ini;
    EXPECT_EQ(IniValue(run.ini, "Seek of File"), streamSeeks[0]) << run.ini;
    EXPECT_EQ(IniValue(run.ini, "Last File"), kRadio.file) << run.ini;
}

} // namespace
