#include "host/song_file.h"

#include <windows.h>

#include "host/host_player.h"
#include "host/readable_text.h"

bool CaptureSongFile(int32_t index, char* file, size_t size) {
    const void* answer = QueryEntryFile(index);
    if (answer == 0 || !CopyReadableText(answer, file, size)) {
        file[0] = '\0';
        return false;
    }
    return file[0] != '\0';
}

// A file name in UTF-16 with every letter upper-cased, as the file system's
// own comparison folds names; false when it does not fit.
static bool FoldedName(const char* file, WCHAR* out, int size) {
    const int length = MultiByteToWideChar(CP_ACP, 0, file, -1, out, size);
    if (length == 0) {
        return false;
    }
    CharUpperBuffW(out, (DWORD)length);
    return true;
}

bool SameSongFile(const char* a, const char* b) {
    WCHAR foldedA[kSongFileSize];
    WCHAR foldedB[kSongFileSize];
    if (!FoldedName(a, foldedA, kSongFileSize) || !FoldedName(b, foldedB, kSongFileSize)) {
        return false;
    }
    // Unit by unit: the locale's comparison (lstrcmpW) would take names that
    // differ only in an ignorable character as the same.
    for (int i = 0;; ++i) {
        if (foldedA[i] != foldedB[i]) {
            return false;
        }
        if (foldedA[i] == 0) {
            return true;
        }
    }
}
