/*
 * Turns a UTF-16 file name into a line of ASCII text and back, and compares and classifies names.
 * Writing has two paths: a name KeptAsItIs accepts is copied unit by unit, any other is split into
 * code points, encoded as UTF-8 and escaped by PutByte. Reading picks its path from the first
 * character alone, '*' leading to DecodeForm and anything else to the ANSI code page. Both writers
 * count their room down and hold one place back, so the NUL stored at the end has somewhere to go.
 */
#include "host/file_form.h"

#include <windows.h>

namespace {

struct FormWriter {
    char* at;
    size_t room; // bytes left, the closing NUL's included
};

bool Put(FormWriter* out, char c) {
    // Room for one is refused because that place belongs to the NUL, which the caller writes
    // itself at out->at.
    if (out->room < 2) {
        return false;
    }
    *out->at++ = c;
    --out->room;
    return true;
}

bool PutByte(FormWriter* out, unsigned char byte, bool last) {
    static const char kDigits[] = "0123456789ABCDEF";
    // '%' is escaped so that the reader can take each '%' as the start of an escape. A blank is
    // escaped only as the very last byte, where the profile functions would drop it.
    const bool plain = byte >= 0x20 && byte <= 0x7E && byte != '%' && !(last && byte == ' ');
    if (plain) {
        return Put(out, (char)byte);
    }
    // Byte 0xC3 becomes "%C3". When room runs out half way a piece such as "%C" stays behind, and
    // FileFormOf then empties the whole form.
    return Put(out, '%') && Put(out, kDigits[byte >> 4]) && Put(out, kDigits[byte & 0xF]);
}

// Refuses whatever would not read back as the same whole name: a leading '*' would be taken for
// the marker, a '?' for a lost letter, and blanks at the ends would be stripped from the value.
bool KeptAsItIs(const wchar_t* name) {
    if (name[0] == '*' || name[0] == ' ') {
        return false;
    }
    size_t length = 0;
    for (; name[length] != 0; ++length) {
        if (name[length] < 0x20 || name[length] > 0x7E || name[length] == '?') {
            return false;
        }
    }
    // The length is tested first because an empty name has no last unit to look at; it is kept as
    // an empty form.
    return length == 0 || name[length - 1] != ' ';
}

// The code point at name[*i], advancing *i past it: a surrogate pair as one,
// a lone surrogate as itself.
unsigned NextCodePoint(const wchar_t* name, size_t* i) {
    const unsigned unit = (unsigned)name[(*i)++];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // At the end of the name this reads the NUL, which fails the range test, so a high
        // surrogate standing last is returned alone. The pair D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = 0x1F600.
        const unsigned next = (unsigned)name[*i];
        if (next >= 0xDC00 && next <= 0xDFFF) {
            ++*i;
            return 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
        }
    }
    return unit;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The byte of the '*' form at text[*i], advancing past it; -1 for a '%' not
// followed by two hex digits.
int NextFormByte(const char* text, size_t* i) {
    if (text[*i] != '%') {
        return (unsigned char)text[(*i)++];
    }
    const int high = HexValue(text[*i + 1]);
    // The second digit is read only after a valid first one, so a '%' just before the NUL never
    // leads to a read beyond it.
    const int low = high < 0 ? -1 : HexValue(text[*i + 2]);
    if (low < 0) {
        return -1;
    }
    *i += 3;
    return high << 4 | low;
}

struct NameWriter {
    wchar_t* at;
    size_t room; // units left, the closing NUL's included
};

bool PutUnit(NameWriter* out, unsigned unit) {
    if (out->room < 2) {
        return false;
    }
    *out->at++ = (wchar_t)unit;
    --out->room;
    return true;
}

bool PutCodePoint(NameWriter* out, unsigned point) {
    if (point < 0x10000) {
        return PutUnit(out, point);
    }
    point -= 0x10000;
    // Undoes NextCodePoint: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and
    // whose lower ten bits 0x200 give DE00.
    return PutUnit(out, 0xD800 + (point >> 10)) && PutUnit(out, 0xDC00 + (point & 0x3FF));
}

// The '*' form's text after the marker as UTF-8 (lone surrogates allowed, as
// FileFormOf writes them), strictly: no overlong form, nothing above
// U+10FFFF, no byte left over.
bool DecodeForm(const char* text, NameWriter* out) {
    size_t i = 0;
    while (text[i] != '\0') {
        const int lead = NextFormByte(text, &i);
        if (lead < 0) {
            return false;
        }
        // The bytes that follow the lead, and the least code point that
        // needs that many (a smaller one would be an overlong form).
        int follow = 0;
        unsigned lowest = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
            lowest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            lowest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            lowest = 0x10000;
        } else if (lead >= 0x80) {
            // 0x80 to 0xBF can only follow a lead, 0xC0 and 0xC1 could only begin overlong forms,
            // and 0xF5 upwards would pass U+10FFFF.
            return false;
        }
        // The mask shrinks with the number of following bytes and clears the lead's length bits.
        // For C3 A9 it leaves 3, and the loop below makes 3 << 6 | 0x29 = 0xE9.
        unsigned point = (unsigned)lead & (0x7F >> follow);
        for (int n = 0; n < follow; ++n) {
            // NextFormByte would step over the NUL like any other byte, so a sequence cut short
            // has to be caught here.
            const int byte = text[i] == '\0' ? -1 : NextFormByte(text, &i);
            if (byte < 0 || (byte & 0xC0) != 0x80) {
                return false;
            }
            point = point << 6 | ((unsigned)byte & 0x3F);
        }
        // An escaped zero would end the name early, and a lead of F4 can still reach too high: F4
        // 90 80 80 is 0x110000.
        if (point < lowest || point > 0x10FFFF || point == 0 || !PutCodePoint(out, point)) {
            return false;
        }
    }
    *out->at = 0;
    return true;
}

} // namespace

