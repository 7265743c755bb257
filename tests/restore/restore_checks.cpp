/*
 * Turns the log of a finished simulated player run, and the ini text it left, into values the
 * restore tests can compare. The scenario side supplies a stored mark and the playlist it refers
 * to, which agree on entry 2. The reading side walks the run's events in log order and reduces
 * them to a trace, a player state or a volume, with a sentinel result when nothing matches. The
 * expectation helpers use non-fatal checks, so one call can report several differences.
 */
#include "restore_checks.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <algorithm>

const char kGammaSong[] = "3. Some Artist - Gamma";

std::vector<std::string> PlaylistLines() {
    return {"entry Some Artist - Alpha", "entry Some Artist - Beta", "entry Some Artist - Gamma",
            "entry Some Artist - Delta", "entry Some Artist - Epsilon"};
}

// The caller's changes go on last, over the values set here, so a case can replace even the
// position or the song name. The index counts from 0 and the title from 1: position 2 goes with
// "3. Some Artist - Gamma".
IniKeys StoredKeys(const IniKeys& changes) {
    const IniKeys keys = Changed(DefaultKeys(), {{"Winamp Status", "1"},
                                                 {"Playlist Position", "2"},
                                                 {"Seek of File", "30000"},
                                                 {"Last Song Name", kGammaSong},
                                                 {"Fade time", "20"}});
    return Changed(keys, changes);
}

// Log order, not the millisecond stamps: a message the worker sends just after
// init returns can carry the same stamp as init-return.
std::string InitTrace(const PlayerRun& run) {
    const size_t end = IndexOf(run, "init-return");
    std::string trace;
    for (size_t i = IndexOf(run, "init-call"); i < end; ++i) {
        const PlayerEvent& event = run.events[i];
        if (event.event != "msg") {
            continue;
        }
        std::string item = event.Field("call");
        const long argument = event.Number("w");
        // For these four calls argument 0 is a real entry or time, so it is printed: selecting the
        // first entry gives "U121:0", while a plain index query stays "U125".
        if (item == "U121" || item == "U106" || item == "U211" || item == "U214" ||
            (item[0] == 'U' && argument != 0)) {
            item += ":" + std::to_string(argument);
        }
        if (event.Field("from") != "host") {
            item += "@other";
        }
        trace += (trace.empty() ? "" : " ") + item;
    }
    return trace;
}

PlayerState StateAfterInit(const PlayerRun& run) {
    for (const PlayerEvent& event : run.events) {
        if (event.event == "playback" && event.Field("when") == "after-init") {
            return PlayerState{true, (int)event.Number("current"), (int)event.Number("state"),
                               (int)event.Number("position")};
        }
    }
    // The false flag tells a missing log entry from a player really stopped on entry 0.
    return PlayerState{false, 0, 0, 0};
}

long VolumeAt(const PlayerRun& run, const std::string& when) {
    for (const PlayerEvent& event : run.events) {
        if (event.event == "volume-at" && event.Field("when") == when) {
            return event.Number("value");
        }
    }
    return -2;
}

void ExpectVorlapBox(const BoxSeen& box, const std::string& text) {
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, "Vorlap") << "box " << text;
    // The whole type is compared, so any additional flag fails too.
    EXPECT_EQ(box.type, (unsigned)(MB_ICONINFORMATION | MB_OK))
        << "box " << text << ": expected an information box with OK only";
    EXPECT_TRUE(box.ownedByPlayer) << "box " << text << ": expected the player's window as owner";
    EXPECT_TRUE(box.fromHostThread) << "box " << text << ": expected it on the player's thread";
    EXPECT_TRUE(box.shown) << "box " << text << ": expected it to come up on screen";
}

void ExpectSection(const std::string& iniText, const IniKeys& expected) {
    IniKeys got = IniSection(iniText, "Vorlap");
    for (const auto& key : expected) {
        auto found = std::find_if(got.begin(), got.end(),
                                  [&](const auto& entry) { return entry.first == key.first; });
        if (found == got.end()) {
            ADD_FAILURE() << "\"" << key.first << "\": expected " << key.second << ", got no key";
            continue;
        }
        EXPECT_EQ(found->second, key.second) << "\"" << key.first << "\" as quit wrote it";
    }
    // The loop only looks up expected keys; a surplus key shows up only in this count.
    EXPECT_EQ(got.size(), expected.size()) << "expected only the plug-in's own keys\n" << iniText;
}
