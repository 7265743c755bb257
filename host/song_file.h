// The file of a playlist entry as the player names it: what identifies a
// song wherever it stands in the playlist.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Room for a file and its NUL, as the settings file hands a value back.
const int kSongFileSize = 2048;

// Copies the file of the entry with that index into file (room for size
// bytes). False, with file empty, when the player names none, does not know
// the query, or answers with a text that is unreadable or longer than fits:
// a cut-off path could match another song's.
bool CaptureSongFile(int32_t index, char* file, size_t size);

// Whether two files are the same as Windows compares paths: letters of any
// code page without regard to case, everything else byte for byte.
bool SameSongFile(const char* a, const char* b);
