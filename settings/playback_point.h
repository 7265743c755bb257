// Whether a stored mark is a place to go back to, as a plain function of it.
#pragma once

#include "settings/settings.h"

// False for the mark a session that never saw a position leaves: "Seek of
// File" 0 and a song name of blanks or nothing. Restoring it would compare
// that empty name with the title and refuse, switching the plug-in off.
bool MarkHoldsPoint(const PlaybackMark& mark);
