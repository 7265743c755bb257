// Typed access to the plug-in's section of the player's shared plug-in file,
// Plugins\plugin.ini beside the player. Reads fall back to their defaults;
// write failures are ignored.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "settings/settings.h"

extern const char kSettingsSection[]; // "Vorlap"

// The file the settings live in; built once from the player's module name.
void BuildIniPath();
const char* IniPath();

// Room for any value the file hands back, and its NUL.
const int kIniValueSize = 2048;

// Copies the value (or defaultValue when the value is missing or empty) into
// value, which has room for kIniValueSize bytes.
void ReadIniString(const char* section, const char* key, const char* defaultValue, char* value);
int32_t ReadIniInt(const char* section, const char* key, int32_t defaultValue);
uint8_t ReadIniBool(const char* section, const char* key, uint8_t defaultValue);

void WriteIniString(const char* section, const char* key, const char* value);
void WriteIniInt(const char* section, const char* key, int32_t value);
void WriteIniBool(const char* section, const char* key, uint8_t flag);

// All ten keys into g_pluginSettings and g_playbackMark.
void LoadSettings();
// The nine keys other than "Last Song Name".
void SaveSettings();

// Text as WritePrivateProfileStringA must receive it for a later read to give
// back exactly text: the read strips one pair of matching quotes around a
// value, so such a value gets one more pair. stored has room for size bytes;
// returns false when the wrapped text does not fit.
bool QuoteIniValue(const char* text, char* stored, size_t size);
