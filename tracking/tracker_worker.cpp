#include "tracking/tracker_worker.h"

#include <windows.h>

#include "restore/song_name.h"
#include "settings/settings_file.h"
#include "shell/host_player.h"
#include "tracking/speaker_volume.h"

static const DWORD kTrackingPeriod = 2000;
// Far longer than any step of the worker takes once woken; only a hung
// player could make the stop wait this long.
static const DWORD kStopTimeout = 10000;

// While the ramp waits for Enabled with a fade time of 0, it rests this long
// between looks instead of spinning on a core.
static const DWORD kFrozenRampPause = 10;

// The startup fade: the host thread puts level at 0 (PrepareFade) and sets
// active (SetFadeActive) before the worker first runs; from then on only the
// worker reads them and advances level.
struct FadeRamp {
    uint32_t level; // percent of the startup volume, 0 to 100
    uint8_t active; // a startup fade is due
};

static FadeRamp g_fadeRamp;
static HANDLE g_thread;
static HANDLE g_runEvent;  // set while the worker may run
static HANDLE g_stopEvent; // set once, by the stop
static uint8_t g_started;  // the suspended thread has been resumed
// This DLL, as the worker's own reference to it: the worker lets go of it as
// it ends, so the code it runs stays mapped however early the player unloads.
static HMODULE g_module;

// Each worker is handed its own stop event: after a stop that ran out of time
// a later init makes new events, and the old worker must still see its stop.
static bool Stopping(HANDLE stop) {
    return WaitForSingleObject(stop, 0) == WAIT_OBJECT_0;
}

// Holds the worker while it is paused. False once the worker is to end. The
// stop comes first in the list, so a stopped worker never waits on the run
// event, which by then may belong to a later worker or be gone.
static bool MayProceed(HANDLE stop) {
    if (Stopping(stop)) {
        return false;
    }
    HANDLE events[2] = {stop, g_runEvent};
    WaitForMultipleObjects(2, events, FALSE, INFINITE);
    return !Stopping(stop);
}

// A pause that the stop cuts short. False once the worker is to end.
static bool Rest(HANDLE stop, DWORD milliseconds) {
    return WaitForSingleObject(stop, milliseconds) != WAIT_OBJECT_0;
}

static void RunFade(HANDLE stop) {
    for (;;) {
        if (!MayProceed(stop)) {
            return;
        }
        bool finished = false;
        DWORD pause = (DWORD)g_pluginSettings.FadeTime * 10;
        if (g_pluginSettings.Enabled) {
            SetSpeakerVolume(g_fadeRamp.level * StartupVolume() / 100);
            if (g_fadeRamp.level >= 100) {
                finished = true;
            } else {
                g_fadeRamp.level += 1;
            }
        } else if (pause < kFrozenRampPause) {
            pause = kFrozenRampPause;
        }
        if (!Rest(stop, pause) || finished) {
            return;
        }
    }
}

static void TrackOnce(HANDLE stop) {
    const int32_t index = QueryPlaylistIndex();
    const int32_t position = QueryPosition();
    const int32_t state = QueryPlayState();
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
        UpdatePlaybackMark(index, position, state, withName ? name : 0);
    }
    if (g_pluginSettings.Mode != SaveWhilePlaying || Stopping(stop)) {
        return;
    }
    SaveChangedSettingsAndSongName(g_pluginSettings.CheckSongName != 0);
}

static DWORD WINAPI TrackerMain(void* parameter) {
    HANDLE stop = (HANDLE)parameter;
    if (g_fadeRamp.active) {
        RunFade(stop);
    }
    while (MayProceed(stop)) {
        if (g_pluginSettings.Enabled) {
            TrackOnce(stop);
        }
        if (!Rest(stop, kTrackingPeriod)) {
            break;
        }
    }
    FreeLibraryAndExitThread(g_module, 0);
    return 0;
}

void CreateTrackerWorker() {
    g_fadeRamp.active = 0;
    g_started = 0;
    g_runEvent = CreateEventA(0, TRUE, FALSE, 0);
    g_stopEvent = CreateEventA(0, TRUE, FALSE, 0);
    HMODULE self = 0;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, (LPCSTR)(void*)&TrackerMain, &self);
    g_module = self;
    g_thread = CreateThread(0, 0, TrackerMain, g_stopEvent, CREATE_SUSPENDED, 0);
    if (g_thread == 0) {
        FreeLibrary(self);
        return;
    }
    SetThreadPriority(g_thread, THREAD_PRIORITY_IDLE);
}

void PrepareFade() {
    g_fadeRamp.level = 0;
    SetSpeakerVolume(0);
}

void SetFadeActive(uint8_t active) {
    g_fadeRamp.active = active ? 1 : 0;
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
// to this thread's windows; posted messages stay queued for the player. A
// message the player's own look at its queue (GetQueueStatus, PeekMessage)
// has already seen is no longer new, so the wait asks for any that is queued,
// not only for a new one. False when the worker did not end in time.
static bool WaitForWorkerEnd() {
    const DWORD begin = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - begin;
        if (elapsed >= kStopTimeout) {
            return false;
        }
        DWORD result = MsgWaitForMultipleObjectsEx(1, &g_thread, kStopTimeout - elapsed,
                                                   QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
        if (result == WAIT_OBJECT_0) {
            return true;
        }
        if (result != WAIT_OBJECT_0 + 1) {
            return false;
        }
        MSG message;
        PeekMessageA(&message, 0, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

void StopTrackerWorker() {
    if (g_thread == 0) {
        return;
    }
    // Windows gives an idle-priority thread a processor only when no normal
    // one wants it, and rescues a starved thread only after seconds: on a
    // machine with every core busy the stop would wait that long per step.
    SetThreadPriority(g_thread, THREAD_PRIORITY_NORMAL);
    SetEvent(g_stopEvent);
    StartOnce();
    const bool ended = WaitForWorkerEnd();
    CloseHandle(g_thread);
    g_thread = 0;
    // A worker that did not end may still wait on its events: they are left
    // to it, and its reference keeps the DLL mapped until it has returned.
    if (ended) {
        CloseHandle(g_runEvent);
        CloseHandle(g_stopEvent);
    }
    g_runEvent = 0;
    g_stopEvent = 0;
    g_started = 0;
}
