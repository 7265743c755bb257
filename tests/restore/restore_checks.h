// Building blocks for the startup-restore scenarios: the stored section, the
// messages the player received while init ran, the player's state when init
// returned, and the checks on the message boxes and on what quit wrote.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "harness/player_run.h"
#include "harness/run_reading.h"

// Five entries; the player's title for entry i is "<i+1>. Some Artist - <name>".
std::vector<std::string> PlaylistLines();
// The song name the title of entry 2 yields.
extern const char kGammaSong[];

// The eleven keys as a restore that is accepted finds them (entry 2 at 30 s,
// playing, its song name), with the changes applied. The fade is on and lasts
// 20 s, so the worker stays in its fade until quit and never polls: quit then
// writes the mark loaded at startup.
IniKeys StoredKeys(const IniKeys& changes = {});

// The messages the player's window received between init-call and
// init-return, as "U125", "U121:2", "C40045"; one that came from another
// thread is marked "<call>@other".
std::string InitTrace(const PlayerRun& run);

struct PlayerState {
    bool logged;
    int current, state, position; // position as query 105 answers it
};
// The player's state as it logged it right after init returned.
PlayerState StateAfterInit(const PlayerRun& run);

// The volume the player logged at a moment ("before-init", "after-init");
// -2 when it logged none.
long VolumeAt(const PlayerRun& run, const std::string& when);

// Expects box to be one of the plug-in's information boxes with that text.
void ExpectVorlapBox(const BoxSeen& box, const std::string& text);

// Expects the "Vorlap" section to hold exactly these keys and values (order
// aside).
void ExpectSection(const std::string& iniText, const IniKeys& expected);
