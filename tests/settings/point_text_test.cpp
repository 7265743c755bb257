// The point file's text as plain functions: what a save writes reads back
// whole, and anything else (cut short, torn, padded, of another form) does
// not read at all.
#include <gtest/gtest.h>

#include <string>

#include "settings/point_text.h"

namespace {

// "key=value\0...\0\0" from lines joined by '\n'.
std::string Section(const std::string& lines) {
    std::string text = lines;
    for (char& c : text) {
        if (c == '\n') {
            c = '\0';
        }
    }
    // The last line has no '\n' of its own, so the first of these two nulls ends it and the second
    // ends the list: "Mode=0" becomes seven bytes and one more null.
    return text + std::string(2, '\0');
}

std::string Formatted(const std::string& section) {
    char out[kPointTextSize];
    size_t length = 0;
    EXPECT_TRUE(FormatPointText(section.c_str(), out, sizeof(out), &length));
    return std::string(out, length);
}

// Passes data and size, so nulls inside or after the text reach the parser as part of the file.
// The section is filled in only when the parse succeeds.
bool Parses(const std::string& file, std::string* section = nullptr) {
    char out[kSectionTextSize];
    const bool parsed = ParsePointText(file.data(), file.size(), out, sizeof(out));
    if (parsed && section) {
        // Steps over each line and its null until an empty line. For "Mode=0" length goes from 0
        // to 7 and stops; with the closing null added, the result equals what Section builds. A
        // section without lines would give one null here but two from Section.
        size_t length = 0;
        while (out[length] != '\0') {
            length += std::string(out + length).size() + 1;
        }
        *section = std::string(out, length) + std::string(1, '\0');
    }
    return parsed;
}

TEST(PointText, WhatIsWrittenReadsBackAndNothingElseDoes) {
    const std::string section = Section("Seek of File=83000\nLast Song Name=\"'A'\"\nMode=0");
    const std::string file = Formatted(section);
    EXPECT_EQ(0u, file.find("[Vorlap]\r\nSeek of File=83000\r\n")) << file;
    std::string back;
    ASSERT_TRUE(Parses(file, &back)) << file;
    EXPECT_EQ(section, back);

    std::string torn = file;
    // 83000 becomes 93000: same length, still a number, so the form of the line gives nothing
    // away.
    torn[file.find("83000")] = '9';
    std::string checkChanged = file;
    // The 6 skips "Check=". Flipping the lowest bit always gives a different character, so the
    // case cannot turn into a no-op.
    checkChanged[file.find("Check=") + 6] ^= 1;
    std::string lowerCheck = file;
    for (size_t i = file.find("Check=") + 6; i < file.size() - 2; ++i) {
        lowerCheck[i] = (char)tolower(lowerCheck[i]);
    }
    // Cutting 4 bytes takes the final CR LF and two check digits; substr(8) drops exactly
    // "[Vorlap]".
    const struct {
        const char* name;
        std::string file;
    } broken[] = {
        {"empty", ""},
        {"zeros", std::string(file.size(), '\0')},
        {"cut in the check line", file.substr(0, file.size() - 4)},
        {"cut before the check line", file.substr(0, file.find("Check="))},
        {"cut after the header", "[Vorlap]\r\n"},
        {"a value changed", torn},
        {"the check changed", checkChanged},
        {"a byte after it", file + "\n"},
        {"zeros after it", file + std::string(16, '\0')},
        {"another header", "[Other]" + file.substr(8)},
        {"LF line ends", "[Vorlap]\nCheck=00000000\n"},
    };
    for (const auto& b : broken) {
        EXPECT_FALSE(Parses(b.file)) << "expected no point from a file " << b.name;
    }
    // A check made up of decimal digits alone has no letters to lower. The text is then the valid
    // file itself, which must parse.
    if (lowerCheck != file) {
        EXPECT_FALSE(Parses(lowerCheck)) << "expected no point from lower-case check digits";
    }
}

TEST(PointText, FormatRefusesWhatWouldNotReadBack) {
    char out[kPointTextSize];
    size_t length = 0;
    EXPECT_FALSE(FormatPointText(Section("Last Song Name=a\rb").c_str(), out, sizeof(out), &length))
        << "a CR inside a value";
    // The header takes 10 bytes and "Mode=0" with its CR LF takes 8, so 20 leaves only 2 for the
    // check line.
    EXPECT_FALSE(FormatPointText(Section("Mode=0").c_str(), out, 20, &length)) << "no room";
    const std::string empty = Formatted(Section(""));
    EXPECT_TRUE(Parses(empty)) << "a section without lines: " << empty;
}

// As the profile functions read a value: blanks around it and one pair of
// matching quotes dropped, the key found without case, the first line wins.
TEST(PointText, ValuesReadAsTheProfileFunctionsReadThem) {
    const std::string section =
        Section("Seek of File=83000\nLast Song Name=\"'A'\"\nPlain= spaced \nQuoted='x\"\n"
                "Empty=\nSeek of File=1\nOne=\"");
    const struct {
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        {"Seek of File", true, "83000"},
        {"seek OF file", true, "83000"},
        {"Last Song Name", true, "'A'"},
        {"Plain", true, "spaced"},
        {"Quoted", true, "'x\""},
        {"Empty", true, ""},
        {"One", true, "\""},
        {"Missing", false, ""},
        {"Seek", false, ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand so that a missing key must empty the buffer, not just return false.
        char value[64] = "scribbled";
        EXPECT_EQ(c.found, SectionTextValue(section.c_str(), c.key, value, sizeof(value))) << c.key;
        EXPECT_STREQ(c.value, value) << c.key;
    }
    // Room for three characters and the null.
    char small[4];
    SectionTextValue(section.c_str(), "Seek of File", small, sizeof(small));
    EXPECT_STREQ("830", small) << "a value cut to its room";
}

TEST(PointText, PathsBesideTheSettingsFile) {
    char path[64], copy[64];
    ASSERT_TRUE(PointPathsFor("C:\\W\\Plugins\\plugin.ini", path, copy, sizeof(path)));
    EXPECT_STREQ("C:\\W\\Plugins\\vorlap.point", path);
    EXPECT_STREQ("C:\\W\\Plugins\\vorlap.point.new", copy);
    // The point path needs 26 bytes with its null and would fit in 28; the ".new" path needs 30.
    // One that does not fit fails the call, and the path filled by the call above must come back
    // empty.
    EXPECT_FALSE(PointPathsFor("C:\\W\\Plugins\\plugin.ini", path, copy, 28)) << "no room";
    EXPECT_STREQ("", path);
    EXPECT_FALSE(PointPathsFor("plugin.ini", path, copy, sizeof(path))) << "no folder";
}

} // namespace
