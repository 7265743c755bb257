#include "tracking/tracker_worker.h"

#include <windows.h>

#include "host/song_file.h"
#include "host/song_name.h"
#include "settings/session_marks.h"
#include "settings/settings_file.h"
#include "host/host_player.h"
#include "tracking/fade_clock.h"
#include "tracking/speaker_volume.h"
#include "tracking/stream_point.h"

static const DWORD kTrackingPeriod = 2000;
// Far longer than any step of the worker takes once woken; only a hung
// player could make the stop wait this long.
static const DWORD kStopTimeout = 10000;

// While the ramp waits for Enabled, it looks again at least this often
// apart, so a fade time of 0 does not spin on a core.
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

// The worker whose changes to the speakers, the mark and the file still
// count, by thread id; 0 once a stop has given up on it. A stop that ran out
// of time leaves its worker waiting for the player, and whatever that worker
// does once the answer comes would land in a later session's records.
static volatile DWORD g_trustedWorker;
// Held by a worker around each of those changes, and by a stop that gives up
// while it takes the trust away, so none of them is under way once it has.
static volatile LONG g_gate;

// A worker that holds the gate longer than this is stuck in a mixer call or
// a file write; the stop then takes the trust away without waiting for it.
static const DWORD kGateTimeout = 1000;

// Held by a worker around each save of the point file, inside the gate, and
// by a change beside it (the dialog's OK, quit's write of the settings file)
// whatever the gate did. A change never gives up on it: a save that a slow
// disk holds up would otherwise put its copy in place after the change's
// write had removed it, and the next start would take that older copy.
static volatile LONG g_saveLock;

// False when the gate stayed held for timeout ms (INFINITE: never).
static bool LockGate(DWORD timeout) {
    const DWORD begin = GetTickCount();
    while (InterlockedExchange(&g_gate, 1) != 0) {
        if (timeout != INFINITE && GetTickCount() - begin >= timeout) {
            return false;
        }
        Sleep(1);
    }
    return true;
}

static void UnlockGate() {
    InterlockedExchange(&g_gate, 0);
}

static void WithdrawTrust() {
    const bool locked = LockGate(kGateTimeout);
    g_trustedWorker = 0;
    if (locked) {
        UnlockGate();
    }
}

// True, with the gate held, while this worker's changes still count.
static bool EnterGate() {
    LockGate(INFINITE);
    if (GetCurrentThreadId() == g_trustedWorker) {
        return true;
    }
    UnlockGate();
    return false;
}

