// Reading a player run back in log order, the OK clicks and dialog lines of a
// script, the eleven keys of the settings section, and running players side by
// side: the pieces every test folder asks of a run.
#pragma once

#include <stddef.h>

#include <functional>
#include <string>
#include <vector>

#include "harness/player_run.h"

// The place in run.events of the first line with that event at or after
// from; events.size() when there is none. Log order, not the millisecond
// stamps: two lines logged on different threads may carry the same stamp.
size_t IndexOf(const PlayerRun& run, const std::string& event, size_t from = 0);
// The place of the n-th (from 0) line with that event; events.size() if none.
size_t NthIndexOf(const PlayerRun& run, const std::string& event, int n);
// The places of every line with that event, in log order.
std::vector<size_t> IndexesOf(const PlayerRun& run, const std::string& event);
// The places of every line the test accepts, in log order.
std::vector<size_t> IndexesWhere(const PlayerRun& run,
                                 const std::function<bool(const PlayerEvent&)>& test);
// The first line at or after from that the test accepts; events.size() if none.
size_t FirstWhere(const PlayerRun& run, size_t from,
                  const std::function<bool(const PlayerEvent&)>& test);

// The threads the DLL created, in order, by id (needs "calls watch").
std::vector<long> CreatedThreads(const PlayerRun& run);
// The place of the line that logs the end of that thread; events.size() if none.
size_t ThreadEndIndex(const PlayerRun& run, long thread);

// The message box of a refused restore, and how many of them the plug-in
// showed.
extern const char kRefusedBox[];
int RefusalBoxes(const PlayerRun& run);

// A write of the plug-in's section as the player logged it: a whole-section
// write of the shared file ("calls watch") or a point file the plug-in wrote
// ("files watch").
struct SavedSection {
    size_t eventIndex;
    bool fromWorker;   // from a thread other than the player's
    std::string lines; // the "key=value" lines, joined by '\n'
};
// Every such write, in log order.
std::vector<SavedSection> SavedSections(const PlayerRun& run);

// The player's log, for failure messages.
std::string Story(const PlayerRun& run);

// Script lines: "at T config", then one "dialog" action per line, 100 ms apart.
std::vector<std::string> DialogLines(unsigned at, const std::vector<std::string>& actions);
// The dialog action that clicks the control with that id.
std::string Click(int id);
// The lines of DialogLines with a click on each id, then a click on OK.
std::vector<std::string> ConfirmLines(unsigned at, const std::vector<int>& clicks);
// When, and where in the log, the player clicked OK in the dialog, each time.
// The worker may act on the click before the player logs that config returned.
std::vector<unsigned> OkClickTimes(const PlayerRun& run);
std::vector<size_t> OkClickIndexes(const PlayerRun& run);

// The eleven keys of the settings section as a first run without a file loads
// them, in the order the plug-in writes them.
IniKeys DefaultKeys();
// Script lines of a three-entry playlist: "1. Alpha - One", "2. Beta - Two",
// "3. Gamma - Three".
std::vector<std::string> ThreeEntries();
// A mark the restore accepts against ThreeEntries(): entry 1, playing at 5 s,
// its song name, no fade; with the changes applied.
IniKeys AcceptedMarkKeys(const IniKeys& changes = {});

// Runs the setups on parallel threads (as many as the machine has cores, from
// 2 to 10; allAtOnce: one for each setup); results in the setups' order.
std::vector<PlayerRun> RunPlayers(const std::vector<PlayerSetup>& setups, bool allAtOnce = false);
