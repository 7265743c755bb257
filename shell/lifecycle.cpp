#include "shell/lifecycle.h"

#include <stdint.h>

#include "config/config_dialog.h"
#include "restore/restore_playback.h"
#include "restore/song_name.h"
#include "settings/settings_file.h"
#include "shell/host_player.h"
#include "shell/plugin_descriptor.h"
#include "tracking/speaker_volume.h"
#include "tracking/tracker_worker.h"
#include "vorlap_version.h"

PluginDescriptor g_pluginDescriptor = {
    kPluginDescriptorVersion,
    VORLAP_TITLE " - by the Vorlap developers",
    InitPlugin,
    ConfigPlugin,
    QuitPlugin,
    0,
    0,
};

// Set from init to quit. Other hosts, a reload from the preferences and a
// host that fails half-way call init again, quit without init, or config
// before init; the player itself does none of these.
static uint8_t g_running;

// Where the settings live and what they hold, read alike by init and by a
// config before init. True when the file has the plug-in's section.
static bool ReadStoredSettings() {
    LocateIniFile(QuerySettingsFolder());
    return LoadSettings();
}

// The one place that sets the subsystems going at startup: the worker is
// continued only from here (and from the dialog's OK), never by the restore.
int InitPlugin() {
    // An init after an init ends the first session as quit would: its
    // worker, events and mixer are given back and its mark is kept.
    QuitPlugin();
    g_running = 1;
    BindHostWindow(g_pluginDescriptor.hostWindow);
    OpenSpeakerVolume();
    const bool remembered = ReadStoredSettings();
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
    if (!RestorePlayback()) {
        // Refused: the plug-in is off and the worker stays suspended.
        return 0;
    }
    SetFadeActive(g_pluginSettings.FadeIn);
    ContinueTrackerWorker();
    return 0;
}

void ConfigPlugin() {
    if (!g_running) {
        // The dialog shows the stored options, owned by the player's window.
        BindHostWindow(g_pluginDescriptor.hostWindow);
        ReadStoredSettings();
    }
    RunConfigDialog();
}

void QuitPlugin() {
    if (!g_running) {
        return;
    }
    g_running = 0;
    StopTrackerWorker();
    CloseSpeakerVolume();
    SaveSettingsAndSongName(true);
}
