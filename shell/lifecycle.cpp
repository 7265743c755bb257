#include "shell/lifecycle.h"

#include <stdint.h>

#include "config/config_dialog.h"
#include "restore/crash_loop.h"
#include "restore/restore_playback.h"
#include "host/song_name.h"
#include "settings/playback_point.h"
#include "settings/session_marks.h"
#include "settings/settings_file.h"
#include "settings/settings_note.h"
#include "host/host_player.h"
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

// The options as a dialog opened before init left them, kept for that init:
// it reads the file, and the user's choice must not be read over.
static PluginSettings g_chosenOptions;
static uint8_t g_optionsChosen;

// Where the settings live and what they hold, read alike by init and by a
// config before init. True when the file has the plug-in's section.
static bool ReadStoredSettings() {
    LocateIniFile(QuerySettingsFolder());
    return LoadSettings();
}

static bool SameOptions(const PluginSettings& a, const PluginSettings& b) {
    return a.Enabled == b.Enabled && a.JustStartPlay == b.JustStartPlay &&
           a.CheckSongName == b.CheckSongName && a.FadeIn == b.FadeIn && a.Mode == b.Mode &&
           a.FadeTime == b.FadeTime;
}

// What this start has under way goes into the point file when the files do
// not say it yet; a start without a restore or a fade writes nothing.
static void SaveStartMarks() {
    if (SessionLinesChanged()) {
        SaveSessionPointAndSongName(false);
    }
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
    // The arrows of a dialog still open set the fade time at once, and its
    // label goes on showing it: reading the file must not take it back.
    const uint8_t shownFadeTime = g_pluginSettings.FadeTime;
    // A section whose mark holds no point is what a first session that never
    // played leaves: as good as no section at all.
    const bool remembered = ReadStoredSettings() && MarkHoldsPoint(g_playbackMark);
    NoteSettingsFile(IniPath());
    if (g_optionsChosen) {
        g_pluginSettings = g_chosenOptions;
        g_optionsChosen = 0;
    }
    if (ConfigDialogOpen()) {
        g_pluginSettings.FadeTime = shownFadeTime;
    }
    const bool enabled = remembered && g_pluginSettings.Enabled;
    const bool crashLoop = enabled && CrashLoopFound();
    const bool restoring = enabled && !crashLoop;
    const bool fading = restoring && g_pluginSettings.FadeIn;
    // The last session ended inside its fade: on Vista and later Windows
    // kept the level the ramp stood at as the player's volume.
    uint32_t listenersVolume = 0;
    if (FoundFadeVolume(&listenersVolume)) {
        PutBackListenersVolume(listenersVolume, !fading);
    }
    CreateTrackerWorker();
    if (restoring) {
        BeginRestoreMark();
    }
    if (fading && HasSpeakerVolume()) {
        BeginFadeMark(StartupVolume());
    }
    // On the disk before the restore and the silence: a crash in either
    // must find them at the next start.
    SaveStartMarks();
    if (fading) {
        PrepareFade();
    }
    if (!g_pluginSettings.Enabled) {
        return 0;
    }
    if (crashLoop) {
        // The point stays remembered; this session tracks from where the
        // player stands.
        ReportCrashLoop();
        ContinueTrackerWorker();
        return 0;
    }
    if (!remembered) {
        // Nothing to go back to and nothing to check against: a first start
        // tracks this session, so the next start has a point to restore.
        ContinueTrackerWorker();
        return 0;
    }
    if (!RestorePlayback()) {
        // Refused: the plug-in is off, the speakers are back at the startup
        // volume and the worker stays suspended.
        EndFadeMark();
        EndRestoreMark();
        SaveStartMarks();
        return 0;
    }
    SetFadeActive(g_pluginSettings.FadeIn);
    ContinueTrackerWorker();
    return 0;
}

// The section as a changed option leaves it, written where every plug-in
// writes its options: the worker's cycle writes only the point file.
static void SaveChosenOptions() {
    SaveSettingsAndSongName(g_pluginSettings.CheckSongName != 0);
}

void ConfigPlugin() {
    // A second Configure while the dialog is open only brings that dialog
    // forward: reading the file again would put back over what it holds the
    // options it was opened with, and the fade time its arrows have changed.
    if (g_running || ConfigDialogOpen()) {
        const PluginSettings shown = g_pluginSettings;
        RunConfigDialog();
        // A quit while the dialog was open has saved everything already.
        if (g_running && !SameOptions(shown, g_pluginSettings)) {
            BesideTrackerWorker(SaveChosenOptions);
        }
        return;
    }
    // The dialog shows the stored options, owned by the player's window.
    BindHostWindow(g_pluginDescriptor.hostWindow);
    ReadStoredSettings();
    if (g_optionsChosen) {
        g_pluginSettings = g_chosenOptions;
    }
    const PluginSettings shown = g_pluginSettings;
    RunConfigDialog();
    if (SameOptions(shown, g_pluginSettings)) {
        return;
    }
    // An init that came while the dialog was open has read the file already
    // and kept the arrows' fade time: the session runs, and what the dialog
    // changed is saved as a running session's OK saves it.
    if (g_running) {
        BesideTrackerWorker(SaveChosenOptions);
        return;
    }
    g_chosenOptions = g_pluginSettings;
    g_optionsChosen = 1;
}

static void SaveEverything() {
    SaveSettingsAndSongName(true);
}

void QuitPlugin() {
    if (!g_running) {
        return;
    }
    g_running = 0;
    // A stop that ran out of time leaves the mixer alone: its worker may be
    // stuck inside a mixer call.
    if (StopTrackerWorker()) {
        // A fade cut short must not leave the speakers where the ramp stood:
        // on Vista and later that volume is the player's own, which Windows
        // keeps for its next start.
        PutBackStartupVolume();
        EndFadeMark();
        CloseSpeakerVolume();
    }
    // A session that reaches quit did not bring the player down.
    EndRestoreMark();
    // A worker a stop gave up on may be inside a save: its copy must be in
    // place before this write, which removes it.
    AfterTrackerSave(SaveEverything);
}
