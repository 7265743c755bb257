/*
 * Decides by comparison alone which position a poll keeps, changing no state.
 */
#include "tracking/stream_point.h"

#include <string.h>

int32_t PointPosition(const PlaybackMark& mark, int32_t index, const char* file, bool stream,
                      int32_t position) {
    // A kept SeekOfFile of 0 counts as none, so position replaces it.
    if (!stream || mark.PlaylistPosition != index || mark.SeekOfFile <= 0 ||
        strcmp(mark.LastFile, file) != 0) {
        return position;
    }
    return mark.SeekOfFile;
}
