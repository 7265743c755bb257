#include "restore/restore_playback.h"

#include <string.h>
#include <windows.h>

#include "host/file_form.h"
#include "host/song_file.h"
#include "host/song_name.h"
#include "restore/song_search.h"
#include "settings/settings.h"
#include "host/host_player.h"
#include "tracking/speaker_volume.h"
#include "vorlap_version.h"

// What the restore learned of the song's file before it selected the entry.
struct FileFinding {
    int32_t entry;   // the entry to restore
    bool byFile;     // it holds the remembered file, which decides then
    bool otherThere; // the remembered place holds another whole file, and the
                     // remembered one is nowhere: not the song, whatever its title
    bool stream;     // its file, as far as it was asked, is a stream's
};

// The check of the song at the remembered place, by its file where both
// sides know it whole, by its title otherwise: a title read through the
// code page may match another song's.
static bool PlaylistChanged(int32_t selectedIndex, int32_t shuffle, const char* currentName,
                            const FileFinding& finding) {
    const PluginSettings& settings = g_pluginSettings;
    if (settings.JustStartPlay) {
        return false;
    }
    if (settings.CheckSongName && shuffle == 0) {
        if (finding.otherThere) {
            return true;
        }
        char rememberedName[kSongNameSize];
        TrimBlanks(g_playbackMark.LastSongName, rememberedName, sizeof(rememberedName));
        if (strcmp(rememberedName, currentName) != 0) {
            return true;
        }
    }
    return selectedIndex != g_playbackMark.PlaylistPosition;
}

static void PutBackPreviousState(int32_t previousIndex, int32_t previousState) {
    SelectPlaylistEntry(previousIndex);
    if (previousState == PlayStatePlaying) {
        PressPlay();
    } else if (previousState == PlayStatePaused) {
        PressPlay();
        PressPause();
    } else {
        PressStop();
    }
}

// Where the remembered file is, when both it and the player's files are
// known whole: first at its remembered place, then from there outward, the
// nearest first. Elsewhere the entry is the remembered place, checked as it
// always was where its file is not known: no whole file remembered, no
// checks wanted, a player that cannot say or says it only in the code page.
static FileFinding FindSongByFile() {
    const int32_t remembered = g_playbackMark.PlaylistPosition;
    SongFile kept;
    ReadKeptSongFile(g_playbackMark.LastFile, &kept);
    FileFinding finding = {remembered, false, false, IsStreamName(kept.name)};
    if (g_pluginSettings.JustStartPlay || !kept.whole) {
        return finding;
    }
    SongFile candidate;
    bool otherThere = false;
    if (CaptureSongFile(remembered, &candidate)) {
        finding.stream = IsStreamName(candidate.name);
        if (SameSongFile(candidate, kept)) {
            finding.byFile = true;
            return finding;
        }
        otherThere = candidate.whole != 0;
    }
    OutwardSearch search;
    BeginOutwardSearch(&search, remembered, QueryPlaylistLength());
    int32_t entry = 0;
    while (NextOutwardEntry(&search, &entry)) {
        if (CaptureSongFile(entry, &candidate) && SameSongFile(candidate, kept)) {
            finding.entry = entry;
            finding.byFile = true;
            finding.stream = IsStreamName(candidate.name);
            return finding;
        }
    }
    finding.otherThere = otherThere;
    return finding;
}

// A stream has no moment to go back to: it plays from now or stays stopped,
// selected. A paused one comes back stopped too, so no connection is held
// open on a moment long gone.
static void StartStream() {
    if (g_playbackMark.Status == PlayStatePlaying) {
        PressPlay();
    } else {
        PressStop();
    }
}

bool RestorePlayback() {
    const int32_t previousIndex = QueryPlaylistIndex();
    const int32_t previousState = QueryPlayState();
    const int32_t shuffle = QueryShuffle();

    const FileFinding finding = FindSongByFile();
    SelectPlaylistEntry(finding.entry);
    PressPlay();
    PressPause();
    const int32_t selectedIndex = QueryPlaylistIndex();
    char currentName[kSongNameSize];
    CaptureSongName(currentName, sizeof(currentName));
    TrimBlanks(currentName, currentName, sizeof(currentName));

    // The same file is the stronger sign: its title may have changed (tags
    // read or edited, a stream's current song) and its number moves with
    // it.
    const bool refused = finding.byFile
                             ? selectedIndex != finding.entry
                             : PlaylistChanged(selectedIndex, shuffle, currentName, finding);
    if (refused) {
        g_pluginSettings.Enabled = 0;
        SetSpeakerVolume(StartupVolume());
        PutBackPreviousState(previousIndex, previousState);
        MessageBoxA(HostWindow(), "Playlist changed, plugin disabled.", VORLAP_NAME,
                    MB_ICONINFORMATION | MB_OK);
        return false;
    }

    // The mark follows the song, so a quit before the first poll stores the
    // place it now stands at and the name its title shows there, which the
    // next start's name check then accepts.
    if (finding.byFile) {
        g_playbackMark.PlaylistPosition = finding.entry;
        lstrcpynA(g_playbackMark.LastSongName, currentName, sizeof(g_playbackMark.LastSongName));
    }
    if (finding.stream) {
        StartStream();
        return true;
    }
    JumpToTime(g_playbackMark.SeekOfFile);
    if (g_playbackMark.Status == PlayStatePlaying) {
        PressPlay();
    } else if (g_playbackMark.Status != PlayStatePaused) {
        PressStop();
    }
    return true;
}
