#include "settings/settings_file.h"

#include <windows.h>
#include <string.h>

#include "settings/host_directory.h"
#include "settings/int_syntax.h"

PluginSettings g_pluginSettings;
PlaybackMark g_playbackMark;

const char kSettingsSection[] = "Vorlap";

static char g_iniPath[kIniPathSize];

void BuildIniPath() {
    char hostPath[kHostPathSize];
    hostPath[0] = '\0';
    DWORD length = GetModuleFileNameA(0, hostPath, kHostPathSize);
    // A truncated name may come back without its NUL on older systems.
    hostPath[length < (DWORD)kHostPathSize ? length : kHostPathSize - 1] = '\0';
    IniPathFor(hostPath, g_iniPath, sizeof(g_iniPath));
}

const char* IniPath() {
    return g_iniPath;
}

void ReadIniString(const char* section, const char* key, const char* defaultValue, char* value) {
    DWORD length =
        GetPrivateProfileStringA(section, key, defaultValue, value, kIniValueSize, g_iniPath);
    if (length == 0) {
        lstrcpynA(value, defaultValue, kIniValueSize);
    }
}

int32_t ReadIniInt(const char* section, const char* key, int32_t defaultValue) {
    char text[kIniValueSize];
    ReadIniString(section, key, "", text);
    int32_t value;
    if (!ParseIniInt(text, &value)) {
        return defaultValue;
    }
    return value;
}

uint8_t ReadIniBool(const char* section, const char* key, uint8_t defaultValue) {
    return ReadIniInt(section, key, defaultValue ? 1 : 0) != 0 ? 1 : 0;
}

bool QuoteIniValue(const char* text, char* stored, size_t size) {
    size_t length = strlen(text);
    bool quoted = length >= 2 && (text[0] == '"' || text[0] == '\'') && text[length - 1] == text[0];
    size_t needed = length + (quoted ? 2 : 0) + 1;
    if (needed > size) {
        return false;
    }
    char* out = stored;
    if (quoted) {
        *out++ = '"';
    }
    memcpy(out, text, length);
    out += length;
    if (quoted) {
        *out++ = '"';
    }
    *out = '\0';
    return true;
}

void WriteIniString(const char* section, const char* key, const char* value) {
    char stored[kIniValueSize + 2];
    if (!QuoteIniValue(value, stored, sizeof(stored))) {
        lstrcpynA(stored, value, kIniValueSize);
    }
    WritePrivateProfileStringA(section, key, stored, g_iniPath);
}

void WriteIniInt(const char* section, const char* key, int32_t value) {
    char text[kIniIntTextSize];
    FormatIniInt(value, text);
    WritePrivateProfileStringA(section, key, text, g_iniPath);
}

void WriteIniBool(const char* section, const char* key, uint8_t flag) {
    WritePrivateProfileStringA(section, key, flag ? "1" : "0", g_iniPath);
}

void LoadSettings() {
    const char* s = kSettingsSection;
    PluginSettings& settings = g_pluginSettings;
    PlaybackMark& mark = g_playbackMark;
    settings.Enabled = ReadIniBool(s, "Enable Plugin", 1);
    settings.JustStartPlay = ReadIniBool(s, "Just Start Play", 0);
    settings.CheckSongName = ReadIniBool(s, "Check for Song Name", 1);
    settings.FadeIn = ReadIniBool(s, "FadeIn", 1);
    settings.Mode = ReadIniInt(s, "Mode", SaveOnExit);
    mark.Status = ReadIniInt(s, "Winamp Status", PlayStateStopped);
    mark.PlaylistPosition = ReadIniInt(s, "Playlist Position", 0);
    mark.SeekOfFile = ReadIniInt(s, "Seek of File", 0);
    ReadIniString(s, "Last Song Name", "", mark.LastSongName);
    settings.FadeTime = (uint8_t)(ReadIniInt(s, "Fade time", 2) & 0xFF);
}

void SaveSettings() {
    const char* s = kSettingsSection;
    const PluginSettings& settings = g_pluginSettings;
    const PlaybackMark& mark = g_playbackMark;
    WriteIniBool(s, "Enable Plugin", settings.Enabled);
    WriteIniBool(s, "Just Start Play", settings.JustStartPlay);
    WriteIniBool(s, "Check for Song Name", settings.CheckSongName);
    WriteIniBool(s, "FadeIn", settings.FadeIn);
    WriteIniInt(s, "Mode", settings.Mode);
    WriteIniInt(s, "Winamp Status", mark.Status);
    WriteIniInt(s, "Playlist Position", mark.PlaylistPosition);
    WriteIniInt(s, "Seek of File", mark.SeekOfFile);
    WriteIniInt(s, "Fade time", settings.FadeTime);
}
