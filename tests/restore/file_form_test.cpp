// What identifies a song by its file, as plain functions: the form the
// settings keep a file's name in and its way back, an earlier version's
// value in the code page (the tests run in 1252), the comparison of two
// names, what a stream is, and the position a poll keeps for one.
#include <gtest/gtest.h>

#include <string.h>
#include <windows.h>

#include <string>

#include "host/file_form.h"
#include "tracking/stream_point.h"

namespace {

std::string Utf8(const std::wstring& wide) {
    char text[8192];
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text, sizeof(text), nullptr, nullptr);
    return length > 0 ? std::string(text) : "<not UTF-16>";
}

// Units as hex, so a lone surrogate shows too.
std::string Units(const std::wstring& wide) {
    std::string out;
    char unit[8];
    for (wchar_t c : wide) {
        snprintf(unit, sizeof(unit), "%s%04X", out.empty() ? "" : " ", (unsigned)c);
        out += unit;
    }
    return out;
}

TEST(FileForm, KeptAndReadBackWhole) {
    const struct {
        const wchar_t* name;
        const char* form;
    } cases[] = {
        {L"C:\\Music\\Gamma.mp3", "C:\\Music\\Gamma.mp3"},
        {L"C:\\100% Hits\\Gamma.mp3", "C:\\100% Hits\\Gamma.mp3"},
        {L"'C:\\Music\\Quoted.mp3'", "'C:\\Music\\Quoted.mp3'"},
        {L"C:\\Music\\\u041f\u0456\u0441\u043d\u044f.mp3",
         "*C:\\Music\\%D0%9F%D1%96%D1%81%D0%BD%D1%8F.mp3"},
        {L"C:\\Music\\\u591c\u306e\u6b4c.mp3", "*C:\\Music\\%E5%A4%9C%E3%81%AE%E6%AD%8C.mp3"},
        {L"C:\\100% Caf\u00e9\\a.mp3", "*C:\\100%25 Caf%C3%A9\\a.mp3"},
        // A URL's '?' is whole from the wide answer; kept as it is it would
        // read as an earlier version's lossy ANSI text.
        {L"http://radio.example/live?type=.mp3", "*http://radio.example/live?type=.mp3"},
        {L"C:\\Music\\\U0001F3B5.mp3", "*C:\\Music\\%F0%9F%8E%B5.mp3"},
        {L"C:\\Music\\a\xD800z.mp3", "*C:\\Music\\a%ED%A0%80z.mp3"},
        {L"C:\\Music\\a\xDC00", "*C:\\Music\\a%ED%B0%80"},
        // Blanks at either end, which the profile read would drop.
        {L"C:\\Music\\a ", "*C:\\Music\\a%20"},
        {L" C:\\Music\\a", "* C:\\Music\\a"},
        {L"*C:\\a", "**C:\\a"},
        {L"C:\\tab\there", "*C:\\tab%09here"},
    };
    for (const auto& c : cases) {
        char form[2048];
        ASSERT_TRUE(FileFormOf(c.name, form, sizeof(form))) << Units(c.name);
        EXPECT_STREQ(form, c.form) << Units(c.name);
        wchar_t back[kFileNameUnits];
        bool whole = false;
        ASSERT_TRUE(NameOfFileForm(form, back, kFileNameUnits, &whole)) << form;
        EXPECT_TRUE(whole) << form;
        EXPECT_EQ(Units(back), Units(c.name)) << form;
    }
}

TEST(FileForm, EarlierValuesBadFormsAndNamesTooLong) {
    const struct {
        const char* form;
        bool read, whole;
        const wchar_t* name;
    } cases[] = {
        // An earlier version's ANSI answers, in the code page.
        {"C:\\Musique\\Caf\xE9.mp3", true, true, L"C:\\Musique\\Caf\u00e9.mp3"},
        {"C:\\Music\\?????.mp3", true, false, L"C:\\Music\\?????.mp3"},
        {"http://radio.example/live?type=.mp3", true, false,
         L"http://radio.example/live?type=.mp3"},
        {"", false, false, L""},
        {"*", true, true, L""},
        {"*%E", false, false, L""},
        {"*%ZZ", false, false, L""},
        {"*%C3", false, false, L""},
        {"*%C3a", false, false, L""},
        {"*%C0%AF", false, false, L""},
        {"*%E0%80%AF", false, false, L""},
        {"*%F4%90%80%80", false, false, L""},
        {"*%F5%80%80%80", false, false, L""},
        {"*%00", false, false, L""},
        {"*%80", false, false, L""},
        // Bytes as they are: only '%' escapes.
        {"*a%c3%a9", true, true, L"a\u00e9"},
    };
    for (const auto& c : cases) {
        wchar_t name[kFileNameUnits];
        bool whole = !c.whole;
        EXPECT_EQ(NameOfFileForm(c.form, name, kFileNameUnits, &whole), c.read) << c.form;
        EXPECT_EQ(whole, c.whole) << c.form;
        EXPECT_EQ(Units(name), Units(c.name)) << c.form;
    }
    // 700 letters of three UTF-8 bytes each, nine bytes kept: too long.
    const std::wstring longName = L"C:\\" + std::wstring(700, L'\u6b4c');
    char form[2048];
    EXPECT_FALSE(FileFormOf(longName.c_str(), form, sizeof(form)));
    EXPECT_STREQ(form, "");
    // The longest that fits: the marker, 227 letters and the NUL.
    const std::wstring fits(227, L'\u6b4c');
    EXPECT_TRUE(FileFormOf(fits.c_str(), form, sizeof(form)));
    EXPECT_EQ(strlen(form), 2044u);
    wchar_t shortRoom[4];
    bool whole = true;
    EXPECT_FALSE(NameOfFileForm("*abcd", shortRoom, 4, &whole));
    EXPECT_FALSE(whole);
    EXPECT_FALSE(NameOfFileForm("abcd", shortRoom, 4, &whole));
}

