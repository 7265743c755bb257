/*
 * Fetches a playlist entry's file name, converts it to and from its kept form and compares two of
 * them. The player's text is copied into local storage before use, and whole decides the rest: a
 * name without it is neither kept nor matched.
 */
#include "host/song_file.h"

#include <windows.h>

#include "host/host_player.h"
#include "host/readable_text.h"

static bool NoFile(SongFile* file) {
    file->name[0] = 0;
    file->whole = 0;
    return false;
}

// An older player's ANSI answer, in the code page: each letter it lacks
// comes as '?', which no file name holds, so such a name is not whole.
static bool CaptureAnsiSongFile(int32_t index, SongFile* file) {
    char text[kSongFileSize];
    const void* answer = QueryEntryFile(index);
    // The order matters: the address is tested, then copied from, and only a complete, non-empty
    // text is converted.
    if (answer == 0 || !CopyReadableText(answer, text, sizeof(text)) || text[0] == '\0' ||
        MultiByteToWideChar(CP_ACP, 0, text, -1, file->name, kFileNameUnits) == 0) {
        return NoFile(file);
    }
    file->whole = 1;
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at == '?') {
            file->whole = 0;
        }
    }
    return true;
}

bool CaptureSongFile(int32_t index, SongFile* file) {
    const void* answer = QueryEntryFileWide(index);
    if (answer == 0) {
        return CaptureAnsiSongFile(index, file);
    }
    if (!CopyReadableWideText(answer, file->name, kFileNameUnits) || file->name[0] == 0) {
        // The failed copy may have left part of a path in name, which NoFile clears.
        return NoFile(file);
    }
    file->whole = 1;
    return true;
}

void KeptSongFile(const SongFile& file, char* form, size_t size) {
    if (!file.whole || !FileFormOf(file.name, form, size)) {
        form[0] = '\0';
    }
}

void ReadKeptSongFile(const char* form, SongFile* file) {
    bool whole = false;
    // The result can be ignored, as a failure leaves name empty and whole false.
    NameOfFileForm(form, file->name, kFileNameUnits, &whole);
    file->whole = whole ? 1 : 0;
}

bool SameSongFile(const SongFile& a, const SongFile& b) {
    return a.whole && b.whole && SameFileName(a.name, b.name);
}
