// The song name as the player's title shows it.
#pragma once

#include <stddef.h>

// text without the bytes of 0x20 or less at either end; out has room for
// size bytes and may be text itself.
void TrimBlanks(const char* text, char* out, size_t size);

// A title the player scrolls (the usual one followed by " *** ", rotated
// one byte at a time) rotated back: when text read as a ring holds " - Winamp",
// an optional suffix " [...]" and " *** ", it is turned to begin right after
// the first such separator. Any other text stays as it is.
void UnscrollTitle(char* text);

// The song name in a title: the title up to its first byte below 0x20,
// unscrolled, cut after the blank that begins the first " - Winamp". Not
// trimmed.
void CutSongName(const char* title, char* name, size_t size);

// CutSongName of the player's current title; name has room for size bytes.
void CaptureSongName(char* name, size_t size);

// Writes the settings and the mark in one go; "Last Song Name" is TrimBlanks
// of the remembered song name when newName, else what the file last held.
void SaveSettingsAndSongName(bool newName);
// The same through SaveChangedSettings: the worker's cycle, which leaves the
// file alone when the section would come out as the file already holds it.
void SaveChangedSettingsAndSongName(bool newName);
