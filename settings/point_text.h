// The session's own point file as plain functions of text: the section's
// lines as a whole file of their own, sealed by a check value, so that a file
// cut short, filled with zeros or mixed from two saves is known as such.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "settings/section_text.h"

// Room for the lines a save adds after the eleven keys (save_marks.h).
const int kMarkLinesSize = 160;

// "[Vorlap]", one line for each key, then "Check=" and eight hex digits,
// each line ended by CR LF: room for the longest section.
const int kPointTextSize = 16 + kSectionTextSize + kMarkLinesSize + 64;

// The check value of the file's bytes before its "Check=" line.
uint32_t PointCheck(const char* bytes, size_t length);

// The file for a section text ("key=value\0...\0\0", as FormatSettingsSection
// gives it). False when it does not fit in size bytes, or when a line holds a
// byte below 0x20 that would end it early. *length is the file's byte count.
bool FormatPointText(const char* sectionText, char* out, size_t size, size_t* length);

// The section text back from a file's length bytes: false for anything but a
// whole file as FormatPointText writes it whose check value matches.
bool ParsePointText(const char* bytes, size_t length, char* sectionText, size_t size);

// The value of key in a section text as the profile functions hand a value
// back: the key compared without case, blanks around the value dropped and
// one pair of matching quotes taken off. False, with value empty, when the
// key is missing; a value longer than size - 1 bytes is cut.
bool SectionTextValue(const char* sectionText, const char* key, char* value, size_t size);

// The point file and the copy a save writes first, beside the settings file
// iniPath: its folder followed by "vorlap.point" and "vorlap.point.new".
// Each has room for size bytes; false, both empty, when they do not fit.
bool PointPathsFor(const char* iniPath, char* path, char* copyPath, size_t size);
