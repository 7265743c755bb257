// The position a poll keeps for the playback point, as a plain function of
// values.
#pragma once

#include <stdint.h>

#include "settings/settings.h"

// position, except for a stream on the entry the mark already holds (the
// same index and kept file, with a position): a stream's position grows
// without end and names no place to go back to, so the point keeps the one
// first seen there, and an unchanged point is not saved again every cycle.
int32_t PointPosition(const PlaybackMark& mark, int32_t index, const char* file, bool stream,
                      int32_t position);
