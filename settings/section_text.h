// The plug-in's whole section as one block of text, as the profile function
// that replaces a section in one write takes it.
#pragma once

#include <stddef.h>

#include "settings/int_syntax.h"
#include "settings/settings.h"
#include "settings/ini_text.h"

// Eleven "key=value" lines with their names, eleven values (four flags, five
// numbers, a quoted song name and file) and the NULs: room for the longest
// of each.
const int kSectionTextSize = 180 + 5 * kIniIntTextSize + 4 * 2 + 2 * (kIniValueSize + 2);

// "key=value\0" for the eleven keys in reading order and a closing NUL, each
// value as the key-by-key writes give it: flags "1"/"0", numbers as
// FormatIniInt, FadeTime as its unsigned byte, songName and the mark's file
// through QuoteIniValue. text has room for size bytes; false when the block
// does not fit (a song name or file longer than the file hands back).
bool FormatSettingsSection(const PluginSettings& settings, const PlaybackMark& mark,
                           const char* songName, char* text, size_t size);

// The bytes of a section text before its closing NUL, which is the count the
// profile function that reads a whole section returns.
size_t SectionTextLength(const char* text);
// Whether the two section texts hold the same lines in the same order.
bool SameSectionText(const char* a, const char* b);
