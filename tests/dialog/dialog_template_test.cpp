// The dialog template "CONFIG" and the icon group "MAINICON" as the built
// DLL carries them, read back field by field from its resources.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gen_vorlap/resource.h"
#include "harness/player_run.h"
#include "vorlap_version.h"

namespace {

// MAKELANGID puts the sublanguage above the ten bits of the primary language: 0x19 | (1 << 10) =
// 25 + 1024 = 1049. Both the lookup and the language test depend on this one value.
const WORD kRussian = MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT); // 1049

// A sz_Or_Ord field: an ordinal (0xFFFF then a WORD), or a NUL-terminated
// UTF-16 text; a lone 0 is "none".
struct NameOrOrdinal {
    // Says which of the two members below holds the value. With false and an empty text the field
    // was a lone 0, which the tests take as "no menu" or "default class".
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::string text; // ASCII only in this template
};

// A cursor over the template bytes. A read beyond the end gives 0 but still moves the cursor, so a
// truncated resource shows up as wrong values and, in the end, as at lying past end. The bytes
// belong to the caller's vector, which must outlive the reader.
struct Reader {
    // Kept only for alignment, which counts from the start of the template and not from the memory
    // address.
    const BYTE* begin;
    const BYTE* at;
    const BYTE* end;

    bool Fits(size_t bytes) const { return at + bytes <= end; }

    // Copies through memcpy because the data is a plain byte sequence with no promised alignment
    // for a WORD.
    WORD Word() {
        WORD value = 0;
        if (Fits(2)) {
            memcpy(&value, at, 2);
        }
        at += 2;
        return value;
    }
    // The low word comes first: the words 0x0040 and 0x90C8 give 0x90C80040. The two reads must
    // stay separate statements, since their order decides which half is which.
    DWORD Dword() {
        DWORD low = Word();
        DWORD high = Word();
        return low | (high << 16);
    }
    // Coordinates and ids are signed here, so the stored word 0xFFFF comes back as -1, the id of
    // the group box in kControls.
    short Short() { return (short)Word(); }
    // Consumes the terminating NUL too, leaving the cursor on the next field. Characters from 0x80
    // up turn into '?', so they fail a comparison with ASCII text instead of being cut to a byte.
    // Text without a terminator ends at the end of the data, where Word gives 0.
    std::string Text() {
        std::string text;
        for (WORD c = Word(); c != 0 && at <= end; c = Word()) {
            text += c < 0x80 ? (char)c : '?';
        }
        return text;
    }
    // Decides by the first word: 0xFFFF announces an ordinal, 0 is an empty field of one word,
    // anything else is already the first character. The words 0xFFFF, 0x0080 thus give ordinal
    // 128, the button class.
    NameOrOrdinal Field() {
        NameOrOrdinal field;
        WORD first = Word();
        if (first == 0xFFFF) {
            field.isOrdinal = true;
            field.ordinal = Word();
            return field;
        }
        if (first != 0) {
            // Steps back over the word just read, or the text would lose its first letter.
            at -= 2;
            field.text = Text();
        }
        return field;
    }
    // Each item of a dialog template starts on a DWORD boundary. At offset 70 this skips (4 - 2) %
    // 4 = 2 bytes; at offset 72 the outer remainder turns 4 into 0, so nothing is skipped.
    void AlignToDword() {
        size_t offset = at - begin;
        at += (4 - offset % 4) % 4;
    }
};

// The predefined window classes travel as atoms or as their names.
std::string ClassName(const NameOrOrdinal& field) {
    // Window class names are compared without case on Windows, so "Button" and "BUTTON" must count
    // as the same class here.
    if (!field.isOrdinal) {
        std::string upper = field.text;
        for (char& c : upper) {
            c = (char)toupper((unsigned char)c);
        }
        return upper;
    }
    switch (field.ordinal) {
    case 0x80:
        return "BUTTON";
    case 0x82:
        return "STATIC";
    default:
        return "atom " + std::to_string(field.ordinal);
    }
}

// Words a field for failure messages: quotes around a text make an empty one visible and keep it
// apart from an ordinal.
std::string Describe(const NameOrOrdinal& field) {
    return field.isOrdinal ? "ordinal " + std::to_string(field.ordinal) : '"' + field.text + '"';
}

struct ExpectedControl {
    int id;
    const char* className;
    // The full style word. The high half holds window styles such as WS_CHILD, WS_VISIBLE,
    // WS_TABSTOP and WS_GROUP, the low bits the kind of control: 0x50010003 is a visible child
    // with a tab stop and BS_AUTOCHECKBOX.
    DWORD style;
    // Null means the exact words are not compared, only that some text is there; the two about
    // lines use this.
    const char* text;
    short x, y, cx, cy;
};

