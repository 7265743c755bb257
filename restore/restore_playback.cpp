#include "restore/restore_playback.h"

#include <string.h>
#include <windows.h>

#include "host/song_file.h"
#include "host/song_name.h"
#include "restore/song_search.h"
#include "settings/settings.h"
#include "host/host_player.h"
#include "tracking/speaker_volume.h"
#include "vorlap_version.h"

static bool PlaylistChanged(int32_t selectedIndex, int32_t shuffle, const char* currentName) {
    const PluginSettings& settings = g_pluginSettings;
    if (settings.JustStartPlay) {
        return false;
    }
    if (settings.CheckSongName && shuffle == 0) {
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

// Whether the entry holds the remembered file; one question to the player.
static bool HoldsRememberedFile(int32_t entry) {
    char file[kSongFileSize];
    return CaptureSongFile(entry, file, sizeof(file)) &&
           SameSongFile(file, g_playbackMark.LastFile);
}

// The entry that holds the remembered file when the song has moved away from
// its remembered place: *entry is then that entry, the nearest one to the
// remembered place. False where the playlist is to be checked as it always
// was: no file remembered, no checks wanted, the file still in its place, a
// player that cannot say, or the file nowhere in the playlist.
static bool FindMovedSong(int32_t* entry) {
    if (g_pluginSettings.JustStartPlay || g_playbackMark.LastFile[0] == '\0') {
        return false;
    }
    const int32_t remembered = g_playbackMark.PlaylistPosition;
    if (HoldsRememberedFile(remembered)) {
        return false;
    }
    OutwardSearch search;
    BeginOutwardSearch(&search, remembered, QueryPlaylistLength());
    int32_t candidate = 0;
    while (NextOutwardEntry(&search, &candidate)) {
        if (HoldsRememberedFile(candidate)) {
            *entry = candidate;
            return true;
        }
    }
    return false;
}

bool RestorePlayback() {
    const int32_t previousIndex = QueryPlaylistIndex();
    const int32_t previousState = QueryPlayState();
    const int32_t shuffle = QueryShuffle();

    int32_t entry = g_playbackMark.PlaylistPosition;
    const bool moved = FindMovedSong(&entry);
    SelectPlaylistEntry(entry);
    PressPlay();
    PressPause();
    const int32_t selectedIndex = QueryPlaylistIndex();
    char currentName[kSongNameSize];
    CaptureSongName(currentName, sizeof(currentName));
    TrimBlanks(currentName, currentName, sizeof(currentName));

    // A song found by its file is not held to its name: the title's number
    // moved with it, and the same file is the stronger sign.
    const bool refused =
        moved ? selectedIndex != entry : PlaylistChanged(selectedIndex, shuffle, currentName);
    if (refused) {
        g_pluginSettings.Enabled = 0;
        SetSpeakerVolume(StartupVolume());
        PutBackPreviousState(previousIndex, previousState);
        MessageBoxA(HostWindow(), "Playlist changed, plugin disabled.", VORLAP_NAME,
                    MB_ICONINFORMATION | MB_OK);
        return false;
    }

    // The mark follows the song, so a quit before the first poll stores the
    // place it now stands at.
    g_playbackMark.PlaylistPosition = entry;
    JumpToTime(g_playbackMark.SeekOfFile);
    if (g_playbackMark.Status == PlayStatePlaying) {
        PressPlay();
    } else if (g_playbackMark.Status != PlayStatePaused) {
        PressStop();
    }
    return true;
}
