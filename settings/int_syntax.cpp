/*
 * Turns integer text into 32-bit values and back. ParseIniInt skips blanks, picks the base from
 * the prefix and hands the rest to ParseHex or ParseDecimal; both refuse an empty rest or a stray
 * character and set *value only on success.
 */
#include "settings/int_syntax.h"

static int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

static bool ParseHex(const char* p, int32_t* value) {
    if (*p == '\0') {
        return false;
    }
    uint32_t result = 0;
    int significant = 0;
    for (; *p != '\0'; ++p) {
        int digit = HexDigitValue(*p);
        if (digit < 0) {
            return false;
        }
        if (significant > 0 || digit != 0) {
            ++significant;
        }
        // Leading zeros are not counted, so "$0000000001" passes, while a ninth significant digit
        // would push bits out of result.
        if (significant > 8) {
            return false;
        }
        result = (result << 4) | (uint32_t)digit;
    }
    *value = (int32_t)result;
    return true;
}

static bool ParseDecimal(const char* p, bool negative, int32_t* value) {
    if (*p == '\0') {
        return false;
    }
    // Accumulated as a magnitude; the negative range reaches one further.
    const uint32_t limit = negative ? 2147483648u : 2147483647u;
    uint32_t result = 0;
    for (; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        uint32_t digit = (uint32_t)(*p - '0');
        // Tested before multiplying, so result never wraps: at limit 2147483647, 214748364 may
        // take a 7 but not an 8, for which the quotient is 214748363.
        if (result > (limit - digit) / 10) {
            return false;
        }
        result = result * 10 + digit;
    }
    *value = negative ? (int32_t)(0u - result) : (int32_t)result;
    return true;
}

bool ParseIniInt(const char* text, int32_t* value) {
    const char* p = text;
    while (*p == ' ') {
        ++p;
    }
    if (*p == '$' || *p == 'x' || *p == 'X') {
        return ParseHex(p + 1, value);
    }
    // Hex markers are looked for before a sign, so "-0x10" goes to ParseDecimal and fails at the
    // x.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        return ParseHex(p + 2, value);
    }
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    return ParseDecimal(p, negative, value);
}

void FormatIniInt(int32_t value, char* text) {
    // Negated as unsigned, since -2147483648 has no positive int32_t.
    uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    char digits[kIniIntTextSize];
    int count = 0;
    do {
        digits[count++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    char* out = text;
    if (value < 0) {
        *out++ = '-';
    }
    while (count > 0) {
        *out++ = digits[--count];
    }
    *out = '\0';
}
