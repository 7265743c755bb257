/*
 * Builds the settings section as one block of NUL-ended lines, and measures and compares such
 * blocks. FormatSettingsSection passes each value through Line, directly or by way of FlagLine or
 * NumberLine, and Line appends to a shared SectionWriter. Once something does not fit, fits stays
 * false and later calls write nothing, so one test at the end is enough.
 */
#include "settings/section_text.h"

#include <string.h>

namespace {

struct SectionWriter {
    char* at;
    size_t room; // bytes left, the closing NUL's included
    bool fits;
};

void Append(SectionWriter* out, const char* text) {
    size_t length = strlen(text);
    // Equal length is refused too, so room stays at least 1.
    if (!out->fits || length >= out->room) {
        out->fits = false;
        return;
    }
    memcpy(out->at, text, length);
    out->at += length;
    out->room -= length;
}

void Line(SectionWriter* out, const char* key, const char* value) {
    Append(out, key);
    Append(out, "=");
    Append(out, value);
    // One byte for this line's NUL and one kept back for the block's closing NUL.
    if (!out->fits || out->room < 2) {
        out->fits = false;
        return;
    }
    *out->at++ = '\0';
    out->room -= 1;
}

void FlagLine(SectionWriter* out, const char* key, uint8_t flag) {
    Line(out, key, flag ? "1" : "0");
}

void NumberLine(SectionWriter* out, const char* key, int32_t value) {
    char text[kIniIntTextSize];
    FormatIniInt(value, text);
    Line(out, key, text);
}

} // namespace

bool FormatSettingsSection(const PluginSettings& settings, const PlaybackMark& mark,
                           const char* songName, char* text, size_t size) {
    char quoted[kIniValueSize + 2];
    char quotedFile[kIniValueSize + 2];
    if (size < 1 || !QuoteIniValue(songName, quoted, sizeof(quoted)) ||
        !QuoteIniValue(mark.LastFile, quotedFile, sizeof(quotedFile))) {
        return false;
    }
    SectionWriter out = {text, size, true};
    FlagLine(&out, "Enable Plugin", settings.Enabled);
    FlagLine(&out, "Just Start Play", settings.JustStartPlay);
    FlagLine(&out, "Check for Song Name", settings.CheckSongName);
    FlagLine(&out, "FadeIn", settings.FadeIn);
    NumberLine(&out, "Mode", settings.Mode);
    NumberLine(&out, "Winamp Status", mark.Status);
    NumberLine(&out, "Playlist Position", mark.PlaylistPosition);
    NumberLine(&out, "Seek of File", mark.SeekOfFile);
    NumberLine(&out, "Fade time", settings.FadeTime);
    Line(&out, "Last Song Name", quoted);
    Line(&out, "Last File", quotedFile);
    if (!out.fits) {
        return false;
    }
    *out.at = '\0';
    return true;
}

// Each pass steps over one line and its NUL: "a=1" and "b=2" give 8, an empty text 0.
size_t SectionTextLength(const char* text) {
    const char* at = text;
    while (*at != '\0') {
        at += strlen(at) + 1;
    }
    return (size_t)(at - text);
}

bool SameSectionText(const char* a, const char* b) {
    // Byte by byte, to stop at the first difference: b is never read past
    // its own closing NUL.
    const size_t length = SectionTextLength(a);
    // Runs up to and including a's closing NUL, so a b that goes on with further lines counts as
    // different.
    for (size_t i = 0; i <= length; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}