bool FileFormOf(const wchar_t* name, char* form, size_t size) {
    if (size < 1) {
        return false;
    }
    form[0] = '\0';
    FormWriter out = {form, size};
    if (KeptAsItIs(name)) {
        for (size_t i = 0; name[i] != 0; ++i) {
            if (!Put(&out, (char)name[i])) {
                form[0] = '\0';
                return false;
            }
        }
        *out.at = '\0';
        return true;
    }
    // From here a name of the single letter U+00E9 becomes the bytes C3 A9 and is written as
    // "*%C3%A9".
    bool fits = Put(&out, '*');
    for (size_t i = 0; fits && name[i] != 0;) {
        const unsigned point = NextCodePoint(name, &i);
        // Must come after NextCodePoint has moved i, so that it tells whether the code point just
        // taken was the final one.
        const bool last = name[i] == 0;
        unsigned char bytes[4];
        int count = 0;
        if (point < 0x80) {
            bytes[count++] = (unsigned char)point;
        } else if (point < 0x800) {
            bytes[count++] = (unsigned char)(0xC0 | point >> 6);
            bytes[count++] = (unsigned char)(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            bytes[count++] = (unsigned char)(0xE0 | point >> 12);
            bytes[count++] = (unsigned char)(0x80 | (point >> 6 & 0x3F));
            bytes[count++] = (unsigned char)(0x80 | (point & 0x3F));
        } else {
            bytes[count++] = (unsigned char)(0xF0 | point >> 18);
            bytes[count++] = (unsigned char)(0x80 | (point >> 12 & 0x3F));
            bytes[count++] = (unsigned char)(0x80 | (point >> 6 & 0x3F));
            bytes[count++] = (unsigned char)(0x80 | (point & 0x3F));
        }
        for (int n = 0; fits && n < count; ++n) {
            fits = PutByte(&out, bytes[n], last && n == count - 1);
        }
    }
    if (!fits) {
        form[0] = '\0';
        return false;
    }
    *out.at = '\0';
    return true;
}

bool NameOfFileForm(const char* form, wchar_t* name, size_t units, bool* whole) {
    *whole = false;
    if (units < 1) {
        return false;
    }
    name[0] = 0;
    if (form[0] == '\0') {
        return false;
    }
    if (form[0] == '*') {
        NameWriter out = {name, units};
        // A malformed form may fail after some units are already written; emptying name keeps the
        // caller from seeing a partial name.
        if (!DecodeForm(form + 1, &out)) {
            name[0] = 0;
            return false;
        }
        *whole = true;
        return true;
    }
    // The length of -1 has the NUL converted as well, so name comes back terminated; 0 also covers
    // a name too long for units.
    if (MultiByteToWideChar(CP_ACP, 0, form, -1, name, (int)units) == 0) {
        name[0] = 0;
        return false;
    }
    *whole = true;
    for (const wchar_t* at = name; *at != 0; ++at) {
        if (*at == '?') {
            *whole = false;
        }
    }
    return true;
}

bool SameFileName(const wchar_t* a, const wchar_t* b) {
    wchar_t foldedA[kFileNameUnits];
    wchar_t foldedB[kFileNameUnits];
    const int lengthA = lstrlenW(a);
    const int lengthB = lstrlenW(b);
    // Equal lengths let one bound check serve both buffers. A name of kFileNameUnits units or more
    // matches nothing, not even itself, rather than being compared cut off.
    if (lengthA != lengthB || lengthA >= kFileNameUnits) {
        return false;
    }
    lstrcpynW(foldedA, a, kFileNameUnits);
    lstrcpynW(foldedB, b, kFileNameUnits);
    CharUpperBuffW(foldedA, (DWORD)lengthA);
    CharUpperBuffW(foldedB, (DWORD)lengthB);
    // Unit by unit: the locale's comparison (lstrcmpiW) would take names that
    // differ only in an ignorable character as the same.
    for (int i = 0; i < lengthA; ++i) {
        if (foldedA[i] != foldedB[i]) {
            return false;
        }
    }
    return true;
}

static bool SchemeLetter(wchar_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsStreamName(const wchar_t* name) {
    if (!SchemeLetter(name[0])) {
        return false;
    }
    size_t i = 1;
    while (SchemeLetter(name[i]) || (name[i] >= '0' && name[i] <= '9') || name[i] == '+' ||
           name[i] == '-' || name[i] == '.') {
        ++i;
    }
    return i >= 2 && name[i] == ':' && name[i + 1] == '/' && name[i + 2] == '/';
}
