/*
 * Maps a fade time in seconds to its label text and steps it by one, with both steps pulling a
 * value outside the bounds back to the nearest one.
 */
#include "config/fade_time_label.h"

#include <string.h>

#include "settings/int_syntax.h"

const char* const FadeTimeLabels[kLongestFadeTime] = {
    "01", "02", "03", "04", "05", "06", "07", "08", "09", "10",
    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",
};

void FadeTimeLabelText(uint8_t fadeTime, char* text) {
    char number[kIniIntTextSize];
    const char* label = number;
    if (fadeTime >= kShortestFadeTime && fadeTime <= kLongestFadeTime) {
        label = FadeTimeLabels[fadeTime - 1];
    } else {
        FormatIniInt(fadeTime, number);
    }
    strcpy(text, "Fade time: ");
    strcat(text, label);
    strcat(text, " sec");
}

uint8_t FadeTimeLonger(uint8_t fadeTime) {
    if (fadeTime < kShortestFadeTime) {
        return kShortestFadeTime;
    }
    // 19 becomes 20, while 20 itself and anything larger, such as 255, falls through to 20, so the
    // addition cannot wrap.
    if (fadeTime < kLongestFadeTime) {
        return fadeTime + 1;
    }
    return kLongestFadeTime;
}

uint8_t FadeTimeShorter(uint8_t fadeTime) {
    if (fadeTime > kLongestFadeTime) {
        return kLongestFadeTime;
    }
    if (fadeTime > kShortestFadeTime) {
        return fadeTime - 1;
    }
    return kShortestFadeTime;
}
