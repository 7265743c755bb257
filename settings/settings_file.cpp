#include "settings/settings_file.h"

#include <windows.h>
#include <string.h>

#include "host/song_name.h"
#include "settings/host_directory.h"
#include "settings/file_path.h"
#include "settings/int_syntax.h"
#include "settings/point_file.h"
#include "settings/point_text.h"
#include "settings/save_marks.h"
#include "settings/section_check.h"
#include "settings/section_text.h"
#include "settings/session_marks.h"
#include "settings/settings_folder.h"

PluginSettings g_pluginSettings;
PlaybackMark g_playbackMark;

static char g_iniPath[kIniPathSize];
// The session's point file and the copy each save writes first, in the
// settings file's folder.
static char g_pointPath[kPointPathSize];
static char g_pointCopyPath[kPointPathSize];
// The point file beside the player while the settings folder's file is in
// use: a session before the move into that folder may have left one.
static char g_strayPointPath[kPointPathSize];
static char g_strayCopyPath[kPointPathSize];
// The player beside this one on the same settings folder whose point file
// stood there at init: its saves go on there, and this session's point file
// saves wait until that player has ended or removed it.
static char g_pointWriter[kWriterTextSize];
// "Last Song Name" as the file was last given it (loaded or written): what a
// write of the whole section keeps when the worker has no new name for it.
static char g_storedSongName[kIniValueSize];
// The section as this session knows the newer of its two stores holds it, in
// the form a write gives: the point file while it holds what the settings
// file does not have yet, otherwise the settings file; empty when not known.
// The text of the last write that succeeded, or the one LoadSettings read
// when it was already in that form. A cycle that would write this text again
// writes nothing. Touched by the player's thread at init, at the dialog's OK
// (beside the worker) and at quit, and by the worker in between. The lines
// every save writes anew ("Save Mark", "Writer") are not part of it.
static char g_knownSection[kSavedTextSize];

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
    PointPathsFor(g_iniPath, g_pointPath, g_pointCopyPath, sizeof(g_pointPath));
    g_strayPointPath[0] = '\0';
    if (lstrcmpiA(g_iniPath, hostIniPath) != 0) {
        PointPathsFor(hostIniPath, g_strayPointPath, g_strayCopyPath, sizeof(g_strayPointPath));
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

// A key's value text as a store holds it, "" when missing; source is the
// store's own (a section's name in the settings file, or a section text for
// the point file).
typedef void (*ValueReader)(const void* source, const char* key, char* value);

static void ReadProfileValue(const void* section, const char* key, char* value) {
    ReadIniString((const char*)section, key, "", value);
}

static void ReadSectionTextValue(const void* source, const char* key, char* value) {
    SectionTextValue((const char*)source, key, value, kIniValueSize);
}

static int32_t IntValue(ValueReader read, const void* source, const char* key,
                        int32_t defaultValue) {
    char text[kIniValueSize];
    read(source, key, text);
    int32_t value;
    if (!ParseIniInt(text, &value)) {
        return defaultValue;
    }
    return value;
}

static uint8_t FlagValue(ValueReader read, const void* source, const char* key,
                         uint8_t defaultValue) {
    return IntValue(read, source, key, defaultValue ? 1 : 0) != 0 ? 1 : 0;
}

int32_t ReadIniInt(const char* section, const char* key, int32_t defaultValue) {
    return IntValue(ReadProfileValue, section, key, defaultValue);
}

uint8_t ReadIniBool(const char* section, const char* key, uint8_t defaultValue) {
    return FlagValue(ReadProfileValue, section, key, defaultValue);
}

static void LoadValues(ValueReader read, const void* source) {
    PluginSettings& settings = g_pluginSettings;
    PlaybackMark& mark = g_playbackMark;
    settings.Enabled = FlagValue(read, source, "Enable Plugin", 1);
    settings.JustStartPlay = FlagValue(read, source, "Just Start Play", 0);
    settings.CheckSongName = FlagValue(read, source, "Check for Song Name", 1);
    settings.FadeIn = FlagValue(read, source, "FadeIn", 1);
    settings.Mode = IntValue(read, source, "Mode", SaveOnExit);
    mark.Status = IntValue(read, source, "Winamp Status", PlayStateStopped);
    mark.PlaylistPosition = IntValue(read, source, "Playlist Position", 0);
    mark.SeekOfFile = IntValue(read, source, "Seek of File", 0);
    settings.FadeTime = (uint8_t)(IntValue(read, source, "Fade time", 2) & 0xFF);
    read(source, "Last Song Name", mark.LastSongName);
    lstrcpynA(g_storedSongName, mark.LastSongName, sizeof(g_storedSongName));
    read(source, "Last File", mark.LastFile);
}

// The eleven keys as a write gives them, this session's own lines after
// them: what a save compares with the known text.
static bool FormatSection(const char* songName, char* section) {
    return FormatSettingsSection(g_pluginSettings, g_playbackMark, songName, section,
                                 kSavedTextSize) &&
           AppendSessionLines(section, kSavedTextSize);
}

// Keeps text as known when it is what a write of the values just loaded
// would give.
static void KeepKnownSection(const char* text) {
    char loaded[kSavedTextSize];
    if (!FormatSection(g_storedSongName, loaded) || !SameSavedLines(loaded, text)) {
        g_knownSection[0] = '\0';
        return;
    }
    memcpy(g_knownSection, loaded, SectionTextLength(loaded) + 1);
}

// Quit removes the point file once the settings file holds its point, so
// one that is still there was left by a session that ended without quit (a
// crash, a kill, a power cut) after its last save, or is being written by a
// player beside this one. A leftover whose order mark is not older than the
// newest store's so far is newer: its values are loaded and *newest says
// what it holds. An older version's file has no mark, and wins only over a
// section without one.
static bool TakeNewerPoint(const char* path, StoreMarks* newest) {
    char saved[kSavedTextSize];
    if (path[0] == '\0' || !ReadPointFile(path, saved, sizeof(saved))) {
        return false;
    }
    StoreMarks marks;
    ReadStoreMarks(saved, &marks);
    NoteStoreMark(marks.mark);
    if (WriterRunsElsewhere(marks.writer)) {
        if (path == g_pointPath) {
            lstrcpynA(g_pointWriter, marks.writer, sizeof(g_pointWriter));
        }
        return false;
    }
    if (marks.mark < newest->mark) {
        return false;
    }
    LoadValues(ReadSectionTextValue, saved);
    KeepKnownSection(saved);
    NoteLoadedMarks(marks);
    *newest = marks;
    return true;
}

bool LoadSettings() {
    LoadValues(ReadProfileValue, kSettingsSection);
    // A cut-off answer still counts its bytes: a short buffer says whether
    // the section has a line, and the known text is taken from it whole.
    char lines[kSavedTextSize];
    const bool hasSection =
        GetPrivateProfileSectionA(kSettingsSection, lines, sizeof(lines), g_iniPath) > 0;
    if (!hasSection) {
        lines[0] = '\0';
        lines[1] = '\0';
    }
    KeepKnownSection(lines);
    StoreMarks newest;
    ReadStoreMarks(lines, &newest);
    NoteStoreMark(newest.mark);
    NoteLoadedMarks(newest);
    g_pointWriter[0] = '\0';
    bool taken = TakeNewerPoint(g_pointPath, &newest);
    taken = TakeNewerPoint(g_strayPointPath, &newest) || taken;
    return hasSection || taken;
}

static bool FormatSectionFor(const char* songName, char* section) {
    if (!FormatSection(songName, section)) {
        return false;
    }
    if (songName != g_storedSongName) {
        lstrcpynA(g_storedSongName, songName, sizeof(g_storedSongName));
    }
    return true;
}

// Whether the point file still is the one a player beside this one writes.
static bool PointFileOfAnother() {
    if (g_pointWriter[0] == '\0') {
        return false;
    }
    char saved[kSavedTextSize];
    StoreMarks marks;
    if (ReadPointFile(g_pointPath, saved, sizeof(saved))) {
        ReadStoreMarks(saved, &marks);
        if (lstrcmpA(marks.writer, g_pointWriter) == 0 && WriterRunsElsewhere(marks.writer)) {
            return true;
        }
    }
    g_pointWriter[0] = '\0';
    return false;
}

// The section text with a new order mark and this process's name, written
// whole as the point file.
static bool WritePointText(const char* section) {
    char stored[kSavedTextSize];
    memcpy(stored, section, SectionTextLength(section) + 1);
    char file[kPointTextSize];
    size_t length = 0;
    return AppendSaveMark(stored, sizeof(stored), true) &&
           FormatPointText(stored, file, sizeof(file), &length) &&
           WritePointFile(g_pointPath, g_pointCopyPath, file, length);
}

// What the newest store holds after a save: section when it was stored,
// otherwise not known (the next cycle then writes again).
static void NoteSaved(const char* section, bool stored) {
    if (stored) {
        memcpy(g_knownSection, section, SectionTextLength(section) + 1);
    } else {
        g_knownSection[0] = '\0';
    }
    NoteSessionLinesStored(stored);
}

// Once the settings file holds the point, the point files are given up: the
// section's order mark is newer than theirs. A player beside this one keeps
// its own; one that cannot be removed (held open by another program) is
// rewritten with the section's point where it can be.
static void GiveUpPointFiles(const char* section) {
    if (!PointFileOfAnother()) {
        RemovePointFile(g_pointPath, g_pointCopyPath);
        if (FileExistsAt(g_pointPath)) {
            WritePointText(section);
        }
    }
    char saved[kSavedTextSize];
    StoreMarks marks;
    if (g_strayPointPath[0] != '\0' && ReadPointFile(g_strayPointPath, saved, sizeof(saved))) {
        ReadStoreMarks(saved, &marks);
        if (!WriterRunsElsewhere(marks.writer)) {
            RemovePointFile(g_strayPointPath, g_strayCopyPath);
        }
    }
}

void SaveSettings(const char* songName) {
    // One write of the whole section: the profile functions rewrite the
    // shared file on every call, so eleven keys one by one cost eleven rewrites.
    char section[kSavedTextSize];
    char written[kSavedTextSize];
    if (!FormatSectionFor(songName, section)) {
        return;
    }
    memcpy(written, section, SectionTextLength(section) + 1);
    // A write that failed, or was cut short while it answered success, may
    // have left the file in any state; data the disk may not have yet is
    // lost in a power cut. Either way the point file stays, and the worker's
    // next cycle writes it anew.
    const bool stored = AppendSaveMark(written, sizeof(written), false) &&
                        WritePrivateProfileSectionA(kSettingsSection, written, g_iniPath) &&
                        SectionReadsBack(g_iniPath, written) && FlushSettingsFile(g_iniPath);
    NoteSaved(section, stored);
    if (!stored) {
        return;
    }
    // Only now that the settings file holds the point is the point file's
    // copy given up: a crash in between leaves both, and the section's newer
    // order mark wins.
    GiveUpPointFiles(section);
}

void SaveSessionPoint(const char* songName) {
    char section[kSavedTextSize];
    if (!FormatSectionFor(songName, section) || SameSectionText(section, g_knownSection) ||
        PointFileOfAnother()) {
        return;
    }
    NoteSaved(section, WritePointText(section));
}

void SaveSessionLines() {
    char section[kSavedTextSize];
    if (g_knownSection[0] == '\0') {
        if (!FormatSectionFor(g_storedSongName, section)) {
            return;
        }
    } else {
        memcpy(section, g_knownSection, SectionTextLength(g_knownSection) + 1);
        CutAddedLines(section);
        if (!AppendSessionLines(section, sizeof(section))) {
            return;
        }
    }
    if (SameSectionText(section, g_knownSection) || PointFileOfAnother()) {
        return;
    }
    NoteSaved(section, WritePointText(section));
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

void SaveSessionPointAndSongName(bool newName) {
    SaveWithSongName(newName, SaveSessionPoint);
}
