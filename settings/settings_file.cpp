#include "settings/settings_file.h"

#include <windows.h>
#include <string.h>

#include "host/song_name.h"
#include "settings/host_directory.h"
#include "settings/int_syntax.h"
#include "settings/section_text.h"
#include "settings/settings_folder.h"

PluginSettings g_pluginSettings;
PlaybackMark g_playbackMark;

static char g_iniPath[kIniPathSize];
// "Last Song Name" as the file was last given it (loaded or written): what a
// write of the whole section keeps when the worker has no new name for it.
static char g_storedSongName[kIniValueSize];
// The section as this session knows the file holds it, in the form a write
// gives: the text of the last write that succeeded, or the one LoadSettings
// read when it was already in that form; empty when not known. Each rewrite
// of the shared file costs a reread, a rewrite and the virus scanner's look,
// so a cycle that would write this text again writes nothing. Touched by
// the player's thread at init and quit and by the worker in between.
static char g_knownSection[kSectionTextSize];

static void BuildHostIniPath(char* iniPath) {
    char hostPath[kHostPathSize];
    hostPath[0] = '\0';
    DWORD length = GetModuleFileNameA(0, hostPath, kHostPathSize);
    // A truncated name may come back without its NUL on older systems.
    hostPath[length < (DWORD)kHostPathSize ? length : kHostPathSize - 1] = '\0';
    IniPathFor(hostPath, iniPath, kIniPathSize);
}

void LocateIniFile(const void* settingsFolder) {
    char hostIniPath[kIniPathSize];
    BuildHostIniPath(hostIniPath);
    // A settings folder that cannot take the section leaves it beside the
    // player, where the remembered point still is.
    if (!SettingsFolderIniPath(settingsFolder, g_iniPath, sizeof(g_iniPath)) ||
        !MoveSettingsSection(hostIniPath, g_iniPath)) {
        lstrcpynA(g_iniPath, hostIniPath, sizeof(g_iniPath));
    }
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

// Reads the section's lines as the file holds them and keeps them as known
// when they are what a write of the values just loaded would give. True when
// the section has a line: a cut-off answer still counts its bytes.
static bool ReadKnownSection() {
    const DWORD length = GetPrivateProfileSectionA(kSettingsSection, g_knownSection,
                                                   sizeof(g_knownSection), g_iniPath);
    char loaded[kSectionTextSize];
    if (!FormatSettingsSection(g_pluginSettings, g_playbackMark, g_storedSongName, loaded,
                               sizeof(loaded)) ||
        !SameSectionText(loaded, g_knownSection)) {
        g_knownSection[0] = '\0';
    }
    return length > 0;
}

bool LoadSettings() {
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
    settings.FadeTime = (uint8_t)(ReadIniInt(s, "Fade time", 2) & 0xFF);
    ReadIniString(s, "Last Song Name", "", mark.LastSongName);
    lstrcpynA(g_storedSongName, mark.LastSongName, sizeof(g_storedSongName));
    ReadIniString(s, "Last File", "", mark.LastFile);
    return ReadKnownSection();
}

static void WriteSection(const char* songName, bool evenUnchanged) {
    // One write of the whole section: the profile functions rewrite the
    // shared file on every call, so eleven keys one by one cost eleven rewrites.
    char section[kSectionTextSize];
    if (!FormatSettingsSection(g_pluginSettings, g_playbackMark, songName, section,
                               sizeof(section))) {
        return;
    }
    if (songName != g_storedSongName) {
        lstrcpynA(g_storedSongName, songName, sizeof(g_storedSongName));
    }
    if (!evenUnchanged && SameSectionText(section, g_knownSection)) {
        return;
    }
    if (!WritePrivateProfileSectionA(kSettingsSection, section, g_iniPath)) {
        // A write that failed may have left the file in any state.
        g_knownSection[0] = '\0';
        return;
    }
    memcpy(g_knownSection, section, SectionTextLength(section) + 1);
}

void SaveSettings(const char* songName) {
    WriteSection(songName, true);
}

void SaveChangedSettings(const char* songName) {
    WriteSection(songName, false);
}

void UpdatePlaybackMark(int32_t index, int32_t position, int32_t state, const char* songName,
                        const char* file) {
    PlaybackMark& mark = g_playbackMark;
    mark.SeekOfFile = position;
    mark.PlaylistPosition = index;
    mark.Status = state;
    if (songName != 0) {
        lstrcpynA(mark.LastSongName, songName, sizeof(mark.LastSongName));
    }
    lstrcpynA(mark.LastFile, file, sizeof(mark.LastFile));
}

const char* StoredSongName() {
    return g_storedSongName;
}

static void SaveWithSongName(bool newName, void (*save)(const char* songName)) {
    if (!newName) {
        save(StoredSongName());
        return;
    }
    char trimmed[kSongNameSize];
    TrimBlanks(g_playbackMark.LastSongName, trimmed, sizeof(trimmed));
    save(trimmed);
}

void SaveSettingsAndSongName(bool newName) {
    SaveWithSongName(newName, SaveSettings);
}

void SaveChangedSettingsAndSongName(bool newName) {
    SaveWithSongName(newName, SaveChangedSettings);
}
