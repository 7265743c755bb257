// The file of a playlist entry as the player names it: what identifies a
// song wherever it stands in the playlist.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "host/file_form.h"

// Room for a file's kept form and its NUL, as the settings file hands a
// value back.
const int kSongFileSize = 2048;

struct SongFile {
    wchar_t name[kFileNameUnits]; // in UTF-16; empty when the player named none
    // The name is the file's own: not an ANSI answer in which a letter the
    // code page lacks stands as '?'.
    uint8_t whole;
};

// The file of the entry with that index: asked in UTF-16, and in ANSI only
// from a player that answers that with 0. False, with the name empty and not
// whole, when the player names none, or answers with a text that is
// unreadable or longer than fits: a cut-off path could match another song's.
bool CaptureSongFile(int32_t index, SongFile* file);

// The form in which the settings keep a file (FileFormOf) into form (room for
// size bytes): empty for a file that is not whole or does not fit, so that
// nothing but a whole name is ever kept as the song's identity.
void KeptSongFile(const SongFile& file, char* form, size_t size);

// The file a kept form names (NameOfFileForm); not whole when empty or when
// the form is an earlier version's ANSI text holding '?'.
void ReadKeptSongFile(const char* form, SongFile* file);

// Whether two files are whole and the same file (SameFileName).
bool SameSongFile(const SongFile& a, const SongFile& b);
