#include "settings/settings_note.h"

#include <windows.h>
#include <string.h>

#include "host/plugin_module.h"
#include "settings/host_directory.h"
#include "settings/point_file.h"

static const char kNoteName[] = "vorlap.settings";
static const char kNoteCopyName[] = "vorlap.settings.new";
// The files a note keeps, the newest last: a player whose settings folder
// moved now and then leaves a few, and each keeps a section the uninstaller
// is to remove.
static const int kNotedFiles = 8;
static const int kNoteSize = kNotedFiles * (kIniPathSize + 2);
static const int kNotePathSize = kHostPathSize + sizeof(kNoteCopyName);

// The settings file the user's own settings folder holds for a player that
// keeps its settings there, as the uninstaller finds it without a note.
static const char kUserIniPath[] = "%APPDATA%\\Winamp\\Plugins\\plugin.ini";

// The DLL's own folder, its last backslash included.
static bool PluginFolder(char* folder) {
    char dllPath[kHostPathSize];
    DWORD length = GetModuleFileNameA(PluginModule(), dllPath, sizeof(dllPath));
    if (length == 0 || length >= sizeof(dllPath)) {
        return false;
    }
    dllPath[length] = '\0';
    HostDirectory(dllPath, folder, kNotePathSize);
    return folder[0] != '\0';
}

static bool NotePath(const char* folder, const char* name, char* path) {
    const size_t folderLength = strlen(folder);
    if (folderLength + strlen(name) >= (size_t)kNotePathSize) {
        return false;
    }
    memcpy(path, folder, folderLength);
    memcpy(path + folderLength, name, strlen(name) + 1);
    return true;
}

// The note's bytes, or none for a missing or unreadable note, or one longer
// than any note written here.
static size_t ReadNote(const char* path, char* text) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    DWORD length = 0;
    const bool read = ReadFile(file, text, kNoteSize, &length, 0) != 0;
    CloseHandle(file);
    return read && length < (DWORD)kNoteSize ? length : 0;
}

// Whether the line of length bytes at line names iniPath, case aside as the
// file system sees it.
static bool SameLine(const char* line, size_t length, const char* iniPath) {
    if (length != strlen(iniPath)) {
        return false;
    }
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, line, (int)length, iniPath,
                          (int)length) == CSTR_EQUAL;
}

// The start of each of the note's lines, up to kNotedFiles of them; a line
// ends at "\r\n" or "\n".
static int SplitLines(const char* text, size_t length, size_t* starts, size_t* lengths) {
    int count = 0;
    size_t start = 0;
    for (size_t i = 0; i <= length && count < kNotedFiles; ++i) {
        if (i < length && text[i] != '\n') {
            continue;
        }
        size_t end = i > start && text[i - 1] == '\r' ? i - 1 : i;
        if (end > start) {
            starts[count] = start;
            lengths[count] = end - start;
            ++count;
        }
        start = i + 1;
    }
    return count;
}

// Whether the uninstaller looks at the file without a note: the plugin.ini
// beside the DLL, or the one in the user's own settings folder.
static bool FoundWithoutNote(const char* folder, const char* iniPath) {
    char known[kNotePathSize];
    if (NotePath(folder, "plugin.ini", known) && lstrcmpiA(known, iniPath) == 0) {
        return true;
    }
    const DWORD length = ExpandEnvironmentStringsA(kUserIniPath, known, sizeof(known));
    return length > 0 && length <= sizeof(known) && lstrcmpiA(known, iniPath) == 0;
}

void NoteSettingsFile(const char* iniPath) {
    // Most players keep their settings in one of those two places: their
    // Plugins folder then gets no file of Vorlap's own.
    char folder[kNotePathSize];
    if (!PluginFolder(folder) || FoundWithoutNote(folder, iniPath)) {
        return;
    }
    char path[kNotePathSize];
    char copyPath[kNotePathSize];
    if (!NotePath(folder, kNoteName, path) || !NotePath(folder, kNoteCopyName, copyPath)) {
        return;
    }
    char old[kNoteSize];
    const size_t oldLength = ReadNote(path, old);
    size_t starts[kNotedFiles];
    size_t lengths[kNotedFiles];
    const int count = SplitLines(old, oldLength, starts, lengths);
    for (int n = 0; n < count; ++n) {
        if (SameLine(old + starts[n], lengths[n], iniPath)) {
            return;
        }
    }
    // The oldest line goes when the note is full.
    char text[kNoteSize];
    size_t length = 0;
    for (int n = count == kNotedFiles ? 1 : 0; n < count; ++n) {
        if (length + lengths[n] + 2 > sizeof(text)) {
            return;
        }
        memcpy(text + length, old + starts[n], lengths[n]);
        length += lengths[n];
        text[length++] = '\r';
        text[length++] = '\n';
    }
    const size_t pathLength = strlen(iniPath);
    if (pathLength == 0 || length + pathLength + 2 > sizeof(text)) {
        return;
    }
    memcpy(text + length, iniPath, pathLength);
    length += pathLength;
    text[length++] = '\r';
    text[length++] = '\n';
    // The same whole-or-nothing write as the point file's.
    WritePointFile(path, copyPath, text, length);
}
