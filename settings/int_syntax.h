// The integer syntax of the settings file, as plain functions of text.
#pragma once

#include <stdint.h>

// Parses text whole: leading blanks (0x20), an optional sign, then decimal
// digits or a hex marker ("$", "x", "X", "0x", "0X") and up to eight
// significant hex digits taken as 32-bit two's complement. Returns false for
// anything else, trailing blanks included, and for decimal values outside
// the signed 32-bit range.
bool ParseIniInt(const char* text, int32_t* value);

// Room for "-2147483648" and its NUL.
const int kIniIntTextSize = 12;

// Signed decimal without leading zeros or blanks.
void FormatIniInt(int32_t value, char* text);
