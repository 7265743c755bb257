/*
 * Puts logging wrappers in place of a module's WINMM mixer imports, and can stall or end the
 * process at a chosen volume write. WatchMixerCalls stores the mode and swaps the imports; the
 * address each swap gives back goes into a g_real pointer, through which the wrapper reaches the
 * real function. The wrappers log once the result is known and return it unchanged. HoldVolumeStep
 * and KillAtVolumeStep arm globals that LoggedSetDetails reads, so they act only if that import
 * was redirected too. A held write and the player's thread meet through g_holdBegun and the event
 * g_holdRelease.
 */
#include "player/mixer_watch.h"

#include <mmsystem.h>
#include <string>

#include "player/import_redirect.h"
#include "player/log.h"
#include "player/outside_faults.h"

typedef MMRESULT(WINAPI* MixerOpenFunction)(LPHMIXER, UINT, DWORD_PTR, DWORD_PTR, DWORD);
typedef MMRESULT(WINAPI* MixerCloseFunction)(HMIXER);
typedef MMRESULT(WINAPI* MixerLineControlsFunction)(HMIXEROBJ, LPMIXERLINECONTROLSA, DWORD);
typedef MMRESULT(WINAPI* MixerDetailsFunction)(HMIXEROBJ, LPMIXERCONTROLDETAILS, DWORD);

static MixerWatch g_mode;
static MixerOpenFunction g_realOpen;
static MixerCloseFunction g_realClose;
static MixerLineControlsFunction g_realLineControls;
static MixerDetailsFunction g_realGetDetails;
static MixerDetailsFunction g_realSetDetails;

static std::string Number(unsigned long value) {
    return std::to_string(value);
}

// Runs on the thread that made the mixer call, so the id logged tells the host's writes from
// another thread's.
static void LogMixerCall(const char* name, const std::string& fields, MMRESULT result) {
    LogEvent("mixer-call", std::string("name=") + name + " " + fields + " result=" +
                               Number(result) + " thread=" + Number(GetCurrentThreadId()));
}

static MMRESULT WINAPI LoggedOpen(LPHMIXER handle, UINT device, DWORD_PTR callback,
                                  DWORD_PTR instance, DWORD flags) {
    MMRESULT result = g_realOpen(handle, device, callback, instance, flags);
    // After a failure *handle may hold whatever the caller left there, so 0 is logged instead.
    LogMixerCall("mixerOpen",
                 "device=" + Number(device) + " handle=" +
                     Hex(handle && result == MMSYSERR_NOERROR ? (uintptr_t)*handle : 0),
                 result);
    return result;
}

static MMRESULT WINAPI LoggedClose(HMIXER handle) {
    MMRESULT result = g_realClose(handle);
    LogMixerCall("mixerClose", "handle=" + Hex((uintptr_t)handle), result);
    return result;
}

// The kind of query is only part of flags, hence the mask. dwControlType shares its storage with
// dwControlID, so it means a type only in a ONEBYTYPE query; queries by id or for all controls are
// not matched.
static bool AsksForVolumeByType(const MIXERLINECONTROLSA* controls, DWORD flags) {
    return (flags & MIXER_GETLINECONTROLSF_QUERYMASK) == MIXER_GETLINECONTROLSF_ONEBYTYPE &&
           controls && controls->dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME;
}

static MMRESULT WINAPI LoggedLineControls(HMIXEROBJ handle, LPMIXERLINECONTROLSA controls,
                                          DWORD flags) {
    MMRESULT result;
    if (g_mode == MixerWatch::NoVolumeControl && AsksForVolumeByType(controls, flags)) {
        // What a device answers for a line without that type of control; the
        // caller's control record stays as it was.
        result = MIXERR_INVALCONTROL;
    } else {
        result = g_realLineControls(handle, controls, flags);
    }
    // The id handed out, -1 when none was.
    long given = -1;
    // The array is read only after a success with at least one entry. Of several controls just the
    // first one's id is logged, and the refusal above logs -1.
    if (result == MMSYSERR_NOERROR && controls && controls->pamxctrl && controls->cControls >= 1) {
        given = (long)controls->pamxctrl[0].dwControlID;
    }
    LogMixerCall("mixerGetLineControlsA",
                 "handle=" + Hex((uintptr_t)handle) + " flags=" + Number(flags) +
                     " type=" + Hex(controls ? controls->dwControlType : 0) +
                     " control=" + std::to_string(given),
                 result);
    return result;
}

// The first value of the details, -1 when there is none to read.
static long FirstValue(const MIXERCONTROLDETAILS* details) {
    // cbDetails is the size of one channel's entry, not of the whole array.
    if (!details || !details->paDetails || details->cbDetails < sizeof(DWORD)) {
        return -1;
    }
    return (long)*(const DWORD*)details->paDetails;
}

