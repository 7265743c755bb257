#include "settings/host_directory.h"

#include <string.h>

void HostDirectory(const char* path, char* directory, size_t size) {
    size_t length = 0;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        if (path[i] == '\\') {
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
    static const char kIniName[] = "Plugins\\plugin.ini";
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