// In template order, which is also the Z order and the tab order.
const ExpectedControl kControls[] = {
    {IDC_SAVE_WHILE_PLAYING, "BUTTON", 0x50000009, "Save position while playing", 9, 13, 100, 10},
    {IDC_SAVE_ON_EXIT, "BUTTON", 0x50000009, "Save position on exit", 9, 25, 100, 10},
    {IDC_CHECK_SONG_NAME, "BUTTON", 0x50010003, "Check for song name", 9, 44, 83, 10},
    {IDC_FADE_IN, "BUTTON", 0x50010003, "Fade in on startup", 9, 55, 74, 10},
    {IDC_ENABLE_PLUGIN, "BUTTON", 0x50010003, "Enable plugin", 9, 77, 58, 10},
    {IDC_OK, "BUTTON", 0x50010001, "OK", 40, 126, 39, 13},
    {-1, "BUTTON", 0x50000007, "Save method", 3, 3, 113, 37},
    {IDC_ABOUT_LINE, "STATIC", 0x50020001, nullptr, 5, 102, 108, 8},
    {IDC_JUST_START_PLAY, "BUTTON", 0x50010003, "Just Start Play", 9, 66, 74, 10},
    {IDC_ABOUT_LINE2, "STATIC", 0x50020001, nullptr, 9, 112, 101, 8},
    {IDC_FADE_SHORTER, "BUTTON", 0x50010000, "<", 89, 88, 12, 9},
    {IDC_FADE_LONGER, "BUTTON", 0x50010000, ">", 102, 88, 12, 9},
    {IDC_FADE_TIME_LABEL, "STATIC", 0x50020000, "Fade time: 5 sec", 9, 88, 66, 8},
};

// Called by EnumResourceLanguagesA once for each language of a resource. The last parameter
// carries the address of the caller's set; returning TRUE keeps the enumeration going, so a second
// language is not missed.
BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages) {
    ((std::set<WORD>*)languages)->insert(language);
    return TRUE;
}

// Opens the DLL afresh for each test and hands out its resources as copied bytes, so no test holds
// a pointer into the module after TearDown frees it.
class DllResources : public ::testing::Test {
  protected:
    void SetUp() override {
        // As a data file the DLL is only mapped: its DllMain does not run and its imports are not
        // resolved, so the resources can be read without a player around.
        module_ = LoadLibraryExW(WidePath(BinFolder() + "\\gen_vorlap.dll").c_str(), 0,
                                 LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr)
            << "expected the built gen_vorlap.dll to load, got error " << GetLastError();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when an assertion in SetUp has failed, so the handle can
        // still be null here.
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }

    // The resource's bytes in language 1049; empty when there is none.
    std::vector<BYTE> Resource(LPCSTR type, LPCSTR name) {
        HRSRC found = FindResourceExA(module_, type, name, kRussian);
        if (found == nullptr) {
            return {};
        }
        const BYTE* data = (const BYTE*)LockResource(LoadResource(module_, found));
        // LockResource points into the mapped module, so the bytes are copied while it is still
        // loaded.
        return std::vector<BYTE>(data, data + SizeofResource(module_, found));
    }

    // Gives an empty set when the resource does not exist, which then also fails the comparison
    // with the expected language.
    std::set<WORD> Languages(LPCSTR type, LPCSTR name) {
        std::set<WORD> languages;
        EnumResourceLanguagesA(module_, type, name, CollectLanguage, (LONG_PTR)&languages);
        return languages;
    }

    HMODULE module_ = nullptr;
};

TEST_F(DllResources, BothResourcesCarryOnlyLanguage1049) {
    const std::set<WORD> onlyRussian = {kRussian};
    EXPECT_EQ(Languages(RT_DIALOG, "CONFIG"), onlyRussian);
    EXPECT_EQ(Languages(RT_GROUP_ICON, "MAINICON"), onlyRussian);
}

