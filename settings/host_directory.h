// Where the settings file lives, as plain functions of text.
#pragma once

#include <stddef.h>

// Room for the player's module file name, as the player's own code reads it.
const int kHostPathSize = 261;
// Room for a host directory followed by "Plugins\plugin.ini".
const int kIniPathSize = kHostPathSize + 18;

// Everything of path up to and including its last backslash. A path without
// a backslash (a bare file name) has no directory part: the empty text.
void HostDirectory(const char* path, char* directory, size_t size);

// HostDirectory(hostPath) followed by "Plugins\plugin.ini".
void IniPathFor(const char* hostPath, char* iniPath, size_t size);

// folder, a backslash unless folder already ends in one, then
// "Plugins\plugin.ini". False, with iniPath empty, for an empty folder or
// when the whole path does not fit in size bytes.
bool SettingsIniPathFor(const char* folder, char* iniPath, size_t size);
