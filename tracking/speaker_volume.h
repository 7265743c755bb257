// The master volume of the speakers line of mixer device 0.
#pragma once

#include <windows.h>
#include <mmsystem.h>
#include <stdint.h>

struct SpeakerVolume {
    HMIXER handle;
    uint8_t available; // a speakers destination with a volume control was found
    DWORD controlId;
    uint32_t startup; // the volume found at init
    MIXERCONTROLDETAILS details;
    DWORD value; // the one value details points at: the last one read or set
};

// Finds the speakers line and reads the startup volume; says "Mixer not
// found!" when mixer device 0 has no speakers destination.
void OpenSpeakerVolume();
// Does nothing without a speakers line.
void SetSpeakerVolume(uint32_t value);
// Sets the startup volume again when the plug-in's own last change left the
// speakers below it (a fade that did not finish) and they still stand there;
// a volume the listener has set since, or one the fade reached, stays.
void PutBackStartupVolume();
void CloseSpeakerVolume();
uint32_t StartupVolume();
// Whether there is a speakers volume to set.
bool HasSpeakerVolume();
// Takes the listener's volume a crash in the last session's fade left
// unrestored as the startup volume that the fade ends at (on Vista and later
// Windows keeps the player's volume across runs, so the level the crash left
// is what init read), and with setNow sets the speakers to it; a fade about
// to silence them needs no blast at full volume first.
void PutBackListenersVolume(uint32_t volume, bool setNow);
