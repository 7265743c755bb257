#include "restore/restore_playback.h"

#include <string.h>
#include <windows.h>

#include "host/song_name.h"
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

bool RestorePlayback() {
    const int32_t previousIndex = QueryPlaylistIndex();
    const int32_t previousState = QueryPlayState();
    const int32_t shuffle = QueryShuffle();

    SelectPlaylistEntry(g_playbackMark.PlaylistPosition);
    PressPlay();
    PressPause();
    const int32_t selectedIndex = QueryPlaylistIndex();
    char currentName[kSongNameSize];
    CaptureSongName(currentName, sizeof(currentName));
    TrimBlanks(currentName, currentName, sizeof(currentName));

    if (PlaylistChanged(selectedIndex, shuffle, currentName)) {
        g_pluginSettings.Enabled = 0;
        SetSpeakerVolume(StartupVolume());
        PutBackPreviousState(previousIndex, previousState);
        MessageBoxA(HostWindow(), "Playlist changed, plugin disabled.", VORLAP_NAME,
                    MB_ICONINFORMATION | MB_OK);
        return false;
    }

    JumpToTime(g_playbackMark.SeekOfFile);
    if (g_playbackMark.Status == PlayStatePlaying) {
        PressPlay();
    } else if (g_playbackMark.Status != PlayStatePaused) {
        PressStop();
    }
    return true;
}
