/*
 * Checks an INI text against an expected section by walking both in step. TextHoldsSection moves
 * one cursor through the text with NextLine, first to the header, then over the section's lines,
 * each compared with the next expected one. A Line only points into the caller's text, which needs
 * no closing NUL; the stop pointer bounds the reads.
 */
#include "settings/section_in_file.h"

#include <string.h>

namespace {

struct Line {
    const char* begin;
    const char* end; // past the last byte, line end excluded
};

// CR LF, a lone CR and a lone LF each end one line: "a\r\n\r\nb" gives "a", an empty line and "b".
// A last line without an ending is given too.
bool NextLine(const char** at, const char* stop, Line* line) {
    if (*at >= stop) {
        return false;
    }
    line->begin = *at;
    const char* end = *at;
    while (end < stop && *end != '\n' && *end != '\r') {
        ++end;
    }
    line->end = end;
    if (end < stop && *end == '\r') {
        ++end;
    }
    if (end < stop && *end == '\n') {
        ++end;
    }
    *at = end;
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A line of blanks only ends up with begin equal to end; the two never cross.
void TrimLine(Line* line) {
    while (line->begin < line->end && IsBlank(*line->begin)) {
        ++line->begin;
    }
    while (line->end > line->begin && IsBlank(line->end[-1])) {
        --line->end;
    }
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

// "[name]" with blanks allowed inside the brackets, the name without case.
bool IsHeaderOf(Line line, const char* section) {
    // The length check keeps a lone "[" from serving as both brackets.
    if (line.end - line.begin < 2 || *line.begin != '[' || line.end[-1] != ']') {
        return false;
    }
    Line name = {line.begin + 1, line.end - 1};
    TrimLine(&name);
    const size_t length = strlen(section);
    if ((size_t)(name.end - name.begin) != length) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (Lower(name.begin[i]) != Lower(section[i])) {
            return false;
        }
    }
    return true;
}

// Unlike the header's name, these bytes must match in case as well. Comparing lengths first keeps
// memcmp inside the line.
bool SameBytes(Line line, const char* text) {
    const size_t length = strlen(text);
    return (size_t)(line.end - line.begin) == length && memcmp(line.begin, text, length) == 0;
}

} // namespace

bool TextHoldsSection(const char* text, size_t length, const char* section,
                      const char* sectionText) {
    const char* at = text;
    const char* stop = text + length;
    Line line;
    bool found = false;
    // found is tested first, so the line after the header is not consumed here.
    while (!found && NextLine(&at, stop, &line)) {
        TrimLine(&line);
        found = IsHeaderOf(line, section);
    }
    if (!found) {
        return false;
    }
    const char* expected = sectionText;
    while (NextLine(&at, stop, &line)) {
        TrimLine(&line);
        if (line.begin == line.end) {
            continue;
        }
        if (*line.begin == '[') {
            break;
        }
        // An extra line in the file fails, and so does a comment line, as neither is skipped.
        if (*expected == '\0' || !SameBytes(line, expected)) {
            return false;
        }
        expected += strlen(expected) + 1;
    }
    // Expected lines left over mean the section was cut short: two lines found out of three give
    // false.
    return *expected == '\0';
}
