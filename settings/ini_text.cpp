/*
 * Wraps a value that begins and ends with the same quote character in one more pair of double
 * quotes.
 */
#include "settings/ini_text.h"

#include <string.h>

const char kSettingsSection[] = "Vorlap";

bool QuoteIniValue(const char* text, char* stored, size_t size) {
    size_t length = strlen(text);
    // A lone quote is no pair, hence the length test.
    bool quoted = length >= 2 && (text[0] == '"' || text[0] == '\'') && text[length - 1] == text[0];
    size_t needed = length + (quoted ? 2 : 0) + 1;
    if (needed > size) {
        return false;
    }
    char* out = stored;
    if (quoted) {
        *out++ = '"';
    }
    memcpy(out, text, length);
    out += length;
    if (quoted) {
        *out++ = '"';
    }
    *out = '\0';
    return true;
}
