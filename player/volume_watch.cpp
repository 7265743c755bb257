/*
 * Finds the volume control of the speakers line on the first mixer device, then reads, sets and
 * polls it. OpenVolumeWatch has to come first: it makes the lock and settles g_available, without
 * which reads give -1 and neither a set nor the poll does anything. Reads and sets both describe
 * their request through Details and hold g_mixerLock, which keeps the poll thread's mixer calls
 * apart from those of other threads. The poll runs on its own thread until StopVolumePoll raises
 * g_stopPoll.
 */
#include "player/volume_watch.h"

#include <windows.h>
#include <mmsystem.h>
#include <string.h>

#include "player/log.h"

static CRITICAL_SECTION g_mixerLock;
static HMIXER g_mixer;
static DWORD g_controlId;
static bool g_available;
static HANDLE g_pollThread;
static DWORD g_pollThreadId;
static volatile LONG g_stopPoll;

static bool FindSpeakersControl() {
    if (mixerOpen(&g_mixer, 0, 0, 0, 0) != MMSYSERR_NOERROR) {
        return false;
    }
    MIXERCAPSA caps;
    memset(&caps, 0, sizeof(caps));
    if (mixerGetDevCapsA(0, &caps, sizeof(caps)) != MMSYSERR_NOERROR) {
        return false;
    }
    for (DWORD destination = 0; destination < caps.cDestinations; ++destination) {
        MIXERLINEA line;
        memset(&line, 0, sizeof(line));
        line.cbStruct = sizeof(line);
        line.dwDestination = destination;
        // A destination that cannot be queried or is of another kind is passed over; the first
        // speakers line decides the result.
        if (mixerGetLineInfoA((HMIXEROBJ)g_mixer, &line, MIXER_GETLINEINFOF_DESTINATION) !=
                MMSYSERR_NOERROR ||
            line.dwComponentType != MIXERLINE_COMPONENTTYPE_DST_SPEAKERS) {
            continue;
        }
        MIXERCONTROLA control;
        memset(&control, 0, sizeof(control));
        MIXERLINECONTROLSA controls;
        memset(&controls, 0, sizeof(controls));
        controls.cbStruct = sizeof(controls);
        controls.dwLineID = line.dwLineID;
        controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        // Asking by type for a single control lets the one structure on the stack serve as the
        // whole result array.
        controls.cControls = 1;
        controls.cbmxctrl = sizeof(control);
        controls.pamxctrl = &control;
        if (mixerGetLineControlsA((HMIXEROBJ)g_mixer, &controls,
                                  MIXER_GETLINECONTROLSF_ONEBYTYPE) != MMSYSERR_NOERROR) {
            // Speakers without a volume control end the search; later destinations are not tried.
            return false;
        }
        g_controlId = control.dwControlID;
        return true;
    }
    return false;
}

bool OpenVolumeWatch() {
    InitializeCriticalSection(&g_mixerLock);
    g_available = FindSpeakersControl();
    return g_available;
}

bool HasSpeakers() {
    return g_available;
}

// The result keeps the pointer, so value must outlive the mixer call it is used in. One channel
// makes the mixer treat all channels of the line as one value.
static MIXERCONTROLDETAILS Details(DWORD* value) {
    MIXERCONTROLDETAILS details;
    memset(&details, 0, sizeof(details));
    details.cbStruct = sizeof(details);
    details.dwControlID = g_controlId;
    details.cChannels = 1;
    details.cbDetails = sizeof(DWORD);
    details.paDetails = value;
    return details;
}

long ReadSpeakersVolume() {
    if (!g_available) {
        return -1;
    }
    DWORD value = 0;
    MIXERCONTROLDETAILS details = Details(&value);
    EnterCriticalSection(&g_mixerLock);
    mixerGetControlDetailsA((HMIXEROBJ)g_mixer, &details, MIXER_GETCONTROLDETAILSF_VALUE);
    LeaveCriticalSection(&g_mixerLock);
    return (long)value;
}

void SetSpeakersVolume(long volume) {
    if (!g_available) {
        return;
    }
    DWORD value = (DWORD)volume;
    MIXERCONTROLDETAILS details = Details(&value);
    EnterCriticalSection(&g_mixerLock);
    mixerSetControlDetails((HMIXEROBJ)g_mixer, &details, MIXER_SETCONTROLDETAILSF_VALUE);
    LeaveCriticalSection(&g_mixerLock);
}

static DWORD WINAPI PollVolume(void*) {
    // The starting value is logged before the loop, so the log has a base for the changes that
    // follow.
    long last = ReadSpeakersVolume();
    LogEvent("volume", "value=" + std::to_string(last));
    while (!g_stopPoll) {
        Sleep(5);
        long now = ReadSpeakersVolume();
        if (now != last) {
            LogEvent("volume", "value=" + std::to_string(now));
            last = now;
        }
    }
    return 0;
}

void StartVolumePoll() {
    if (!g_available) {
        return;
    }
    g_pollThread = CreateThread(nullptr, 0, PollVolume, nullptr, 0, &g_pollThreadId);
}

void StopVolumePoll() {
    // Covers a poll that was never started as well as a second stop, since the handle is cleared
    // below.
    if (!g_pollThread) {
        return;
    }
    InterlockedExchange(&g_stopPoll, 1);
    // The thread looks at the flag once a round, so it normally ends within a few milliseconds;
    // the limit of one second keeps a stuck mixer call from holding up the caller for good.
    WaitForSingleObject(g_pollThread, 1000);
    CloseHandle(g_pollThread);
    g_pollThread = nullptr;
}

void LogVolumeAt(const std::string& when) {
    LogEvent("volume-at", "when=" + when + " value=" + std::to_string(ReadSpeakersVolume()));
}

unsigned long VolumePollThreadId() {
    return g_pollThreadId;
}
