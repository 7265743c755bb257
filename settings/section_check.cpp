#include "settings/section_check.h"

#include <windows.h>

#include "settings/file_path.h"
#include "settings/ini_text.h"
#include "settings/section_in_file.h"

// Far beyond any plug-in file; a larger one is not read back, and the
// point file stays.
static const DWORD kLargestSettingsFile = 16 * 1024 * 1024;

// The file's text in the code page, as the "A" profile functions see it:
// the profile functions keep a file in UTF-16 or UTF-8 when it begins with
// that form's byte-order mark. The text is on the process heap (quit and
// OK only, never the worker's cycle); 0 when it cannot be had.
static char* CodePageText(const char* bytes, DWORD size, DWORD* length) {
    const unsigned char* mark = (const unsigned char*)bytes;
    UINT codePage = 0;
    DWORD skip = 0;
    if (size >= 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
        skip = 2;
    } else if (size >= 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
        codePage = CP_UTF8;
        skip = 3;
    } else {
        char* copy = (char*)HeapAlloc(GetProcessHeap(), 0, size + 1);
        if (copy != 0) {
            CopyMemory(copy, bytes, size);
            *length = size;
        }
        return copy;
    }
    HANDLE heap = GetProcessHeap();
    WCHAR* wide = 0;
    int units = 0;
    if (codePage == 0) {
        wide = (WCHAR*)(bytes + skip); // the read buffer is aligned by the heap
        units = (int)((size - skip) / 2);
    } else {
        units = MultiByteToWideChar(codePage, 0, bytes + skip, (int)(size - skip), 0, 0);
        wide = (WCHAR*)HeapAlloc(heap, 0, (SIZE_T)units * sizeof(WCHAR) + sizeof(WCHAR));
        if (wide == 0) {
            return 0;
        }
        MultiByteToWideChar(codePage, 0, bytes + skip, (int)(size - skip), wide, units);
    }
    const int needed = WideCharToMultiByte(CP_ACP, 0, wide, units, 0, 0, 0, 0);
    char* text = (char*)HeapAlloc(heap, 0, (SIZE_T)needed + 1);
    if (text != 0) {
        *length = (DWORD)WideCharToMultiByte(CP_ACP, 0, wide, units, text, needed, 0, 0);
    }
    if (codePage != 0) {
        HeapFree(heap, 0, wide);
    }
    return text;
}

bool SectionReadsBack(const char* iniPath, const char* sectionText) {
    HANDLE file = OpenFileAt(iniPath, GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const DWORD size = GetFileSize(file, 0);
    HANDLE heap = GetProcessHeap();
    char* bytes = 0;
    DWORD read = 0;
    if (size != INVALID_FILE_SIZE && size <= kLargestSettingsFile) {
        bytes = (char*)HeapAlloc(heap, 0, size + 1);
    }
    const bool whole = bytes != 0 && ReadFile(file, bytes, size, &read, 0) && read == size;
    CloseHandle(file);
    bool holds = false;
    if (whole) {
        DWORD length = 0;
        char* text = CodePageText(bytes, size, &length);
        if (text != 0) {
            holds = TextHoldsSection(text, length, kSettingsSection, sectionText);
            HeapFree(heap, 0, text);
        }
    }
    if (bytes != 0) {
        HeapFree(heap, 0, bytes);
    }
    return holds;
}

bool FlushSettingsFile(const char* iniPath) {
    // Another program may hold the file open for reading or writing; the
    // flush needs a handle with write access, and writes nothing itself.
    HANDLE file = OpenFileAt(iniPath, GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool flushed = FlushFileBuffers(file) != 0;
    CloseHandle(file);
    return flushed;
}
