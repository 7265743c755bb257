#include "shell/lifecycle.h"

#include "config/config_dialog.h"
#include "restore/restore_playback.h"
#include "restore/song_name.h"
#include "settings/settings_file.h"
#include "shell/host_player.h"
#include "shell/plugin_descriptor.h"
#include "tracking/speaker_volume.h"
#include "tracking/tracker_worker.h"

// Provided by the linker (MinGW and MSVC alike): the base of this module.
extern "C" IMAGE_DOS_HEADER __ImageBase;

HINSTANCE PluginModule() {
    return (HINSTANCE)&__ImageBase;
}

int InitPlugin() {
    BindHostWindow(g_pluginDescriptor.hostWindow);
    OpenSpeakerVolume();
    LocateIniFile(QuerySettingsFolder());
    const bool remembered = LoadSettings();
    CreateTrackerWorker();
    if (remembered && g_pluginSettings.Enabled && g_pluginSettings.FadeIn) {
        PrepareFade();
    }
    if (!g_pluginSettings.Enabled) {
        return 0;
    }
    if (!remembered) {
        // Nothing to go back to and nothing to check against: a first start
        // tracks this session, so the next start has a point to restore.
        ContinueTrackerWorker();
        return 0;
    }
    RestorePlayback();
    return 0;
}

void ConfigPlugin() {
    RunConfigDialog();
}

void QuitPlugin() {
    StopTrackerWorker();
    CloseSpeakerVolume();
    SaveSettingsAndSongName(true);
}
