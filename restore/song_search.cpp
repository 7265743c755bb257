#include "restore/song_search.h"

static int64_t Larger(int64_t a, int64_t b) {
    return a > b ? a : b;
}

void BeginOutwardSearch(OutwardSearch* search, int32_t center, int32_t count) {
    search->center = center;
    search->count = count;
    // A center far outside the playlist would take as many empty steps as
    // it lies away: start at the first distance that reaches an entry.
    search->distance = Larger(1, Larger(search->center - (search->count - 1), -search->center));
    search->upper = 0;
}

bool NextOutwardEntry(OutwardSearch* search, int32_t* entry) {
    const int64_t farthest = Larger(search->center, search->count - 1 - search->center);
    while (search->count > 0 && search->distance <= farthest) {
        const int64_t candidate =
            search->upper ? search->center + search->distance : search->center - search->distance;
        if (search->upper) {
            ++search->distance;
        }
        search->upper = !search->upper;
        if (candidate >= 0 && candidate < search->count) {
            *entry = (int32_t)candidate;
            return true;
        }
    }
    return false;
}
