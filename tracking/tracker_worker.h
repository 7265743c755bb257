// The worker thread: the startup fade-in, then the two-second tracking of the
// playback point. Only the player's thread calls these.
#pragma once

#include <stdint.h>

// Clears the ramp's active flag and creates the worker suspended at normal
// priority; it does nothing until continued. The worker holds a reference
// to the DLL from here until it has ended.
void CreateTrackerWorker();

// Silences the speakers and puts the ramp at 0, so playback starts silent.
void PrepareFade();
void SetFadeActive(uint8_t active);

// States, not counts: the worker runs exactly when the last of these calls
// was a continue. A pause holds it between two steps of its loops.
void ContinueTrackerWorker();
void PauseTrackerWorker();

// Runs change on the calling thread while none of the worker's changes to
// the speakers, the mark or the files is under way; the worker sends the
// player nothing while it holds them off, so the player's thread may wait.
// A save of the point file under way is waited for however long its disk
// takes, answering messages sent to the player's windows meanwhile, so a
// write of the settings in change always lands after it.
void BesideTrackerWorker(void (*change)());
// The same for the worker's saves alone: change runs once no save is under
// way and holds the next one off. After a stop that ran out of time.
void AfterTrackerSave(void (*change)());

// Brings the worker to rest for good: wakes it and returns once the thread
// has ended, so no query, INI write or volume change of it begins or is
// still under way afterwards. Answers messages sent
// to the player's windows while it waits, since the worker may be waiting for
// the player's answer. A player that stops answering for longer than the
// stop's limit gets the call back with the worker still waiting: false then.
// That worker begins no further change to the speakers, the mark or the
// file, ends as soon as its answer comes, and holds the DLL until it has;
// one stuck inside a mixer call or a file write may still be there, so the
// mixer is best left alone. True when there is no worker; a later create
// makes a new one.
bool StopTrackerWorker();
