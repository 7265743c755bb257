#include "settings/section_check.h"

#include <windows.h>

#include "settings/file_path.h"
#include "settings/ini_text.h"
#include "settings/section_text.h"

bool SectionReadsBack(const char* iniPath, const char* sectionText) {
    // Room for more than the written text: a longer section in the file
    // answers with a longer count, never as a match cut to size.
    char lines[kSectionTextSize + 2];
    const DWORD length = GetPrivateProfileSectionA(kSettingsSection, lines, sizeof(lines), iniPath);
    return length == SectionTextLength(sectionText) && SameSectionText(sectionText, lines);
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
