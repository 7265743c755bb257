#include "settings/settings_folder.h"

#include <windows.h>

#include "host/readable_text.h"
#include "settings/file_path.h"
#include "settings/host_directory.h"
#include "settings/ini_text.h"

// Room for the section as the old file holds it: the eleven keys with the
// longest song name, and whatever else a hand edit left there.
static const int kMovedSectionSize = 32768;

static bool IsFolder(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool SettingsFolderIniPath(const void* answer, char* iniPath, size_t size) {
    char folder[kSettingsFolderSize];
    if (answer == 0 || !CopyReadableText(answer, folder, sizeof(folder)) || !IsFolder(folder) ||
        !SettingsIniPathFor(folder, iniPath, size)) {
        return false;
    }
    // The profile functions take a path shorter than MAX_PATH; past it a
    // write still answers success (under Wine) and stores nothing, and every
    // read gives the defaults.
    if (!FitsShortPath(iniPath)) {
        return false;
    }
    // A folder in the file's place takes no write, and with no section to
    // move there nothing else would find out before quit's save was lost.
    if (IsFolder(iniPath)) {
        return false;
    }
    char plugins[kIniPathSize];
    HostDirectory(iniPath, plugins, sizeof(plugins));
    // CreateDirectoryA takes the folder without its closing backslash.
    plugins[lstrlenA(plugins) - 1] = '\0';
    // A file of that name, no right to make it, or a path too long for
    // CreateDirectoryA: nothing could ever be saved there.
    return IsFolder(plugins) || CreateDirectoryA(plugins, 0) != 0;
}

bool HasSettingsSection(const char* iniPath) {
    // A cut-off answer still counts its bytes, so a small buffer says enough.
    char probe[16];
    return GetPrivateProfileSectionA(kSettingsSection, probe, sizeof(probe), iniPath) > 0;
}

bool MoveSettingsSection(const char* fromIniPath, const char* toIniPath) {
    if (lstrcmpiA(fromIniPath, toIniPath) == 0 || HasSettingsSection(toIniPath)) {
        return true;
    }
    char lines[kMovedSectionSize];
    if (GetPrivateProfileSectionA(kSettingsSection, lines, sizeof(lines), fromIniPath) == 0) {
        return true;
    }
    return WritePrivateProfileSectionA(kSettingsSection, lines, toIniPath) != 0;
}
