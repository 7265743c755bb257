// The fade-time label of the options dialog, as plain functions of values.
#pragma once

#include <stddef.h>
#include <stdint.h>

const uint8_t kShortestFadeTime = 1;
const uint8_t kLongestFadeTime = 20;

// "01" to "20": entry n - 1 labels n seconds.
extern const char* const FadeTimeLabels[kLongestFadeTime];

// Room for "Fade time: 255 sec" and its NUL.
const int kFadeTimeLabelSize = 20;

// "Fade time: " + the two-digit label + " sec". A fade time outside the
// table (only a hand-edited file holds one) shows its own decimal value.
void FadeTimeLabelText(uint8_t fadeTime, char* text);

// One arrow click: a step towards the bounds, never past them. A value
// outside them moves to the nearest bound.
uint8_t FadeTimeLonger(uint8_t fadeTime);
uint8_t FadeTimeShorter(uint8_t fadeTime);
