// The fade label's text and the arrows' steps, including a fade time stored
// outside 1..20 that the label table has no entry for.
#include "config/fade_time_label.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Covers both ends of the table and values on either side of it. Inside 1..20 the number is padded
// to two digits, outside it is printed as it is, so 0 gives "0" and not "00".
TEST(FadeTimeLabel, TextShowsTwoDigitsInsideTheTableAndTheValueOutside) {
    const struct {
        uint8_t fadeTime;
        const char* text;
    } cases[] = {
        {1, "Fade time: 01 sec"},  {5, "Fade time: 05 sec"},    {9, "Fade time: 09 sec"},
        {10, "Fade time: 10 sec"}, {20, "Fade time: 20 sec"},   {0, "Fade time: 0 sec"},
        {21, "Fade time: 21 sec"}, {255, "Fade time: 255 sec"},
    };
    for (const auto& c : cases) {
        // The longest case, "Fade time: 255 sec", needs 18 characters and the NUL, so the size
        // must be at least 19.
        char text[kFadeTimeLabelSize];
        FadeTimeLabelText(c.fadeTime, text);
        EXPECT_EQ(std::string(text), c.text) << "fade time " << int(c.fadeTime);
    }
}

TEST(FadeTimeLabel, TableHoldsTheTwentyTwoDigitLabels) {
    for (int seconds = 1; seconds <= 20; ++seconds) {
        // Builds the label from its digits: 7 gives '0' and '7', 20 gives '2' and '0'. The table
        // starts at one second, hence the index seconds - 1.
        char want[3] = {char('0' + seconds / 10), char('0' + seconds % 10), 0};
        EXPECT_STREQ(FadeTimeLabels[seconds - 1], want) << "entry " << seconds - 1;
    }
}

// The arrows stop at the ends, so 20 stays 20 and 1 stays 1. A value outside goes to the nearest
// end whichever arrow is used: 0 becomes 1, while 21 and 255 become 20.
TEST(FadeTimeLabel, ArrowsStepInsideOneToTwentyAndBringOutsideValuesBack) {
    const struct {
        uint8_t from;
        uint8_t longer;  // after ">"
        uint8_t shorter; // after "<"
    } cases[] = {
        {1, 2, 1}, {5, 6, 4}, {19, 20, 18}, {20, 20, 19}, {0, 1, 1}, {21, 20, 20}, {255, 20, 20},
    };
    for (const auto& c : cases) {
        // The casts to int make a failure print numbers; a uint8_t would be shown as a character.
        EXPECT_EQ(int(FadeTimeLonger(c.from)), int(c.longer)) << "\">\" from " << int(c.from);
        EXPECT_EQ(int(FadeTimeShorter(c.from)), int(c.shorter)) << "\"<\" from " << int(c.from);
    }
}

} // namespace