// Waits a moment for a message sent to this thread and answers it: the
// player's thread goes on answering other windows while it waits.
static void AnswerSentMessages(DWORD milliseconds) {
    if (MsgWaitForMultipleObjectsEx(0, 0, milliseconds, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE) ==
        WAIT_OBJECT_0) {
        MSG message;
        PeekMessageA(&message, 0, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

static void LockSaves() {
    while (InterlockedExchange(&g_saveLock, 1) != 0) {
        Sleep(1);
    }
}

// A save holds the lock only for its file calls, which wait for no answer
// from the player: this thread's wait ends once the disk has done them.
static void LockSavesAnswering() {
    while (InterlockedExchange(&g_saveLock, 1) != 0) {
        AnswerSentMessages(1);
    }
}

static void UnlockSaves() {
    InterlockedExchange(&g_saveLock, 0);
}

// The gate for a change beside the worker: given up after kGateTimeout
// unless the holder is in a save, which lets the gate go when it is done.
static bool LockGateBeside() {
    const DWORD begin = GetTickCount();
    while (InterlockedExchange(&g_gate, 1) != 0) {
        if (g_saveLock == 0 && GetTickCount() - begin >= kGateTimeout) {
            return false;
        }
        AnswerSentMessages(1);
    }
    return true;
}

void BesideTrackerWorker(void (*change)()) {
    // A worker left behind by a stop that ran out of time may hold the gate
    // for good, stuck in a mixer call; it no longer touches the records.
    const bool locked = LockGateBeside();
    LockSavesAnswering();
    change();
    UnlockSaves();
    if (locked) {
        UnlockGate();
    }
}

void AfterTrackerSave(void (*change)()) {
    LockSavesAnswering();
    change();
    UnlockSaves();
}

// Each worker is handed its own stop event: after a stop that ran out of time
// a later init makes new events, and the old worker must still see its stop.
static bool Stopping(HANDLE stop) {
    return WaitForSingleObject(stop, 0) == WAIT_OBJECT_0;
}

// Holds the worker while it is paused; held tells whether it was. False once
// the worker is to end. The stop comes first in the list, so a stopped worker
// never waits on the run event, which by then may belong to a later worker
// or be gone.
static bool MayProceed(HANDLE stop, bool* held) {
    if (Stopping(stop)) {
        return false;
    }
    *held = WaitForSingleObject(g_runEvent, 0) != WAIT_OBJECT_0;
    if (*held) {
        HANDLE events[2] = {stop, g_runEvent};
        WaitForMultipleObjects(2, events, FALSE, INFINITE);
    }
    return !Stopping(stop);
}

// A pause that the stop cuts short. False once the worker is to end.
static bool Rest(HANDLE stop, DWORD milliseconds) {
    return WaitForSingleObject(stop, milliseconds) != WAIT_OBJECT_0;
}

// The fade is paced by the performance counter: the tick count moves only at
// Windows's clock interrupt (every 15.625 ms by default), so a step counted
// from it could come up to a tick before its moment.
static int64_t FadeCounter() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

static int64_t FadeCounterFrequency() {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency)) {
        return 0;
    }
    return frequency.QuadPart;
}

// Rests until the next step is due. Windows may end a timed wait up to a
// clock tick early, and a counter read on another core may stand apart from
// the last one, so the counter is read again after every wake.
static bool RestUntilDue(HANDLE stop, FadePace* pace, uint32_t pause) {
    for (;;) {
        const uint32_t wait = FadeWait(pace, FadeCounter(), pause);
        if (wait == 0) {
            return Rest(stop, 0);
        }
        if (!Rest(stop, wait)) {
            return false;
        }
    }
}

// The fade's end and a restore the session has outlived change what the
// files say of the session whatever the save method: the point file takes
// them then, if the cycle's own save has not, beside the point it holds.
static void CatchUpSessionLines(HANDLE stop) {
    if (RestoreMarkExpired()) {
        if (!EnterGate()) {
            return;
        }
        EndRestoreMark();
        UnlockGate();
    }
    if (!SessionLinesChanged() || Stopping(stop) || !EnterGate()) {
        return;
    }
    LockSaves();
    SaveSessionLines();
    UnlockGate();
    UnlockSaves();
}

// Each step's moment counts from the fade's start, not from when a wait
// happened to end: Windows ends a timed wait only at its next clock tick
// (15.625 ms by default), so 101 pauses of 20 ms each would take half as
// long again as the fade time. A pause by the dialog or a freeze while the
// plug-in is off starts the count afresh where the ramp stands.
static void RunFade(HANDLE stop) {
    const int64_t frequency = FadeCounterFrequency();
    FadePace pace;
    StartFadePace(&pace, FadeCounter(), frequency);
    for (;;) {
        bool held = false;
        if (!MayProceed(stop, &held)) {
            return;
        }
        if (held) {
            StartFadePace(&pace, FadeCounter(), frequency);
        }
        const uint32_t pause = (uint32_t)g_pluginSettings.FadeTime * 10;
        if (!g_pluginSettings.Enabled) {
            if (!Rest(stop, pause < kFrozenRampPause ? kFrozenRampPause : pause)) {
                return;
            }
            StartFadePace(&pace, FadeCounter(), frequency);
            continue;
        }
        if (!EnterGate()) {
            return;
        }
        SetSpeakerVolume(g_fadeRamp.level * StartupVolume() / 100);
        const bool finished = g_fadeRamp.level >= 100;
        if (finished) {
            // The speakers stand at the listener's volume again: a crash from
            // here on has nothing to put back.
            EndFadeMark();
        }
        UnlockGate();
        if (!finished) {
            g_fadeRamp.level += 1;
        }
        // A long fade outlives the restore's 10 s too.
        if (RestoreMarkExpired()) {
            CatchUpSessionLines(stop);
        }
        CountFadeStep(&pace, pause);
        if (!RestUntilDue(stop, &pace, pause) || finished) {
            return;
        }
    }
}

static void TrackOnce(HANDLE stop) {
    const int32_t index = QueryPlaylistIndex();
    const int32_t position = QueryPosition();
    const int32_t state = QueryPlayState();
    const bool withName = g_pluginSettings.CheckSongName != 0;
    char name[kSongNameSize];
    char file[kSongFileSize];
    bool stream = false;
    bool taken = position > 0;
    if (taken) {
        if (withName) {
            CaptureSongName(name, sizeof(name));
        }
        SongFile song;
        CaptureSongFile(index, &song);
        KeptSongFile(song, file, sizeof(file));
        stream = IsStreamName(song.name);
        // The player names the file by index: a listener who switched songs
        // or moved entries since the index was asked would have the point
        // stored with another entry's file and name. The next poll takes a
        // point whole.
        taken = QueryPlaylistIndex() == index;
        // The player destroys its window just before quit; a poll it did not
        // live through holds zeros or an empty title, not a playback point.
        if (!IsWindow(HostWindow())) {
            return;
        }
    }
    if (!EnterGate()) {
        return;
    }
    if (taken) {
        UpdatePlaybackMark(index, PointPosition(g_playbackMark, index, file, stream, position),
                           state, withName ? name : 0, file);
    }
    if (g_pluginSettings.Mode != SaveWhilePlaying || Stopping(stop)) {
        UnlockGate();
        return;
    }
    LockSaves();
    SaveSessionPointAndSongName(g_pluginSettings.CheckSongName != 0);
    // The gate goes first: a change waiting beside the save then takes it
    // as soon as the copy is in place, never the moment between the two.
    UnlockGate();
    UnlockSaves();
}

static DWORD WINAPI TrackerMain(void* parameter) {
    HANDLE stop = (HANDLE)parameter;
    if (g_fadeRamp.active) {
        RunFade(stop);
    }
    bool held = false;
    while (MayProceed(stop, &held)) {
        if (g_pluginSettings.Enabled) {
            TrackOnce(stop);
        }
        CatchUpSessionLines(stop);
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
    DWORD id = 0;
    // Normal priority, as created: Windows runs an idle-priority thread only
    // when no other thread wants a processor, so on a busy machine the fade
    // would stall with the speakers muted and the saves would slip.
    g_thread = CreateThread(0, 0, TrackerMain, g_stopEvent, CREATE_SUSPENDED, &id);
    if (g_thread == 0) {
        FreeLibrary(self);
        return;
    }
    g_trustedWorker = id;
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

bool StopTrackerWorker() {
    if (g_thread == 0) {
        return true;
    }
    SetEvent(g_stopEvent);
    StartOnce();
    const bool ended = WaitForWorkerEnd();
    if (!ended) {
        WithdrawTrust();
    }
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
    return ended;
}
