// Where the startup restore looks for a song that moved: the search order as
// numbers.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "restore/song_search.h"

namespace {

// Drains an outward search into plain text, so that a whole search order can be compared with a
// short expected string. One test checks small playlists by their exact order; the other counts
// the visits in a large one, where order no longer matters. A search that has asked 20 entries is
// cut off with " ...", so one that never ends fails as a mismatch.
std::string Order(int32_t center, int32_t count) {
    OutwardSearch search;
    BeginOutwardSearch(&search, center, count);
    std::string order;
    int32_t entry = 0;
    for (int steps = 0; NextOutwardEntry(&search, &entry); ++steps) {
        if (steps == 20) {
            return order + " ...";
        }
        order += (order.empty() ? "" : " ") + std::to_string(entry);
    }
    return order;
}

// With center 2 of 5, entries 1 and 3 tie and the lower goes first. Once one side runs out, the
// other goes on alone.
TEST(OutwardSearch, NearestFirstLowerOnATieEveryOtherEntryOnce) {
    const struct {
        int32_t center, count;
        const char* order;
    } cases[] = {
        {2, 5, "1 3 0 4"},
        {0, 5, "1 2 3 4"},
        {4, 5, "3 2 1 0"},
        {1, 6, "0 2 3 4 5"},
        {0, 1, ""},
        {0, 0, ""},
        {3, -1, ""},
        // A remembered place the playlist no longer reaches: every entry,
        // from the nearest end.
        {7, 3, "2 1 0"},
        {-2, 3, "0 1 2"},
        {2147483647, 2, "1 0"},
        {-2147483647 - 1, 2, "0 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Order(c.center, c.count), c.order)
            << "around " << c.center << " in " << c.count << " entries";
    }
}

TEST(OutwardSearch, AsksEachOfTwentyThousandEntriesOnce) {
    for (int32_t center : {0, 2, 10000, 19999, 25000}) {
        OutwardSearch search;
        BeginOutwardSearch(&search, center, 20000);
        std::vector<int> asked(20000, 0);
        int32_t entry = 0;
        int steps = 0;
        // The bound lets 20001 answers through, one more than there are entries, so a repeat shows
        // in the counts without looping forever.
        while (NextOutwardEntry(&search, &entry) && steps <= 20000) {
            ASSERT_GE(entry, 0);
            ASSERT_LT(entry, 20000);
            ++asked[entry];
            ++steps;
        }
        for (int i = 0; i < 20000; ++i) {
            // Center 25000 matches no entry, so all 20000 are expected.
            const int expected = i == center ? 0 : 1;
            ASSERT_EQ(asked[i], expected) << "entry " << i << " around " << center;
        }
    }
}

} // namespace
