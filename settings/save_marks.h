// The lines a save adds after the eleven keys, as plain functions of text:
// the order mark that tells the newer of the two stores, what the session
// had under way (a fade, a fresh restore) and, in the point file, the
// process that wrote it. Older versions ignore keys they do not know.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "settings/point_text.h"
#include "settings/section_text.h"

// A section text with the added lines ("Save Mark", "Fade Volume",
// "Restore Crashes" and "Writer" with their longest values).
const int kSavedTextSize = kSectionTextSize + kMarkLinesSize;
// Room for an unsigned 64-bit number in decimal, and its NUL.
const int kMarkTextSize = 21;
// Room for "process-id start-time" in decimal.
const int kWriterTextSize = 2 * kMarkTextSize;

extern const char kSaveMarkKey[];       // "Save Mark"
extern const char kFadeVolumeKey[];     // "Fade Volume"
extern const char kRestoreCrashesKey[]; // "Restore Crashes"
extern const char kWriterKey[];         // "Writer"

// What one store's added lines say.
struct StoreMarks {
    uint64_t mark;  // 0 when none: an older version's save
    uint8_t fading; // a fade was under way: fadeVolume is the listener's
    uint32_t fadeVolume;
    uint8_t restoring;            // the save came less than 10 s after its restore
    int32_t restoreCrashes;       // the starts before it that ended so
    char writer[kWriterTextSize]; // the process that wrote it; "" when not named
};

void ReadStoreMarks(const char* sectionText, StoreMarks* marks);

// Appends "key=value" to a section text with room for size bytes; false,
// with the text as it was, when it does not fit.
bool AppendSectionLine(char* text, size_t size, const char* key, const char* value);

void FormatMark(uint64_t value, char* text);
// Decimal digits only, up to the 64-bit range.
bool ParseMark(const char* text, uint64_t* value);

// The mark of the next save: the clock's reading, or one past the newest
// mark seen when the clock stands at or behind it (set back, or two saves in
// one reading).
uint64_t NextMark(uint64_t newest, uint64_t now);

// Ends a section text before its first added line.
void CutAddedLines(char* text);

// Whether stored holds known's lines followed by nothing but "Save Mark" and
// "Writer" lines, which every save writes anew.
bool SameSavedLines(const char* known, const char* stored);