static std::string DetailsFields(HMIXEROBJ handle, const MIXERCONTROLDETAILS* details, long value) {
    return "handle=" + Hex((uintptr_t)handle) +
           " control=" + Number(details ? details->dwControlID : 0) +
           " channels=" + Number(details ? details->cChannels : 0) +
           " value=" + std::to_string(value);
}

static MMRESULT WINAPI LoggedGetDetails(HMIXEROBJ handle, LPMIXERCONTROLDETAILS details,
                                        DWORD flags) {
    MMRESULT result = g_realGetDetails(handle, details, flags);
    // The real call fills the details, so the value is read after it, and only if it succeeded.
    LogMixerCall(
        "mixerGetControlDetailsA",
        DetailsFields(handle, details, result == MMSYSERR_NOERROR ? FirstValue(details) : -1),
        result);
    return result;
}

static int g_holdStep;
static DWORD g_holdHostThread;
// Counts writes from other threads only while a hold is armed; g_killCount is separate, so both
// can be armed with different steps.
static volatile LONG g_otherSets;
static HANDLE g_holdRelease;
static int g_killStep;
static DWORD g_killHostThread;
static volatile LONG g_killCount;
static volatile LONG g_holdBegun; // 1 once the step waits, 2 once that was taken

static MMRESULT WINAPI LoggedSetDetails(HMIXEROBJ handle, LPMIXERCONTROLDETAILS details,
                                        DWORD flags) {
    // Read before the call, so the log shows what the caller asked for.
    long value = FirstValue(details);
    MMRESULT result = g_realSetDetails(handle, details, flags);
    // Logged before the hold: the volume is set by then, and a volume set
    // while the step is held comes after it in the log as it did in time.
    LogMixerCall("mixerSetControlDetails", DetailsFields(handle, details, value), result);
    // The counter moves only if the first two tests pass, so the host's own writes take no number.
    // With n = 3 the other threads' writes get 1, 2 and 3; the third waits and the fourth passes.
    if (g_holdStep && GetCurrentThreadId() != g_holdHostThread &&
        InterlockedIncrement(&g_otherSets) == g_holdStep) {
        LogEvent("volume-step-held", "value=" + std::to_string(value));
        // Must come before the wait, as this thread can report nothing while it is blocked.
        InterlockedExchange(&g_holdBegun, 1);
        WaitForSingleObject(g_holdRelease, INFINITE);
        LogEvent("volume-step-released");
    }
    // Stands after the hold, so a step that is both held and killed ends the process only once it
    // is released.
    if (g_killStep && GetCurrentThreadId() != g_killHostThread &&
        InterlockedIncrement(&g_killCount) == g_killStep) {
        CrashNow("name=mixerSetControlDetails step=" + std::to_string(g_killStep) +
                 " value=" + std::to_string(value));
    }
    return result;
}

template <typename Function>
static bool Redirect(HMODULE plugin, const char* name, Function replacement, Function* real) {
    *real = (Function)RedirectImport(plugin, "WINMM.dll", name, (void*)replacement);
    return *real != nullptr;
}

bool WatchMixerCalls(HMODULE plugin, MixerWatch mode) {
    g_mode = mode;
    if (mode == MixerWatch::Off) {
        return false;
    }
    bool any = Redirect(plugin, "mixerOpen", LoggedOpen, &g_realOpen);
    // Redirect stands left of the ||, so it runs even when any is already true; the other way
    // round, the first success would skip the remaining imports.
    any = Redirect(plugin, "mixerClose", LoggedClose, &g_realClose) || any;
    any = Redirect(plugin, "mixerGetLineControlsA", LoggedLineControls, &g_realLineControls) || any;
    any = Redirect(plugin, "mixerGetControlDetailsA", LoggedGetDetails, &g_realGetDetails) || any;
    any = Redirect(plugin, "mixerSetControlDetails", LoggedSetDetails, &g_realSetDetails) || any;
    return any;
}

// The step is stored last, since a nonzero g_holdStep makes LoggedSetDetails use the other two.
// The event is manual-reset: released before step n arrives, it stays set and that step passes
// without stopping.
void HoldVolumeStep(int n, DWORD hostThread) {
    g_holdRelease = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_holdHostThread = hostThread;
    g_holdStep = n;
}

void KillAtVolumeStep(int n, DWORD hostThread) {
    g_killHostThread = hostThread;
    g_killStep = n;
}

bool TakeVolumeStepHeld() {
    // Swaps 1 for 2 in one operation and returns the old value, so a single caller gets true; 0
    // and 2 give false.
    return InterlockedCompareExchange(&g_holdBegun, 2, 1) == 1;
}

void ReleaseVolumeStep() {
    if (g_holdRelease) {
        SetEvent(g_holdRelease);
    }
}
