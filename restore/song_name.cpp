/*
 * Takes the song name from the player's title and passes it to the settings writers. CutSongName
 * leaves the blank before the marker in place, and TrimBlanks removes it when the remembered name
 * is saved. The two public save functions differ only in the writer they hand to SaveWithSongName.
 */
#include "restore/song_name.h"

#include <string.h>

#include "settings/settings_file.h"
#include "shell/host_player.h"

static bool IsBlank(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
    // letters would count as blanks.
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
    // The ranges overlap when out is text itself, which memcpy does not allow.
    memmove(out, text + begin, length);
    out[length] = '\0';
}

void CutSongName(const char* title, char* name, size_t size) {
    static const char kMarker[] = " - Winamp";
    size_t length = 0;
    while (length + 1 < size && (unsigned char)title[length] >= 0x20) {
        name[length] = title[length];
        ++length;
    }
    name[length] = '\0';
    char* marker = strstr(name, kMarker);
    if (marker != 0) {
        // marker points at the blank, so "Song - Winamp" becomes "Song " with the blank kept.
        marker[1] = '\0';
    }
}

void CaptureSongName(char* name, size_t size) {
    char title[kSongNameSize];
    GetHostTitle(title, sizeof(title));
    CutSongName(title, name, size);
}

static void SaveWithSongName(bool newName, void (*save)(const char* songName)) {
    if (!newName) {
        save(StoredSongName());
        return;
    }
    char trimmed[kSongNameSize];
    TrimBlanks(g_playbackMark.LastSongName, trimmed, sizeof(trimmed));
    save(trimmed);
}

void SaveSettingsAndSongName(bool newName) {
    SaveWithSongName(newName, SaveSettings);
}

void SaveChangedSettingsAndSongName(bool newName) {
    SaveWithSongName(newName, SaveChangedSettings);
}
