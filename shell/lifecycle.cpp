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
    BuildIniPath();
    LoadSettings();
    CreateTrackerWorker();
    if (g_pluginSettings.Enabled && g_pluginSettings.FadeIn) {
        PrepareFade();
    }
    if (!g_pluginSettings.Enabled) {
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
    SaveSettings();
    WriteLastSongName();
}
