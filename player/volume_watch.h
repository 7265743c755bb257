// The speakers volume as the plug-in sees it: master volume of the speakers
// destination of mixer device 0, one value for all channels.
#pragma once

#include <string>

// Finds the control; false when mixer device 0 has no speakers volume.
bool OpenVolumeWatch();
bool HasSpeakers();
// -1 without speakers.
long ReadSpeakersVolume();
void SetSpeakersVolume(long value);
// Logs "volume value=V" at every change, polling every 5 ms.
void StartVolumePoll();
void StopVolumePoll();
// Logs "volume-at when=<when> value=V".
void LogVolumeAt(const std::string& when);
unsigned long VolumePollThreadId();
