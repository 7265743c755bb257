// The settings file's text rules as plain functions: integer syntax, the
// settings file's location, the song name cut and the blank trimming.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/song_name.h"
#include "settings/host_directory.h"
#include "settings/int_syntax.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "host/host_player.h"

namespace {

struct ParseCase {
    const char* text;
    bool parses;
    int32_t value; // only when parses
};

const ParseCase kParseCases[] = {
    // Decimal, with the leading blanks, signs and zeros the syntax allows.
    {"0", true, 0},
    {"125", true, 125},
    {"+5", true, 5},
    {"-1", true, -1},
    {"-0", true, 0},
    {" 42", true, 42},
    {"   -7", true, -7},
    {"010", true, 10},
    {"00000000000000000000125", true, 125},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, INT32_MIN},
    // Every hex marker, either case of digits, leading zeros not significant.
    {"0x7D", true, 125},
    {"0X7d", true, 125},
    {"$7D", true, 125},
    {"x7D", true, 125},
    {"X7d", true, 125},
    {" $10", true, 16},
    {"$0", true, 0},
    {"0x0", true, 0},
    {"$FFFFFFFF", true, -1},
    {"$80000000", true, INT32_MIN},
    {"$7FFFFFFF", true, INT32_MAX},
    {"00000000FF", false, 0}, // decimal digits then a letter: not hex
    {"$00000000FF", true, 255},
    {"0x000000000000FFFFFFFF", true, -1},
    // Out of range.
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"4294967296", false, 0},
    {"99999999999999999999", false, 0},
    {"$100000000", false, 0},
    {"$123456789", false, 0},
    // A sign cannot precede a marker; nothing between sign or marker and digits.
    {"-0x10", false, 0},
    {"+$10", false, 0},
    {"-$1", false, 0},
    {"- 5", false, 0},
    {"$ 5", false, 0},
    {"0x 5", false, 0},
    {"--5", false, 0},
    {"+-5", false, 0},
    // Markers and signs with no digits, and nothing at all.
    {"", false, 0},
    {"   ", false, 0},
    {"-", false, 0},
    {"+", false, 0},
    {"$", false, 0},
    {"x", false, 0},
    {"0x", false, 0},
    // Any other byte, trailing blanks included.
    {"42 ", false, 0},
    {"4 2", false, 0},
    {"12abc", false, 0},
    {"$7G", false, 0},
    {"0x7D ", false, 0},
    {"\t42", false, 0},
    {"42\t", false, 0},
    {"1\x07", false, 0},
    {"1.5", false, 0},
    {"1e3", false, 0},
    {"yes", false, 0},
    {"true", false, 0},
    {"\xB2", false, 0}, // superscript two in Latin-1 is not a digit
    {"0b101", false, 0},
    {"00x10", false, 0}, // the zero of "0x" is the marker, not a leading zero
    {"$$10", false, 0},
    {"x0x10", false, 0},
};

TEST(ParseIniInt, FollowsTheIntegerSyntax) {
    for (const ParseCase& c : kParseCases) {
        int32_t value = 0x5A5A5A5A;
        bool parses = ParseIniInt(c.text, &value);
        EXPECT_EQ(c.parses, parses)
            << "text \"" << c.text << "\": expected " << (c.parses ? "a number" : "a failure")
            << ", got " << (parses ? "a number" : "a failure");
        if (c.parses && parses) {
            EXPECT_EQ(c.value, value) << "text \"" << c.text << "\"";
        }
    }
}

TEST(FormatIniInt, WritesSignedDecimalWithoutPadding) {
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-1, "-1"},
        {125, "125"},
        {1000, "1000"},
        {-90, "-90"},
        {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
    };
    for (const auto& c : cases) {
        char text[kIniIntTextSize];
        std::memset(text, 'z', sizeof(text));
        FormatIniInt(c.value, text);
        EXPECT_STREQ(c.text, text) << "value " << c.value;
        int32_t back = 0;
        EXPECT_TRUE(ParseIniInt(text, &back) && back == c.value)
            << "expected \"" << text << "\" to read back as " << c.value << ", got " << back;
    }
}

TEST(HostDirectory, KeepsUpToTheLastBackslash) {
    const struct {
        const char* path;
        const char* directory;
    } cases[] = {
        {"C:\\Program Files\\Winamp\\winamp.exe", "C:\\Program Files\\Winamp\\"},
        {"C:\\winamp.exe", "C:\\"},
        {"C:\\Winamp\\", "C:\\Winamp\\"},
        {"\\\\server\\share\\winamp.exe", "\\\\server\\share\\"},
        {"Z:\\a.b\\c d\\w.exe", "Z:\\a.b\\c d\\"},
        {"", ""},
        {"winamp.exe", ""},           // no backslash: no directory part
        {"C:/Winamp/winamp.exe", ""}, // only the backslash separates
        {"\\", "\\"},
    };
    for (const auto& c : cases) {
        char directory[kHostPathSize];
        std::memset(directory, 'z', sizeof(directory));
        HostDirectory(c.path, directory, sizeof(directory));
        EXPECT_STREQ(c.directory, directory) << "path \"" << c.path << "\"";
    }
}

