/*
 * Converts a section text to the bytes of the point file and back, and looks up single values in
 * such a text. FormatPointText lays down the header and the lines, then computes the check over
 * all of that before appending it. ParsePointText verifies the header, the check line and the
 * check value before it splits anything into lines. Either can return false with the caller's
 * buffer partly written.
 */
#include "settings/point_text.h"

#include <string.h>

#include "host/song_name.h"
#include "settings/host_directory.h"

static const char kHeader[] = "[Vorlap]\r\n";
static const char kCheckKey[] = "Check=";
// "Check=" + eight hex digits + CR LF.
static const size_t kCheckLineLength = sizeof(kCheckKey) - 1 + 8 + 2;

uint32_t PointCheck(const char* bytes, size_t length) {
    // CRC-32 (the polynomial of zip and PNG), bit by bit: the file is a few
    // hundred bytes, written at most once a cycle, and no table is kept.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= (unsigned char)bytes[i];
        for (int bit = 0; bit < 8; ++bit) {
            // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the
            // polynomial goes in without a branch.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

static void FormatHex(uint32_t value, char* out) {
    static const char kDigits[] = "0123456789ABCDEF";
    // Filled from the last digit back, which keeps leading zeros: 0x1A gives "0000001A".
    for (int i = 7; i >= 0; --i) {
        out[i] = kDigits[value & 0xF];
        value >>= 4;
    }
}

// Reads exactly eight digits and needs no NUL after them. Lower case is refused, as FormatHex
// writes upper case only.
static bool ParseHex(const char* text, uint32_t* value) {
    uint32_t result = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = (uint32_t)(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = (uint32_t)(c - 'A' + 10);
        } else {
            return false;
        }
        result = result << 4 | digit;
    }
    *value = result;
    return true;
}

bool FormatPointText(const char* sectionText, char* out, size_t size, size_t* length) {
    size_t at = sizeof(kHeader) - 1;
    if (size < at) {
        return false;
    }
    memcpy(out, kHeader, at);
    for (const char* line = sectionText; *line != '\0'; line += strlen(line) + 1) {
        const size_t lineLength = strlen(line);
        for (size_t i = 0; i < lineLength; ++i) {
            // The cast keeps bytes from 0x80 up from counting as negative where char is signed.
            if ((unsigned char)line[i] < 0x20) {
                return false;
            }
        }
        // at never passes size, so the subtraction cannot wrap.
        if (size - at < lineLength + 2) {
            return false;
        }
        memcpy(out + at, line, lineLength);
        at += lineLength;
        out[at++] = '\r';
        out[at++] = '\n';
    }
    // The check line and a closing NUL, which is not part of the file.
    if (size - at < kCheckLineLength + 1) {
        return false;
    }
    const uint32_t check = PointCheck(out, at);
    memcpy(out + at, kCheckKey, sizeof(kCheckKey) - 1);
    at += sizeof(kCheckKey) - 1;
    FormatHex(check, out + at);
    at += 8;
    out[at++] = '\r';
    out[at++] = '\n';
    out[at] = '\0';
    *length = at;
    return true;
}

bool ParsePointText(const char* bytes, size_t length, char* sectionText, size_t size) {
    const size_t headerLength = sizeof(kHeader) - 1;
    // The length test comes first: it keeps memcmp inside bytes and makes body at least
    // headerLength.
    if (length < headerLength + kCheckLineLength || memcmp(bytes, kHeader, headerLength) != 0) {
        return false;
    }
    const size_t body = length - kCheckLineLength;
    const char* checkLine = bytes + body;
    uint32_t check = 0;
    // "Check=" takes offsets 0 to 5 and the digits 6 to 13, which puts CR at 14 and LF at 15.
    // check is compared only after ParseHex has set it.
    if (memcmp(checkLine, kCheckKey, sizeof(kCheckKey) - 1) != 0 ||
        !ParseHex(checkLine + sizeof(kCheckKey) - 1, &check) || checkLine[14] != '\r' ||
        checkLine[15] != '\n' || check != PointCheck(bytes, body)) {
        return false;
    }
    // Lines between the header and the check line, each ended by CR LF.
    size_t out = 0;
    size_t at = headerLength;
    while (at < body) {
        size_t end = at;
        while (end < body && bytes[end] != '\r') {
            ++end;
        }
        // An empty line is refused because its NUL would end the section text early. A last line
        // without CR stops at body, where the check line's "h" follows instead of LF.
        if (end + 1 >= length || bytes[end + 1] != '\n' || end == at) {
            return false;
        }
        const size_t lineLength = end - at;
        // Two bytes beyond the line: its own NUL and the closing one.
        if (size - out < lineLength + 2) {
            return false;
        }
        memcpy(sectionText + out, bytes + at, lineLength);
        out += lineLength;
        sectionText[out++] = '\0';
        at = end + 2;
    }
    if (size - out < 1) {
        return false;
    }
    sectionText[out] = '\0';
    return true;
}

static char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

// Whether line begins with key (without case) followed by '='.
static const char* ValueOf(const char* line, const char* key) {
    // A line shorter than key stops here at its NUL, which equals no key character.
    while (*key != '\0') {
        if (Lower(*line) != Lower(*key)) {
            return 0;
        }
        ++line;
        ++key;
    }
    return *line == '=' ? line + 1 : 0;
}

bool SectionTextValue(const char* sectionText, const char* key, char* value, size_t size) {
    value[0] = '\0';
    // The first line with the key wins; later duplicates are not looked at.
    for (const char* line = sectionText; *line != '\0'; line += strlen(line) + 1) {
        const char* found = ValueOf(line, key);
        if (found == 0) {
            continue;
        }
        TrimBlanks(found, value, size);
        const size_t length = strlen(value);
        if (length >= 2 && (value[0] == '"' || value[0] == '\'') && value[length - 1] == value[0]) {
            // The ranges overlap, hence memmove. Only the outer pair goes: the five bytes ""a""
            // become "a" with its quotes, undoing QuoteIniValue.
            memmove(value, value + 1, length - 2);
            value[length - 2] = '\0';
        }
        return true;
    }
    return false;
}

bool PointPathsFor(const char* iniPath, char* path, char* copyPath, size_t size) {
    static const char kName[] = "vorlap.point";
    static const char kCopySuffix[] = ".new";
    path[0] = '\0';
    copyPath[0] = '\0';
    HostDirectory(iniPath, path, size);
    const size_t folder = strlen(path);
    // Measures the longer copy path, 12 bytes of name and 5 of suffix with its NUL, so path fits
    // too.
    if (folder == 0 || folder + sizeof(kName) - 1 + sizeof(kCopySuffix) > size) {
        path[0] = '\0';
        return false;
    }
    memcpy(path + folder, kName, sizeof(kName));
    // Copied without the NUL; the suffix brings its own.
    memcpy(copyPath, path, folder + sizeof(kName) - 1);
    memcpy(copyPath + folder + sizeof(kName) - 1, kCopySuffix, sizeof(kCopySuffix));
    return true;
}
