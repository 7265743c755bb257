// Building blocks for the worker's scenarios: a playlist whose stored mark the
// restore accepts, the worker's polls read back from the player's log, and
// the marks quit may have written.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "harness/player_run.h"
#include "harness/run_reading.h"

// The speakers volume every scenario starts from. Wine keeps a mixer volume
// as a float, so most values read back one off; full volume reads back whole.
const long kStartupVolume = 65535;
// The song the stored mark names: entry 2 of ScenarioPlaylist().
extern const char kStoredSong[];

// A mark the restore accepts (entry 1 at 5 s, playing, its song name), with
// the options given; later keys of the same name replace earlier ones.
IniKeys RestoringKeys(const IniKeys& options);
// The playlist and the speakers volume as script lines.
std::vector<std::string> ScenarioPlaylist();
// A run named "worker-" + name from RestoringKeys(options), the scenario's
// playlist and then lines.
PlayerSetup WorkerSetup(const std::string& name, const IniKeys& options,
                        const std::vector<std::string>& lines);

// The worker's pause between polls. A wait never ends before its time, so two
// log times a whole pause apart (kWholePauseMs: Wine's clock may round a
// few ms off) may have one between them, and a shorter gap cannot. Checks
// that the worker skipped a pause compare against it, since a busy machine
// only makes a wait longer; a ceiling guessed for the machine's speed would
// fail on a slower one.
const unsigned kTrackingPauseMs = 2000;
const unsigned kWholePauseMs = kTrackingPauseMs - 10;

// One poll of the worker: its three queries and the player's answers.
struct WorkerPoll {
    unsigned time;     // when the player answered the last of the three
    size_t eventIndex; // that answer's place in run.events
    int index, position, state;
};
// The worker's polls. Fails the test when a message from another thread is
// not part of a whole 125, 105, 104 sequence, followed after a position
// above 0 by 211 for the polled index and 125 again.
std::vector<WorkerPoll> WorkerPolls(const PlayerRun& run);
// Messages from threads other than the player's, logged after quit returned.
std::vector<std::string> MessagesAfterQuit(const PlayerRun& run);

struct Mark {
    int status, position, seek;
    bool operator==(const Mark& other) const {
        return status == other.status && position == other.position && seek == other.seek;
    }
};
std::string Describe(const Mark& mark);
Mark StoredMark(); // the mark RestoringKeys() stores
// The positions the worker saw, in poll order, StoredMark()'s first.
std::vector<int> PointsSeen(const PlayerRun& run);
// The mark held by the file: "Winamp Status", "Playlist Position", "Seek of File".
Mark FileMark(const std::string& iniText);
// The last poll with a position before the given log index, or loaded when
// there is none: what the worker's mark holds at that point.
Mark MarkBefore(const PlayerRun& run, size_t eventIndex, const Mark& loaded);
// What quit may have saved: the mark of the last poll before quit was called,
// or of a poll the player answered while quit was waiting for the worker; and
// when the player destroyed its window first, the mark before a poll it
// answered just before that.
std::vector<Mark> MarksQuitMayWrite(const PlayerRun& run, const Mark& loaded);

// The ramp level 0..100 whose volume (level x kStartupVolume / 100) the value
// is, give or take the one that Wine's float volume loses; -1 when none.
int RampLevel(long value);
// The ramp's volume for a level: level x kStartupVolume / 100, truncated.
long RampValue(int level);

// One of the DLL's own volume changes, logged by the player's "mixer watch"
// as the call returned: exact values and their order, whatever the 5 ms
// volume poll managed to see on a busy machine.
struct VolumeSet {
    unsigned time;
    size_t eventIndex;
    long value;
    bool fromHost; // called on the player's thread (init, the dialog, quit)
};
// Needs "mixer watch" in the script.
std::vector<VolumeSet> VolumeSets(const PlayerRun& run);

// The startup fade from the file's "Fade time", under Windows's clock (the
// player's "clock windows") or Wine's, its steps logged by "mixer watch". The
// first poll, which comes after the fade however long a busy machine makes
// it, ends the run.
PlayerSetup FadeSetup(const std::string& name, int fadeTime, bool windowsClock);

// The fade counts each step's moment from its start (or from where a freeze
// let it go on) with the performance counter, so a step comes no earlier
// than its moment, give or take the log's and a wait's rounding to the ms.
const unsigned kTickSlackMs = 2;
// "" when step k comes no earlier than from + k x pause, less kTickSlackMs;
// else the first that does. from: a log time that came before the count of
// the first step began (a step held up by load is no base: the steps after
// it make up for it).
std::string EarlyStep(const std::vector<VolumeSet>& steps, unsigned pause, unsigned from);
// "" when the steps, from the first to the last, take no longer than their
// pauses allow; else what they took. A paced fade is late by no more than
// three pauses (3 % of a whole fade's time), or, where load held a step up,
// by no more than that one step was held (the longest gap less a pause), or,
// where each step costs the machine more than its pause, by no more than the
// steps' own cost (stepsCost: as many steps run back to back beside it, 0
// when not measured); the pauses of an unpaced fade come on top of that.
std::string LateFade(const std::vector<VolumeSet>& steps, unsigned pause, unsigned stepsCost);
// The log time of the restore's last message to the player: init lets the
// worker, and the fade, go only after it.
unsigned RestoreEndTime(const PlayerRun& run);

// Volume samples taken between the two log times.
std::vector<VolumeSample> VolumesBetween(const PlayerRun& run, unsigned from, unsigned to);
