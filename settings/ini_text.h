// The settings file's text rules that need no file, as plain values and
// functions of text.
#pragma once

#include <stddef.h>

extern const char kSettingsSection[]; // "Vorlap"

// Room for any value the file hands back, and its NUL.
const int kIniValueSize = 2048;

// Text as WritePrivateProfileStringA must receive it for a later read to give
// back exactly text: the read strips one pair of matching quotes around a
// value, so such a value gets one more pair. stored has room for size bytes;
// returns false when the wrapped text does not fit.
bool QuoteIniValue(const char* text, char* stored, size_t size);
