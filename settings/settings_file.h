// Typed access to the plug-in's section of the player's shared plug-in file,
// Plugins\plugin.ini in the player's settings folder or beside the player,
// and to the session's point file beside it (vorlap.point), which the
// worker's cycle writes instead of the shared file. Reads fall back to their
// defaults; write failures are ignored.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "settings/ini_text.h"
#include "settings/settings.h"
#include "settings/host_directory.h"

// Room for the point file's path and its copy's: the settings file's path
// with "vorlap.point.new" in place of "plugin.ini".
const int kPointPathSize = kIniPathSize + 8;

// The file the settings live in, chosen once at init: Plugins\plugin.ini in
// the settings folder the player named in its answer (a pointer into this
// process that may be 0 or bad), after moving the section there from the
// file beside the player when only that one has it; otherwise (also when
// that folder's Plugins folder cannot be made or the move's write fails) the
// file beside the player.
void LocateIniFile(const void* settingsFolder);
const char* IniPath();

// Copies the value (or defaultValue when the value is missing or empty) into
// value, which has room for kIniValueSize bytes.
void ReadIniString(const char* section, const char* key, const char* defaultValue, char* value);
int32_t ReadIniInt(const char* section, const char* key, int32_t defaultValue);
uint8_t ReadIniBool(const char* section, const char* key, uint8_t defaultValue);

void WriteIniString(const char* section, const char* key, const char* value);
void WriteIniInt(const char* section, const char* key, int32_t value);
void WriteIniBool(const char* section, const char* key, uint8_t flag);

// All eleven keys into g_pluginSettings and g_playbackMark: from the point file
// when there is a whole one (a session that ended without quit saved it
// after the settings file's section), else from the section. True when
// either holds them: false means nothing was ever remembered.
bool LoadSettings();
// The eleven keys in one write that replaces the whole section, "Last Song
// Name" holding songName; other sections stay as they are. Once the section
// reads back as written and the file is flushed to the disk, the point file
// is removed: the section holds what it held.
void SaveSettings(const char* songName);
// The same eleven keys into the point file, replaced whole, unless their text
// is what the newer of the two files holds as far as this session knows: the
// last one written, or the one LoadSettings read when a write would have
// given the same text. The shared file is left alone.
void SaveSessionPoint(const char* songName);
// The point file with this session's own lines as they now are ("Fade
// Volume", "Restore Crashes") beside the point the newer file holds as far
// as this session knows, unless that is what it holds already: what a fade
// that ended or a restore outlived changes, whatever the save method.
void SaveSessionLines();
// One poll of the worker into g_playbackMark: the player's index, position
// and play state, the untrimmed song name unless songName is null, and the
// entry's file as the player named it (empty for none), taken with them.
void UpdatePlaybackMark(int32_t index, int32_t position, int32_t state, const char* songName,
                        const char* file);
// The value "Last Song Name" was last loaded with or written as.
const char* StoredSongName();

// Writes the settings and the mark in one go; "Last Song Name" is TrimBlanks
// of the remembered song name when newName, else what the file last held.
void SaveSettingsAndSongName(bool newName);
// The same through SaveSessionPoint: the worker's cycle.
void SaveSessionPointAndSongName(bool newName);
