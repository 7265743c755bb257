// The order in which the playlist is searched for a song that moved: from
// the place it was remembered at outward, as a plain function of numbers.
#pragma once

#include <stdint.h>

// Where a search around one entry stands. The distances are 64-bit so that
// any remembered index, however far outside the playlist, steps safely.
struct OutwardSearch {
    int64_t center;
    int64_t count;
    int64_t distance; // of the entry the next step gives, on the lower side first
    uint8_t upper;    // the next step is on the upper side of that distance
};

// A search of the count entries 0 to count - 1 around center, which itself
// is not given (it has been asked already); center may lie outside them.
void BeginOutwardSearch(OutwardSearch* search, int32_t center, int32_t count);

// The next entry to ask: center - 1, center + 1, center - 2, ..., leaving
// out those outside the playlist, so the nearest come first, the lower on a
// tie, and each entry but center comes exactly once. False when none is
// left.
bool NextOutwardEntry(OutwardSearch* search, int32_t* entry);
