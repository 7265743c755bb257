#include "tracking/tracker_worker.h"

#include <string.h>
#include <windows.h>

#include "restore/song_name.h"
#include "settings/settings_file.h"
#include "shell/host_player.h"
#include "tracking/speaker_volume.h"

static const DWORD kTrackingPeriod = 2000;
// Far longer than any step of the worker takes once woken; only a hung
// player could make the stop wait this long.
static const DWORD kStopTimeout = 10000;

static FadeRamp g_fadeRamp;
static HANDLE g_thread;
static HANDLE g_runEvent;  // set while the worker may run
static HANDLE g_stopEvent; // set once, by the stop
static volatile LONG g_stopping;
static uint8_t g_started; // the suspended thread has been resumed

static bool Stopping() {
    return g_stopping != 0;
}

// Holds the worker while it is paused. False once the worker is to end.
static bool MayProceed() {
    HANDLE events[2] = {g_stopEvent, g_runEvent};
    WaitForMultipleObjects(2, events, FALSE, INFINITE);
    return !Stopping();
}

// A pause that the stop cuts short. False once the worker is to end.
static bool Rest(DWORD milliseconds) {
    WaitForSingleObject(g_stopEvent, milliseconds);
    return !Stopping();
}

static void RunFade() {
    for (;;) {
        if (!MayProceed()) {
            return;
        }
        bool finished = false;
        if (g_pluginSettings.Enabled) {
            SetSpeakerVolume(g_fadeRamp.level * StartupVolume() / 100);
            if (g_fadeRamp.level >= 100) {
                finished = true;
            } else {
                g_fadeRamp.level += 1;
            }
        }
        if (!Rest((DWORD)g_pluginSettings.FadeTime * 10) || finished) {
            return;
        }
    }
}

static void TrackOnce() {
    const int32_t index = QueryPlaylistIndex();
    const int32_t position = QueryPosition();
    const int32_t state = QueryPlayState();
    PlaybackMark& mark = g_playbackMark;
    if (position > 0) {
        const bool withName = g_pluginSettings.CheckSongName != 0;
        char name[kSongNameSize];
        if (withName) {
            CaptureSongName(name, sizeof(name));
        }
        // The player destroys its window just before quit; a poll it did not
        // live through holds zeros or an empty title, not a playback point.
        if (!IsWindow(HostWindow())) {
            return;
        }
        mark.SeekOfFile = position;
        mark.PlaylistPosition = index;
        mark.Status = state;
        if (withName) {
            memcpy(mark.LastSongName, name, sizeof(name));
        }
    }
    if (g_pluginSettings.Mode != SaveWhilePlaying || Stopping()) {
        return;
    }
    SaveSettingsAndSongName(g_pluginSettings.CheckSongName != 0);
}

static DWORD WINAPI TrackerMain(void*) {
    if (g_fadeRamp.active) {
        RunFade();
    }
    while (MayProceed()) {
        if (g_pluginSettings.Enabled) {
            TrackOnce();
        }
        if (!Rest(kTrackingPeriod)) {
            break;
        }
    }
    return 0;
}

void CreateTrackerWorker() {
    g_fadeRamp.active = 0;
    g_runEvent = CreateEventA(0, TRUE, FALSE, 0);
    g_stopEvent = CreateEventA(0, TRUE, FALSE, 0);
    g_thread = CreateThread(0, 0, TrackerMain, 0, CREATE_SUSPENDED, 0);
    SetThreadPriority(g_thread, THREAD_PRIORITY_IDLE);
}

void PrepareFade() {
    g_fadeRamp.level = 0;
    SetSpeakerVolume(0);
}

void SetFadeActive(uint8_t active) {
    g_fadeRamp.active = active ? 1 : 0;
}

FadeRamp CurrentFadeRamp() {
    return g_fadeRamp;
}

static void StartOnce() {
    if (g_started || g_thread == 0) {
        return;
    }
    g_started = 1;
    ResumeThread(g_thread);
}

void ContinueTrackerWorker() {
    SetEvent(g_runEvent);
    StartOnce();
}

void PauseTrackerWorker() {
    ResetEvent(g_runEvent);
}

// Waits for the thread to end while answering the messages other threads send
// to this thread's windows; posted messages stay queued for the player.
static void WaitForWorkerEnd() {
    const DWORD begin = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - begin;
        if (elapsed >= kStopTimeout) {
            return;
        }
        DWORD result =
            MsgWaitForMultipleObjects(1, &g_thread, FALSE, kStopTimeout - elapsed, QS_SENDMESSAGE);
        if (result != WAIT_OBJECT_0 + 1) {
            return;
        }
        MSG message;
        PeekMessageA(&message, 0, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

void StopTrackerWorker() {
    if (g_thread == 0) {
        return;
    }
    InterlockedExchange(&g_stopping, 1);
    SetEvent(g_stopEvent);
    StartOnce();
    WaitForWorkerEnd();
    CloseHandle(g_thread);
    g_thread = 0;
    CloseHandle(g_runEvent);
    CloseHandle(g_stopEvent);
}
