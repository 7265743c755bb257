// The session's point file on disk. The shared settings file is rewritten in
// place by the profile functions (cut to nothing, then written again), so a
// crash inside one of its writes loses every plug-in's settings; this file
// is never rewritten in place: each save writes a copy and puts it in place
// of the old file in one step, so a crash leaves the old file or the new one.
#pragma once

#include <stddef.h>

// Writes length bytes of text to copyPath, flushes them to the disk, then
// moves the copy over path. False, with path as it was, when any step failed.
bool WritePointFile(const char* path, const char* copyPath, const char* text, size_t length);

// The section text of the file at path (room for size bytes); false when
// there is none or it is not whole (cut short, torn, of another form).
bool ReadPointFile(const char* path, char* sectionText, size_t size);

// Removes the file and a copy a crash left behind, when they are there.
void RemovePointFile(const char* path, const char* copyPath);
