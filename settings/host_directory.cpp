/*
 * Builds the settings file's path from the player's program path or from a settings folder.
 * IniPathFor cuts off what does not fit, while SettingsIniPathFor refuses and leaves an empty
 * path.
 */
#include "settings/host_directory.h"

#include <string.h>

static const char kIniName[] = "Plugins\\plugin.ini";

void HostDirectory(const char* path, char* directory, size_t size) {
    size_t length = 0;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        if (path[i] == '\\') {
            // Ends just past the last backslash: "C:\P\w.exe" gives 5 and so "C:\P\". A path
            // without one gives an empty directory.
            length = i + 1;
        }
    }
    if (length >= size) {
        length = size - 1;
    }
    memcpy(directory, path, length);
    directory[length] = '\0';
}

void IniPathFor(const char* hostPath, char* iniPath, size_t size) {
    HostDirectory(hostPath, iniPath, size);
    size_t length = strlen(iniPath);
    size_t room = size - 1 - length;
    size_t nameLength = sizeof(kIniName) - 1;
    if (nameLength > room) {
        nameLength = room;
    }
    memcpy(iniPath + length, kIniName, nameLength);
    iniPath[length + nameLength] = '\0';
}

bool SettingsIniPathFor(const char* folder, char* iniPath, size_t size) {
    size_t length = strlen(folder);
    bool separator = length > 0 && folder[length - 1] != '\\';
    // sizeof counts the terminator too: "D:\S" needs 4 + 1 + 19 = 24 bytes, and a buffer of
    // exactly 24 is enough.
    size_t needed = length + (separator ? 1 : 0) + sizeof(kIniName);
    if (size > 0) {
        iniPath[0] = '\0';
    }
    if (length == 0 || needed > size) {
        return false;
    }
    memcpy(iniPath, folder, length);
    if (separator) {
        iniPath[length++] = '\\';
    }
    memcpy(iniPath + length, kIniName, sizeof(kIniName));
    return true;
}
