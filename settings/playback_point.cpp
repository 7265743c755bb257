/*
 * Accepts a mark with a nonzero seek position or any name byte above 0x20.
 */
#include "settings/playback_point.h"

bool MarkHoldsPoint(const PlaybackMark& mark) {
    if (mark.SeekOfFile != 0) {
        return true;
    }
    for (const char* p = mark.LastSongName; *p != '\0'; ++p) {
        if ((unsigned char)*p > 0x20) {
            return true;
        }
    }
    return false;
}
