#include "tracking/speaker_volume.h"

#include <string.h>

#include "host/host_player.h"
#include "vorlap_version.h"

static_assert(sizeof(MIXERCAPSA) == 48, "MIXERCAPSA is 48 bytes");
static_assert(sizeof(MIXERLINEA) == 168, "MIXERLINEA is 168 bytes");
static_assert(sizeof(MIXERLINECONTROLSA) == 24, "MIXERLINECONTROLSA is 24 bytes");
static_assert(sizeof(MIXERCONTROLA) == 148, "MIXERCONTROLA is 148 bytes");
static_assert(sizeof(MIXERCONTROLDETAILS) == 24, "MIXERCONTROLDETAILS is 24 bytes");

static SpeakerVolume g_speakerVolume;

static void FillDetails() {
    SpeakerVolume& v = g_speakerVolume;
    memset(&v.details, 0, sizeof(v.details));
    v.details.cbStruct = sizeof(MIXERCONTROLDETAILS);
    v.details.dwControlID = v.controlId;
    v.details.cChannels = 1; // one value stands for all channels
    v.details.cMultipleItems = 0;
    v.details.cbDetails = sizeof(DWORD);
    v.details.paDetails = &v.value;
}

static bool FindSpeakersLine(MIXERLINEA* line) {
    SpeakerVolume& v = g_speakerVolume;
    MIXERCAPSA caps;
    memset(&caps, 0, sizeof(caps));
    // Without a mixer device the caps stay zeroed: no destinations.
    mixerGetDevCapsA(0, &caps, sizeof(caps));
    for (DWORD destination = 0; destination < caps.cDestinations; ++destination) {
        memset(line, 0, sizeof(*line));
        line->cbStruct = sizeof(MIXERLINEA);
        line->dwDestination = destination;
        mixerGetLineInfoA((HMIXEROBJ)v.handle, line, MIXER_GETLINEINFOF_DESTINATION);
        if (line->dwComponentType == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS) {
            return true;
        }
    }
    return false;
}

static bool FindVolumeControl(const MIXERLINEA& line) {
    SpeakerVolume& v = g_speakerVolume;
    MIXERCONTROLA control;
    memset(&control, 0, sizeof(control));
    MIXERLINECONTROLSA controls;
    memset(&controls, 0, sizeof(controls));
    controls.cbStruct = sizeof(MIXERLINECONTROLSA);
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof(MIXERCONTROLA);
    controls.pamxctrl = &control;
    MMRESULT result =
        mixerGetLineControlsA((HMIXEROBJ)v.handle, &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE);
    if (result != MMSYSERR_NOERROR) {
        return false;
    }
    v.controlId = control.dwControlID;
    return true;
}

void OpenSpeakerVolume() {
    SpeakerVolume& v = g_speakerVolume;
    mixerOpen(&v.handle, 0, 0, 0, 0);
    MIXERLINEA line;
    if (!FindSpeakersLine(&line)) {
        MessageBoxA(HostWindow(), "Mixer not found!", VORLAP_NAME, MB_ICONINFORMATION | MB_OK);
        v.available = 0;
        return;
    }
    if (!FindVolumeControl(line)) {
        // Nothing to fade: the line keeps whatever volume it has, and no
        // control id that the mixer did not hand out is ever used.
        mixerClose(v.handle);
        v.available = 0;
        return;
    }
    v.available = 1;
    FillDetails();
    mixerGetControlDetailsA((HMIXEROBJ)v.handle, &v.details, MIXER_GETCONTROLDETAILSF_VALUE);
    v.startup = v.value;
}

void SetSpeakerVolume(uint32_t value) {
    SpeakerVolume& v = g_speakerVolume;
    if (!v.available) {
        return;
    }
    FillDetails();
    v.value = value;
    mixerSetControlDetails((HMIXEROBJ)v.handle, &v.details, MIXER_SETCONTROLDETAILSF_VALUE);
}

// The mixer keeps a volume on a scale of its own (a float on Vista and later,
// the driver's steps under Wine), so a value may read back a little off the
// one written; the listener's own controls move it by far more (1 % is 655).
static const DWORD kReadBackSlack = 64;

// Whether the speakers still stand where this plug-in last put them.
static bool StillAsLastSet() {
    SpeakerVolume& v = g_speakerVolume;
    DWORD now = 0;
    MIXERCONTROLDETAILS details = v.details;
    details.paDetails = &now;
    if (mixerGetControlDetailsA((HMIXEROBJ)v.handle, &details, MIXER_GETCONTROLDETAILSF_VALUE) !=
        MMSYSERR_NOERROR) {
        return false;
    }
    const DWORD apart = now > v.value ? now - v.value : v.value - now;
    return apart <= kReadBackSlack;
}

void PutBackStartupVolume() {
    SpeakerVolume& v = g_speakerVolume;
    if (!v.available || v.value >= v.startup || !StillAsLastSet()) {
        return;
    }
    SetSpeakerVolume(v.startup);
}

void CloseSpeakerVolume() {
    SpeakerVolume& v = g_speakerVolume;
    if (!v.available) {
        return;
    }
    // A second close, or a volume change after it, must not reach a handle
    // the mixer may have given out again.
    v.available = 0;
    mixerClose(v.handle);
}

uint32_t StartupVolume() {
    return g_speakerVolume.startup;
}

bool HasSpeakerVolume() {
    return g_speakerVolume.available != 0;
}

void PutBackListenersVolume(uint32_t volume, bool setNow) {
    SpeakerVolume& v = g_speakerVolume;
    if (!v.available) {
        return;
    }
    if (setNow) {
        SetSpeakerVolume(volume);
    }
    v.startup = volume;
}
