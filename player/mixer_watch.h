// The plug-in's own mixer calls, seen through its imports of WINMM: the
// handle it opens and closes, the control ids it is given, every read and
// write of control details. Optionally the speakers line of the sound card
// then offers no volume control, as some devices do (Wine's null card always
// has one).
#pragma once

#include <windows.h>

enum class MixerWatch {
    Off,             // the imports stay as they are
    Log,             // every call goes through and is logged
    NoVolumeControl, // logged, and a volume control asked for by type is not there
};

// Redirects the module's WINMM mixer imports; false when it imports none of them.
bool WatchMixerCalls(HMODULE plugin, MixerWatch mode);

// From then on the n-th volume write from a thread other than hostThread
// waits inside the call until ReleaseVolumeStep.
void HoldVolumeStep(int n, DWORD hostThread);
void ReleaseVolumeStep();

// From then on the n-th volume write from a thread other than hostThread
// (a step of the worker's fade) ends the process once it has returned, as a
// crash there would.
void KillAtVolumeStep(int n, DWORD hostThread);

// True once, on the first look after the held step has begun its wait: the
// player's thread then runs the during-held actions.
bool TakeVolumeStepHeld();