// Walks the template strictly in file order: header, menu, class, title, font, then the items.
// Every read moves the cursor, so a check left out must still read its field or all later ones
// shift.
TEST_F(DllResources, DialogTemplateMatchesTheLayout) {
    std::vector<BYTE> bytes = Resource(RT_DIALOG, "CONFIG");
    ASSERT_FALSE(bytes.empty()) << "expected dialog \"CONFIG\" in language 1049";
    Reader in{bytes.data(), bytes.data(), bytes.data() + bytes.size()};

    const DWORD style = in.Dword();
    // An extended template starts with the words 1 and 0xFFFF, which Dword reads as 0xFFFF0001.
    // Its layout differs from here on, so the test stops instead of misreading the rest.
    ASSERT_NE(style & 0xFFFF0000, 0xFFFF0000u)
        << "expected the plain template, got the extended one";
    // WS_POPUP, WS_VISIBLE, WS_CAPTION, WS_SYSMENU and DS_SETFONT (0x40). The last one is the
    // reason a font size and a face name follow the title below.
    EXPECT_EQ(style, 0x90C80040u);
    EXPECT_EQ(in.Dword(), 0u) << "extended style";
    const WORD count = in.Word();
    EXPECT_EQ(in.Short(), 138) << "x";
    EXPECT_EQ(in.Short(), 56) << "y";
    EXPECT_EQ(in.Short(), 119) << "width";
    EXPECT_EQ(in.Short(), 143) << "height";
    NameOrOrdinal menu = in.Field();
    EXPECT_TRUE(!menu.isOrdinal && menu.text.empty()) << "expected no menu, got " << Describe(menu);
    NameOrOrdinal dialogClass = in.Field();
    EXPECT_TRUE(!dialogClass.isOrdinal && dialogClass.text.empty())
        << "expected the default dialog class, got " << Describe(dialogClass);
    EXPECT_EQ(in.Text(), VORLAP_TEMPLATE_TITLE);
    EXPECT_EQ(in.Word(), 8) << "font size";
    EXPECT_EQ(in.Text(), "MS Sans Serif");

    // Fatal, because the loop reads one item for each entry of kControls and would run into
    // foreign bytes with a smaller count in the template.
    ASSERT_EQ(count, std::size(kControls));
    for (const ExpectedControl& want : kControls) {
        SCOPED_TRACE("control " + std::to_string(want.id));
        in.AlignToDword();
        // 18 bytes is the fixed part of an item: two DWORDs and five 16-bit values, 8 + 10. Class,
        // text and creation data follow with variable length.
        ASSERT_TRUE(in.Fits(18)) << "expected the item inside the resource";
        EXPECT_EQ(in.Dword(), want.style) << "style";
        EXPECT_EQ(in.Dword(), 0u) << "extended style";
        EXPECT_EQ(in.Short(), want.x) << "x";
        EXPECT_EQ(in.Short(), want.y) << "y";
        EXPECT_EQ(in.Short(), want.cx) << "width";
        EXPECT_EQ(in.Short(), want.cy) << "height";
        EXPECT_EQ(in.Short(), want.id) << "id";
        EXPECT_EQ(ClassName(in.Field()), want.className);
        NameOrOrdinal text = in.Field();
        EXPECT_FALSE(text.isOrdinal) << "expected a text, got " << Describe(text);
        if (want.text != nullptr) {
            EXPECT_EQ(text.text, want.text);
        } else {
            EXPECT_FALSE(text.text.empty()) << "expected an about line";
        }
        const WORD extra = in.Word();
        EXPECT_EQ(extra, 0) << "creation data bytes";
        in.at += extra;
    }
    EXPECT_LE(in.at, in.end) << "expected the items to end inside the resource";
}

#pragma pack(push, 2)
// Packed to 2 bytes because the entries lie 14 bytes apart in the resource; default alignment
// would pad the struct to 16, and the second entry would be read from the wrong place.
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitsPerPixel;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST_F(DllResources, IconGroupHoldsA16AndA32ImageOf256Colours) {
    std::vector<BYTE> bytes = Resource(RT_GROUP_ICON, "MAINICON");
    ASSERT_GE(bytes.size(), 6u) << "expected icon group \"MAINICON\" in language 1049";
    WORD header[3];
    memcpy(header, bytes.data(), sizeof(header));
    EXPECT_EQ(header[1], 1) << "resource type (1 is icon)";
    // The third header word is the number of images. Two images need 6 + 2 * 14 = 34 bytes; the
    // exact match also keeps the copies in the loop inside the data.
    ASSERT_EQ(bytes.size(), 6 + header[2] * sizeof(GroupIconEntry));

    // A multiset, so that two images of the same size would not pass as one.
    std::multiset<int> sizes;
    for (WORD i = 0; i < header[2]; ++i) {
        GroupIconEntry entry;
        memcpy(&entry, bytes.data() + 6 + i * sizeof(entry), sizeof(entry));
        SCOPED_TRACE("image " + std::to_string(entry.width));
        sizes.insert(entry.width);
        EXPECT_EQ(entry.height, entry.width);
        EXPECT_EQ(entry.bitsPerPixel, 8);
        // The image itself says what it is; the directory's fields are hints.
        std::vector<BYTE> image = Resource(RT_ICON, MAKEINTRESOURCEA(entry.id));
        ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER)) << "expected icon image " << entry.id;
        BITMAPINFOHEADER info;
        memcpy(&info, image.data(), sizeof(info));
        EXPECT_EQ(info.biWidth, entry.width);
        // The bitmap height of an icon covers the colour rows and the mask rows below each other:
        // 64 for a 32 pixel image.
        EXPECT_EQ(info.biHeight, 2 * entry.width) << "colour rows and mask";
        EXPECT_EQ(info.biBitCount, 8);
    }
    EXPECT_EQ(sizes, (std::multiset<int>{16, 32}));
}

} // namespace
