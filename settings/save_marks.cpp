/*
 * Formats, reads, appends and compares the lines that follow the settings in a section text, which
 * is a run of NUL-ended lines closed by one more NUL. Numbers pass through FormatMark and
 * ParseMark as decimal text; ReadStoreMarks gathers the lines into a StoreMarks, and CutAddedLines
 * takes them off again. The functions work on the caller's buffers alone and keep no state.
 */
#include "settings/save_marks.h"

#include <string.h>

#include "settings/int_syntax.h"

const char kSaveMarkKey[] = "Save Mark";
const char kFadeVolumeKey[] = "Fade Volume";
const char kRestoreCrashesKey[] = "Restore Crashes";
const char kWriterKey[] = "Writer";

// The digits come out lowest first, so they are collected and then reversed. The loop body runs
// once even for 0, which gives "0"; the largest value has 20 digits, so text needs kMarkTextSize
// bytes.
void FormatMark(uint64_t value, char* text) {
    char digits[kMarkTextSize];
    int count = 0;
    do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < count; ++i) {
        text[i] = digits[count - 1 - i];
    }
    text[count] = '\0';
}

// *value is set only on success; ReadStoreMarks relies on this to keep its 0 for a malformed mark.
bool ParseMark(const char* text, uint64_t* value) {
    uint64_t result = 0;
    if (*text == '\0') {
        return false;
    }
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') {
            return false;
        }
        const uint64_t digit = (uint64_t)(*text - '0');
        // Asks before multiplying whether result * 10 + digit still fits. After
        // 1844674407370955161 a 5 is taken (the 64-bit maximum), while a 6 lowers the limit to
        // ...160 and is refused.
        if (result > (UINT64_MAX - digit) / 10) {
            return false;
        }
        result = result * 10 + digit;
    }
    *value = result;
    return true;
}

uint64_t NextMark(uint64_t newest, uint64_t now) {
    // With newest 70, a clock at 90 gives 90, but one at 50 or 70 gives 71, so the later save
    // still has the higher mark.
    return now > newest ? now : newest + 1;
}

void ReadStoreMarks(const char* sectionText, StoreMarks* marks) {
    memset(marks, 0, sizeof(*marks));
    char value[kIniIntTextSize + kMarkTextSize];
    if (SectionTextValue(sectionText, kSaveMarkKey, value, sizeof(value))) {
        ParseMark(value, &marks->mark);
    }
    int32_t number = 0;
    if (SectionTextValue(sectionText, kFadeVolumeKey, value, sizeof(value)) &&
        ParseIniInt(value, &number)) {
        marks->fading = 1;
        marks->fadeVolume = (uint32_t)number;
    }
    // A negative count is treated like a missing line: restoring stays 0.
    if (SectionTextValue(sectionText, kRestoreCrashesKey, value, sizeof(value)) &&
        ParseIniInt(value, &number) && number >= 0) {
        marks->restoring = 1;
        marks->restoreCrashes = number;
    }
    SectionTextValue(sectionText, kWriterKey, marks->writer, sizeof(marks->writer));
}

bool AppendSectionLine(char* text, size_t size, const char* key, const char* value) {
    // The offset of the closing NUL, which the new line overwrites. Text must therefore already be
    // a closed section text, if only an empty one. Key "Writer" with value "1 2" needs 6 + 1 + 3 +
    // 2 = 12 bytes from here.
    const size_t at = SectionTextLength(text);
    const size_t keyLength = strlen(key);
    const size_t valueLength = strlen(value);
    // The line, its NUL and the closing NUL.
    if (size < at || size - at < keyLength + 1 + valueLength + 2) {
        return false;
    }
    char* out = text + at;
    memcpy(out, key, keyLength);
    out[keyLength] = '=';
    memcpy(out + keyLength + 1, value, valueLength);
    out[keyLength + 1 + valueLength] = '\0';
    out[keyLength + 2 + valueLength] = '\0';
    return true;
}

// The "=" must follow at once, so a longer key with the same beginning does not match. Case counts
// here.
static bool StartsWithKey(const char* line, const char* key) {
    const size_t length = strlen(key);
    return strncmp(line, key, length) == 0 && line[length] == '=';
}

// Everything from the first added line on is dropped, whatever its key, so the settings lines must
// come before it.
void CutAddedLines(char* text) {
    for (char* line = text; *line != '\0'; line += strlen(line) + 1) {
        if (StartsWithKey(line, kSaveMarkKey) || StartsWithKey(line, kFadeVolumeKey) ||
            StartsWithKey(line, kRestoreCrashesKey) || StartsWithKey(line, kWriterKey)) {
            *line = '\0';
            return;
        }
    }
}

bool SameSavedLines(const char* known, const char* stored) {
    // Byte by byte, to stop at the first difference: stored is never read
    // past its own closing NUL.
    const size_t length = SectionTextLength(known);
    for (size_t i = 0; i < length; ++i) {
        if (known[i] != stored[i]) {
            return false;
        }
    }
    // The bytes compared include the NUL of known's last line, so this starts at a line of stored.
    // A fade or restore line found here means a difference.
    for (const char* line = stored + length; *line != '\0'; line += strlen(line) + 1) {
        if (!StartsWithKey(line, kSaveMarkKey) && !StartsWithKey(line, kWriterKey)) {
            return false;
        }
    }
    return true;
}
