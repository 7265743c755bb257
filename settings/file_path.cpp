/*
 * Opens, moves, deletes and looks up files by code-page paths of short or long form. An operation
 * first measures its path through FitsShortPath: a short one goes unchanged to the "A" function, a
 * long one through WideLongPath, which converts it, makes it full and has LongPathForm put the
 * prefix on for the wide function. The wide buffers live on the caller's stack, and no state is
 * kept between calls.
 */
#include "settings/file_path.h"

static size_t TextLength(const wchar_t* text) {
    size_t length = 0;
    while (text[length] != L'\0') {
        ++length;
    }
    return length;
}

static bool IsDriveLetter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool LongPathForm(const wchar_t* fullPath, wchar_t* out, size_t size) {
    static const wchar_t kPrefix[] = L"\\\\?\\";
    static const wchar_t kSharePrefix[] = L"\\\\?\\UNC\\";
    const wchar_t* prefix = kPrefix;
    const wchar_t* rest = fullPath;
    // Tested before the share case, which also begins with two backslashes: "\\?\C:\a" would
    // otherwise turn into "\\?\UNC\?\C:\a".
    if (fullPath[0] == L'\\' && fullPath[1] == L'\\' && fullPath[2] == L'?' &&
        fullPath[3] == L'\\') {
        prefix = L"";
    } else if (fullPath[0] == L'\\' && fullPath[1] == L'\\' && fullPath[2] != L'\0') {
        prefix = kSharePrefix;
        // The share's own two backslashes are left out, so "\\srv\s" becomes "\\?\UNC\srv\s".
        rest = fullPath + 2;
    } else if (!IsDriveLetter(fullPath[0]) || fullPath[1] != L':' || fullPath[2] != L'\\') {
        return false;
    }
    const size_t prefixLength = TextLength(prefix);
    const size_t restLength = TextLength(rest);
    // Checked before the first byte is written, so out is untouched on failure. "C:\a" needs 4 + 4
    // + 1 = 9 characters.
    if (prefixLength + restLength + 1 > size) {
        return false;
    }
    for (size_t i = 0; i < prefixLength; ++i) {
        out[i] = prefix[i];
    }
    // Runs to restLength itself, to copy the closing NUL too.
    for (size_t i = 0; i <= restLength; ++i) {
        out[prefixLength + i] = rest[i];
    }
    return true;
}

// The wide length of the path, its NUL included; 0 when it does not convert.
static int WideLength(const char* path) {
    return MultiByteToWideChar(CP_ACP, 0, path, -1, 0, 0);
}

bool FitsShortPath(const char* path) {
    // The length counts the NUL: 259 characters pass, 260 do not. A path that does not convert
    // gives 0 and goes the wide way, where the conversion fails again and the operation with it.
    const int length = WideLength(path);
    return length > 0 && length <= MAX_PATH;
}

// The "\\?\" form takes no "." or "..", no forward slash and no relative
// path, so the path is made full first, as the "A" functions would.
static bool WideLongPath(const char* path, wchar_t* out) {
    wchar_t wide[kLongPathSize];
    wchar_t full[kLongPathSize];
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, kLongPathSize) == 0) {
        return false;
    }
    const DWORD length = GetFullPathNameW(wide, kLongPathSize, full, 0);
    // When full is too small, GetFullPathNameW returns the size it needs, not 0, so both ends of
    // the range must be checked before full is read.
    return length > 0 && length < (DWORD)kLongPathSize && LongPathForm(full, out, kLongPathSize);
}

HANDLE OpenFileAt(const char* path, DWORD access, DWORD share, DWORD disposition) {
    if (FitsShortPath(path)) {
        return CreateFileA(path, access, share, 0, disposition, FILE_ATTRIBUTE_NORMAL, 0);
    }
    wchar_t wide[kLongPathSize];
    if (!WideLongPath(path, wide)) {
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(wide, access, share, 0, disposition, FILE_ATTRIBUTE_NORMAL, 0);
}

bool MoveFileAt(const char* from, const char* to, DWORD flags) {
    // One call takes both paths in one character type, so a single long path sends both the wide
    // way.
    if (FitsShortPath(from) && FitsShortPath(to)) {
        return MoveFileExA(from, to, flags) != 0;
    }
    wchar_t wideFrom[kLongPathSize];
    wchar_t wideTo[kLongPathSize];
    return WideLongPath(from, wideFrom) && WideLongPath(to, wideTo) &&
           MoveFileExW(wideFrom, wideTo, flags) != 0;
}

bool DeleteFileAt(const char* path) {
    if (FitsShortPath(path)) {
        return DeleteFileA(path) != 0;
    }
    wchar_t wide[kLongPathSize];
    return WideLongPath(path, wide) && DeleteFileW(wide) != 0;
}

bool FileExistsAt(const char* path) {
    if (FitsShortPath(path)) {
        // A directory counts as existing too, and a failed query for any reason counts as absent.
        return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
    }
    wchar_t wide[kLongPathSize];
    return WideLongPath(path, wide) && GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES;
}
