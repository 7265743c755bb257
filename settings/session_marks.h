// This session's part in the lines a save adds: the order marks it takes
// from the system clock, what it has under way (a fade that silenced the
// speakers, a restore not yet 10 s old), the process it runs in, and what
// the start found the last session left.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "settings/save_marks.h"

// A mark read from either store at load: every later save is newer.
void NoteStoreMark(uint64_t mark);
// The added lines of the store the settings were loaded from.
void NoteLoadedMarks(const StoreMarks& marks);
// The listener's volume a session left with its fade unfinished (a crash in
// the fade, or a quit that could not put it back).
bool FoundFadeVolume(uint32_t* volume);
// How many starts in a row restored and then ended without quit within
// 10 s of their restore.
int32_t CrashedRestores();

// The fade silences the speakers from here until the mark is ended: every
// save says so, with the listener's volume.
void BeginFadeMark(uint32_t volume);
void EndFadeMark();
// The restore is under way or less than 10 s old, after CrashedRestores()
// such starts: every save says so until the mark is ended.
void BeginRestoreMark();
void EndRestoreMark();
// The restore mark has stood for 10 s: the session outlived its restore.
bool RestoreMarkExpired();

// Appends this session's lines ("Fade Volume", "Restore Crashes") to a
// section text with room for size bytes; false when they do not fit.
bool AppendSessionLines(char* text, size_t size);
// Appends a new "Save Mark", and with withWriter the "Writer" line naming
// this process; false when they do not fit.
bool AppendSaveMark(char* text, size_t size, bool withWriter);

// Whether this session's lines differ from those the newest store holds as
// far as the session knows.
bool SessionLinesChanged();
// After a save: stored, the newest store holds this session's lines as they
// are now; otherwise what it holds is not known.
void NoteSessionLinesStored(bool stored);

// "process-id start-time" of this process.
const char* ThisWriter();
// Whether writer names a process that still runs and is not this one: a
// player beside this one on the same settings folder.
bool WriterRunsElsewhere(const char* writer);