TEST(IniPathFor, AppendsThePluginsFile) {
    char iniPath[kIniPathSize];
    IniPathFor("C:\\Winamp\\winamp.exe", iniPath, sizeof(iniPath));
    EXPECT_STREQ("C:\\Winamp\\Plugins\\plugin.ini", iniPath);

    IniPathFor("", iniPath, sizeof(iniPath));
    EXPECT_STREQ("Plugins\\plugin.ini", iniPath);

    // The longest module name the player's buffer holds still gets the whole
    // file name.
    std::string longest = "C:\\" + std::string(kHostPathSize - 5, 'a') + "\\";
    ASSERT_EQ(size_t(kHostPathSize - 1), longest.size());
    IniPathFor(longest.c_str(), iniPath, sizeof(iniPath));
    EXPECT_EQ(longest + "Plugins\\plugin.ini", std::string(iniPath));
}

TEST(QuoteIniValue, WrapsOnlyValuesTheReadWouldUnquote) {
    const struct {
        const char* text;
        const char* stored;
    } cases[] = {
        {"'Round Midnight'", "\"'Round Midnight'\""},
        {"\"Heroes\"", "\"\"Heroes\"\""},
        {"\"\"", "\"\"\"\""},
        {"''", "\"''\""},
        {"\"", "\""},
        {"'", "'"},
        {"\"Heroes'", "\"Heroes'"},
        {"Rock 'n' Roll", "Rock 'n' Roll"},
        {"say \"hi\"", "say \"hi\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        char stored[64];
        ASSERT_TRUE(QuoteIniValue(c.text, stored, sizeof(stored))) << "text " << c.text;
        EXPECT_STREQ(c.stored, stored) << "text " << c.text;
    }
    char small[7];
    EXPECT_TRUE(QuoteIniValue("'ab'", small, sizeof(small)));
    EXPECT_STREQ("\"'ab'\"", small);
    EXPECT_FALSE(QuoteIniValue("'abc'", small, sizeof(small)))
        << "expected no room for 8 bytes in 7";
    EXPECT_TRUE(QuoteIniValue("abcdef", small, sizeof(small)));
    EXPECT_FALSE(QuoteIniValue("abcdefg", small, sizeof(small)));
}

struct TextCase {
    std::string in;
    std::string out;
};

TEST(TrimBlanks, StripsBytesUpToBlankFromBothEnds) {
    const TextCase cases[] = {
        {"  Some Song  ", "Some Song"},
        {"\t\tSome Song   ", "Some Song"},
        {"Some Song ", "Some Song"},
        {"a  b\tc", "a  b\tc"},
        {"\r\n\x01\x1F x \x7F", "x \x7F"},
        {" \xE9t\xE9 \xA0", "\xE9t\xE9 \xA0"}, // national bytes are not blanks
        {"\x80", "\x80"},
        {"!", "!"},
        {" \t\r\n\x01 ", ""},
        {"", ""},
    };
    for (const TextCase& c : cases) {
        char out[kSongNameSize];
        TrimBlanks(c.in.c_str(), out, sizeof(out));
        EXPECT_EQ(c.out, std::string(out)) << "text \"" << c.in << "\"";
        std::vector<char> inPlace(c.in.begin(), c.in.end());
        inPlace.push_back('\0');
        TrimBlanks(inPlace.data(), inPlace.data(), inPlace.size());
        EXPECT_EQ(c.out, std::string(inPlace.data())) << "in place, text \"" << c.in << "\"";
    }
}

TEST(CutSongName, CutsTheTitleAtTheMarker) {
    const std::string longName(2047, 'n');
    const TextCase cases[] = {
        {"12. Some Artist - Some Song - Winamp", "12. Some Artist - Some Song "},
        {"A - Winamp - Winamp", "A "},
        {"Winamp 5.9", "Winamp 5.9"},
        {"Song - winamp", "Song - winamp"}, // case-sensitive
        {"Song -Winamp", "Song -Winamp"},
        {"Song - Winamp [Paused]", "Song "},
        {" - Winamp", " "},
        {"- Winamp", "- Winamp"},
        {"Caf\xE9 \xC0 - Winamp", "Caf\xE9 \xC0 "},
        {"\x7F\xFF - Winamp", "\x7F\xFF "},
        {"Song\tName - Winamp", "Song"},
        {"Song\x1F - Winamp", "Song"},
        {"\tSong - Winamp", ""},
        {"\x01", ""},
        {"", ""},
        // At most 2047 bytes are taken, and the marker is looked for in them.
        {longName + "tail", longName},
        {std::string(2038, 'n') + " - Winamp", std::string(2038, 'n') + " "},
        {std::string(2040, 'n') + " - Winamp", std::string(2040, 'n') + " - Wina"},
    };
    for (const TextCase& c : cases) {
        std::vector<char> name(kSongNameSize, 'z');
        CutSongName(c.in.c_str(), name.data(), name.size());
        std::string got(name.data());
        EXPECT_EQ(c.out, got) << "title \"" << c.in.substr(0, 60) << "\" (" << c.in.size()
                              << " bytes): expected " << c.out.size() << " bytes, got "
                              << got.size();
    }
}

std::string Rotated(const std::string& text, size_t by) {
    return text.substr(by) + text.substr(0, by);
}

// The player's taskbar scrolling: the usual title and " *** ", rotated one
// byte at a time. Every rotation reads back as the title itself.
TEST(ScrolledTitle, EveryRotationGivesTheSongName) {
    const TextCase cases[] = {
        {"2. Bravo Long Name For Scrolling - Winamp *** ", "2. Bravo Long Name For Scrolling "},
        {"2. Bravo - Winamp [Paused] *** ", "2. Bravo "},
        {"7. X - Winamp [Stopped] *** ", "7. X "},
        // A name holding the marker is cut at its first, as unscrolled.
        {"3. A - Winamp B - Winamp *** ", "3. A "},
        {"4. *** Stars *** - Winamp *** ", "4. *** Stars *** "},
        {"5. Caf\xE9 \xFF]\x7F - Winamp [Paused] *** ", "5. Caf\xE9 \xFF]\x7F "},
        {" - Winamp *** ", " "},
        // As long as the title can be: the ring closes at the buffer's end.
        {"9. " + std::string(2047 - 3 - 14, 'n') + " - Winamp *** ",
         "9. " + std::string(2047 - 3 - 14, 'n') + " "},
    };
    for (const TextCase& c : cases) {
        for (size_t by = 0; by < c.in.size(); ++by) {
            const std::string title = Rotated(c.in, by);
            std::vector<char> text(title.begin(), title.end());
            text.push_back('\0');
            UnscrollTitle(text.data());
            EXPECT_EQ(c.in, std::string(text.data()))
                << "title \"" << c.in.substr(0, 60) << "\" rotated by " << by;
            std::vector<char> name(kSongNameSize, 'z');
            CutSongName(title.c_str(), name.data(), name.size());
            EXPECT_EQ(c.out, std::string(name.data()))
                << "name of \"" << c.in.substr(0, 60) << "\" rotated by " << by;
        }
    }
}

// Only " - Winamp", a suffix in brackets and " *** " in that order make a
// scrolling title; anything short of it is the title as it stands.
TEST(ScrolledTitle, OtherTitlesStayAsTheyAre) {
    const std::string unscrolled[] = {
        "1. *** Stars *** - Winamp",
        "1. A - Winamp",
        "1. A - Winamp [Paused]",
        "1. A - Winamp ***",
        "1. A - Winamp **** ",
        "1. A - Winamp  *** ",
        "1. A - Winamp*** ",
        "1. A -Winamp *** ",
        "1. A - winamp *** ",
        "1. A - Winamp [Paused *** ",
        "1. A - Winamp [x]*** ",
        "1. A - Winamp x *** ",
        " *** 1. A",
        "Winamp *** ",
        "Winamp",
        "x",
        "",
    };
    for (const std::string& title : unscrolled) {
        std::vector<char> text(title.begin(), title.end());
        text.push_back('\0');
        UnscrollTitle(text.data());
        EXPECT_EQ(title, std::string(text.data()));
    }
}

// The scrolled title goes through the usual cut: control bytes end it
// first, so the separator must lie before them.
TEST(ScrolledTitle, ControlBytesEndTheTitleFirst) {
    const TextCase cases[] = {
        {"4. Song - Winamp *** \x01 - Winamp", "4. Song "},
        {"amp *** 4. Song - Wi\tnamp", "amp *** 4. Song - Wi"},
        {"mp *** 4. Song\t - Wina", "mp *** 4. Song"},
        {"\x01 - Winamp *** ", ""},
    };
    for (const TextCase& c : cases) {
        char name[kSongNameSize];
        CutSongName(c.in.c_str(), name, sizeof(name));
        EXPECT_EQ(c.out, std::string(name)) << "title \"" << c.in << "\"";
    }
}

// The player's title reaches the cut through the window text, with the same
// 2048-byte room.
TEST(CaptureSongName, ReadsTheHostWindowTitle) {
    HWND window = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0,
                                  GetModuleHandleA(0), 0);
    ASSERT_NE(HWND(0), window);
    BindHostWindow(window);
    const TextCase cases[] = {
        {"3. Artist - Title - Winamp", "3. Artist - Title "},
        {"", ""},
        {"\tTitle - Winamp", ""},
        {std::string(3000, 't'), std::string(2047, 't')},
    };
    for (const TextCase& c : cases) {
        ASSERT_TRUE(SetWindowTextA(window, c.in.c_str()));
        char name[kSongNameSize];
        CaptureSongName(name, sizeof(name));
        EXPECT_EQ(c.out, std::string(name)) << "title of " << c.in.size() << " bytes";
    }
    BindHostWindow(0);
    DestroyWindow(window);
}

} // namespace
