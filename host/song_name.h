// The song name as the player's title shows it.
#pragma once

#include <stddef.h>

// The player's title is read with a buffer this size, so no song name is
// longer than this less its NUL.
const int kHostTitleSize = 2048;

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
