#include "host/song_name.h"

#include <string.h>

#include "host/host_player.h"

static bool IsBlank(char c) {
    return (unsigned char)c <= 0x20;
}

void TrimBlanks(const char* text, char* out, size_t size) {
    size_t begin = 0;
    size_t end = strlen(text);
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    size_t length = end - begin;
    if (length >= size) {
        length = size - 1;
    }
    memmove(out, text + begin, length);
    out[length] = '\0';
}

static const char kMarker[] = " - Winamp";

// Whether the title read as a ring holds word at ring place from + *used,
// within one turn of the ring; *used then counts the word too.
static bool RingHolds(const char* text, size_t length, size_t from, const char* word,
                      size_t* used) {
    const size_t wordLength = strlen(word);
    if (*used + wordLength > length) {
        return false;
    }
    for (size_t i = 0; i < wordLength; ++i) {
        if (text[(from + *used + i) % length] != word[i]) {
            return false;
        }
    }
    *used += wordLength;
    return true;
}

// The scrolling title's separator at ring place from: " - Winamp", a state
// suffix such as " [Paused]", " *** ". *used is then its length.
static bool SeparatorAt(const char* text, size_t length, size_t from, size_t* used) {
    *used = 0;
    if (!RingHolds(text, length, from, kMarker, used)) {
        return false;
    }
    if (RingHolds(text, length, from, " [", used)) {
        while (*used < length && text[(from + *used) % length] != ']') {
            ++*used;
        }
        if (!RingHolds(text, length, from, "]", used)) {
            return false;
        }
    }
    return RingHolds(text, length, from, " *** ", used);
}

static void Reverse(char* text, size_t begin, size_t end) {
    while (begin + 1 < end) {
        char byte = text[begin];
        text[begin] = text[--end];
        text[end] = byte;
        ++begin;
    }
}

void UnscrollTitle(char* text) {
    const size_t length = strlen(text);
    for (size_t from = 0; from < length; ++from) {
        size_t used = 0;
        if (!SeparatorAt(text, length, from, &used)) {
            continue;
        }
        // Rotated left in place by three reversals: no second buffer.
        const size_t start = (from + used) % length;
        Reverse(text, 0, start);
        Reverse(text, start, length);
        Reverse(text, 0, length);
        return;
    }
}

void CutSongName(const char* title, char* name, size_t size) {
    size_t length = 0;
    while (length + 1 < size && (unsigned char)title[length] >= 0x20) {
        name[length] = title[length];
        ++length;
    }
    name[length] = '\0';
    UnscrollTitle(name);
    char* marker = strstr(name, kMarker);
    if (marker != 0) {
        marker[1] = '\0';
    }
}

void CaptureSongName(char* name, size_t size) {
    char title[kHostTitleSize];
    GetHostTitle(title, sizeof(title));
    CutSongName(title, name, size);
}
