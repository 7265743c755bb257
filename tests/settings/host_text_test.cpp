// Reading the player's answers to the settings-folder and file queries: a
// text in this process that may lie anywhere, readable or not, ended or not.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "host/readable_text.h"
#include "settings/host_directory.h"
#include "settings/settings_folder.h"

namespace {

// Two pages: the first readable, the second with the given protection.
struct TwoPages {
    char* first = nullptr;
    DWORD page = 0;
    explicit TwoPages(DWORD secondProtection) {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        page = system.dwPageSize;
        first = (char*)VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        std::memset(first, 'A', 2 * page);
        DWORD old = 0;
        VirtualProtect(first + page, page, secondProtection, &old);
    }
    ~TwoPages() { VirtualFree(first, 0, MEM_RELEASE); }
    // A text of length letters whose NUL is the first page's last byte.
    char* TextBeforeEdge(size_t length) {
        char* text = first + page - length - 1;
        text[length] = '\0';
        return text;
    }
};

TEST(CopyReadableText, TakesOnlyReadableTextsThatEndInTime) {
    char out[kSettingsFolderSize];
    const char folder[] = "C:\\Users\\Listener\\AppData\\Roaming\\Winamp";
    ASSERT_TRUE(CopyReadableText(folder, out, sizeof(out)));
    EXPECT_STREQ(folder, out);

    // Ends within 260 bytes: 259 letters and the NUL, but not 260 letters.
    std::string longest(kSettingsFolderSize - 1, 'x');
    ASSERT_TRUE(CopyReadableText(longest.c_str(), out, sizeof(out)));
    EXPECT_EQ(longest, std::string(out));
    std::string tooLong(kSettingsFolderSize, 'x');
    EXPECT_FALSE(CopyReadableText(tooLong.c_str(), out, sizeof(out)));

    EXPECT_FALSE(CopyReadableText(nullptr, out, sizeof(out)));
    EXPECT_FALSE(CopyReadableText((const void*)(uintptr_t)0x10, out, sizeof(out)));

    const DWORD unreadable[] = {PAGE_NOACCESS, PAGE_READWRITE | PAGE_GUARD};
    for (DWORD protection : unreadable) {
        TwoPages pages(protection);
        // A text that ends right at the edge is whole; one that runs on into
        // the page that cannot be read is refused without reading it.
        char* ends = pages.TextBeforeEdge(50);
        EXPECT_TRUE(CopyReadableText(ends, out, sizeof(out))) << "protection " << protection;
        EXPECT_EQ(std::string(50, 'A'), std::string(out));
        ends[50] = 'A';
        EXPECT_FALSE(CopyReadableText(ends, out, sizeof(out))) << "protection " << protection;
        EXPECT_FALSE(CopyReadableText(pages.first + pages.page, out, sizeof(out)))
            << "protection " << protection;
    }

    // Freed memory.
    void* freed = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    VirtualFree(freed, 0, MEM_RELEASE);
    EXPECT_FALSE(CopyReadableText(freed, out, sizeof(out)));
}

// The entry's file in UTF-16 (the answer to 214): the same rules, unit by
// unit, at any address, aligned or not.
TEST(CopyReadableWideText, TakesOnlyReadableTextsThatEndInTime) {
    wchar_t out[8];
    EXPECT_TRUE(CopyReadableWideText(L"C:\\\u6b4c", out, 8));
    EXPECT_EQ(std::wstring(out), L"C:\\\u6b4c");
    EXPECT_TRUE(CopyReadableWideText(L"1234567", out, 8));
    EXPECT_FALSE(CopyReadableWideText(L"12345678", out, 8));
    EXPECT_FALSE(CopyReadableWideText(nullptr, out, 8));
    TwoPages pages(PAGE_NOACCESS);
    const char units[] = {'a', 0, 'b', 0, 'c', 0, 0, 0};
    for (size_t odd : {0, 1}) {
        // Three units and a NUL unit that ends at or just before the edge.
        char* text = pages.first + pages.page - 8 - odd;
        std::memcpy(text, units, sizeof(units));
        EXPECT_TRUE(CopyReadableWideText(text, out, 8)) << "offset " << odd;
        EXPECT_EQ(std::wstring(out), L"abc") << "offset " << odd;
        // Running on into the page that cannot be read.
        text[6] = 'd';
        EXPECT_FALSE(CopyReadableWideText(text, out, 8)) << "offset " << odd;
    }
    // A NUL unit whose second byte would lie in that page.
    char* cut = pages.first + pages.page - 7;
    std::memcpy(cut, units, 7);
    EXPECT_FALSE(CopyReadableWideText(cut, out, 8));
    EXPECT_FALSE(CopyReadableWideText(pages.first + pages.page, out, 8));
}

TEST(SettingsIniPathFor, AppendsThePluginsFileWithOneBackslash) {
    const struct {
        const char* folder;
        const char* path; // "" when refused
    } cases[] = {
        {"C:\\Users\\L\\AppData\\Roaming\\Winamp",
         "C:\\Users\\L\\AppData\\Roaming\\Winamp\\Plugins\\plugin.ini"},
        {"C:\\Users\\L\\AppData\\Roaming\\Winamp\\",
         "C:\\Users\\L\\AppData\\Roaming\\Winamp\\Plugins\\plugin.ini"},
        {"D:\\", "D:\\Plugins\\plugin.ini"},
        {"\\\\server\\share", "\\\\server\\share\\Plugins\\plugin.ini"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char path[kIniPathSize];
        std::memset(path, 'z', sizeof(path));
        EXPECT_EQ(c.path[0] != '\0', SettingsIniPathFor(c.folder, path, sizeof(path)))
            << "folder \"" << c.folder << "\"";
        EXPECT_STREQ(c.path, path) << "folder \"" << c.folder << "\"";
    }

    // The longest folder the answer may hold, without its backslash, still fits.
    std::string longest = "C:\\" + std::string(kSettingsFolderSize - 4, 'a');
    char path[kIniPathSize];
    ASSERT_TRUE(SettingsIniPathFor(longest.c_str(), path, sizeof(path)));
    EXPECT_EQ(longest + "\\Plugins\\plugin.ini", std::string(path));
    char small[24];
    EXPECT_FALSE(SettingsIniPathFor("C:\\Winamp", small, sizeof(small)));
    EXPECT_STREQ("", small);
}

} // namespace
