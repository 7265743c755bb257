// Where the player keeps its own settings, and the move of the plug-in's
// section there from the file beside the player.
#pragma once

#include <stddef.h>

// The longest settings folder the player may name, its NUL included.
const int kSettingsFolderSize = 260;

// The player's answer to its settings-folder query, when it names a folder
// that exists: iniPath (room for size bytes) is then that folder's
// Plugins\plugin.ini, and the Plugins folder exists (made when missing).
// False for no answer, an unreadable or unterminated text, a folder that is
// not there, a file path too long for the profile functions, or a Plugins
// folder that is not there and cannot be made.
bool SettingsFolderIniPath(const void* answer, char* iniPath, size_t size);

// Whether the file holds the plug-in's section with at least one line in it.
bool HasSettingsSection(const char* iniPath);

// Copies the plug-in's section, as its lines stand, from the file beside the
// player into the file in the settings folder when only the former has one.
// The old file stays as it is. False when the copy was due and its write
// failed: the settings folder's file then cannot hold them.
bool MoveSettingsSection(const char* fromIniPath, const char* toIniPath);