TEST(FileForm, SameFileAsWindowsComparesNames) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    } cases[] = {
        {L"C:\\Music\\Gamma.mp3", L"C:\\Music\\Gamma.mp3", true},
        {L"C:\\Music\\Gamma.mp3", L"c:\\MUSIC\\gamma.MP3", true},
        {L"C:\\Musique\\Caf\u00e9.mp3", L"C:\\MUSIQUE\\CAF\u00c9.MP3", true},
        {L"C:\\\u041f\u0456\u0441\u043d\u044f.mp3", L"C:\\\u043f\u0406\u0421\u041d\u042f.MP3",
         true},
        // Names that read alike in the code page are not alike.
        {L"C:\\\u041f\u0456\u0441\u043d\u044f.mp3", L"C:\\\u041f\u0435\u0441\u043d\u044f.mp3",
         false},
        {L"C:\\\u591c\u306e\u6b4c.mp3", L"C:\\\u671d\u306e\u6b4c.mp3", false},
        {L"C:\\Music\\Gamma.mp3", L"C:\\Music\\Gamma.mp4", false},
        {L"C:\\Music\\Gamma.mp3", L"C:\\Music\\Gamma.mp3 ", false},
        {L"C:\\Music\\co-op.mp3", L"C:\\Music\\coop.mp3", false},
        {L"C:\\Music\\a\u00adb.mp3", L"C:\\Music\\ab.mp3", false},
        {L"C:\\Music\\Gamma.mp3", L"D:\\Music\\Gamma.mp3", false},
        {L"", L"C:\\Music\\Gamma.mp3", false},
        {L"", L"", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameFileName(c.a, c.b), c.same) << Utf8(c.a) << " and " << Utf8(c.b);
    }
}

TEST(FileForm, StreamsAreUrls) {
    const struct {
        const wchar_t* name;
        bool stream;
    } cases[] = {
        {L"http://radio.example:8000/live", true},
        {L"https://radio.example/live?type=.mp3", true},
        {L"mms://radio.example/live", true},
        {L"a+b.c-d9://x", true},
        {L"HTTP://RADIO", true},
        {L"C:\\Music\\Gamma.mp3", false},
        {L"C://Music/Gamma.mp3", false},
        {L"\\\\server\\share\\a.mp3", false},
        {L"http:/radio.example", false},
        {L"http:", false},
        {L"9http://x", false},
        {L"ht tp://x", false},
        {L"://x", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsStreamName(c.name), c.stream) << Utf8(c.name);
    }
}

TEST(FileForm, AStreamKeepsTheFirstPositionSeenOnItsEntry) {
    PlaybackMark mark{};
    mark.PlaylistPosition = 4;
    mark.SeekOfFile = 2000;
    strcpy(mark.LastFile, "http://radio.example/live");
    const struct {
        const char* name;
        int32_t index;
        const char* file;
        bool stream;
        int32_t expected;
    } cases[] = {
        {"the same stream", 4, "http://radio.example/live", true, 2000},
        {"a file, not a stream", 4, "http://radio.example/live", false, 86000},
        {"another entry", 3, "http://radio.example/live", true, 86000},
        {"another stream there", 4, "http://radio.example/other", true, 86000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PointPosition(mark, c.index, c.file, c.stream, 86000), c.expected) << c.name;
    }
    mark.SeekOfFile = 0;
    EXPECT_EQ(PointPosition(mark, 4, "http://radio.example/live", true, 86000), 86000)
        << "a mark without a position takes the first";
}

} // namespace
