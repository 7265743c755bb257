#include "settings/point_file.h"

#include <windows.h>

#include "settings/file_path.h"
#include "settings/point_text.h"

bool WritePointFile(const char* path, const char* copyPath, const char* text, size_t length) {
    HANDLE file = OpenFileAt(copyPath, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    // The copy's bytes go to the disk before its new name does: the file
    // system keeps a rename safe through a power cut, but not the data of a
    // file still in the cache, so the name could come back on zeros.
    const bool whole = WriteFile(file, text, (DWORD)length, &written, 0) && written == length &&
                       FlushFileBuffers(file);
    CloseHandle(file);
    if (!whole) {
        DeleteFileAt(copyPath);
        return false;
    }
    return MoveFileAt(copyPath, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool ReadPointFile(const char* path, char* sectionText, size_t size) {
    HANDLE file = OpenFileAt(path, GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    // One byte more than a whole file can have: a longer file is not ours.
    char bytes[kPointTextSize + 1];
    DWORD length = 0;
    const bool read = ReadFile(file, bytes, sizeof(bytes), &length, 0) != 0;
    CloseHandle(file);
    return read && length < sizeof(bytes) && ParsePointText(bytes, length, sectionText, size);
}

void RemovePointFile(const char* path, const char* copyPath) {
    if (FileExistsAt(path)) {
        DeleteFileAt(path);
    }
    if (FileExistsAt(copyPath)) {
        DeleteFileAt(copyPath);
    }
}
