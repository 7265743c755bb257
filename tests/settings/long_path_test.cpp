// The long form of the plug-in's file paths, as plain text, and which paths
// the "A" functions still take.
#include <gtest/gtest.h>

#include <string>

#include "settings/file_path.h"

namespace {

// Checks how a path gets its long form and when the short one still does, using text alone with no
// file touched. Drive and server paths are prefixed, a path already in long form comes back
// unchanged, and anything relative, drive-relative or merely rooted has no form. The other tests
// pin the exact buffer and length limits.
TEST(LongPathForm, PrefixesFullPathsOnly) {
    const struct {
        const wchar_t* path;
        const wchar_t* form; // nullptr: no long form
    } cases[] = {
        {L"C:\\Music\\Plugins\\vorlap.point", L"\\\\?\\C:\\Music\\Plugins\\vorlap.point"},
        {L"z:\\a", L"\\\\?\\z:\\a"},
        {L"\\\\server\\share\\Plugins\\vorlap.point",
         L"\\\\?\\UNC\\server\\share\\Plugins\\vorlap.point"},
        {L"\\\\?\\C:\\already", L"\\\\?\\C:\\already"},
        {L"Plugins\\vorlap.point", nullptr},
        {L"C:relative", nullptr},
        {L"\\rooted", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases) {
        wchar_t out[kLongPathSize];
        const bool made = LongPathForm(c.path, out, kLongPathSize);
        EXPECT_EQ(made, c.form != nullptr) << "for " << std::wstring(c.path).size() << " chars";
        // The buffer is read only after a success, and a null form never reaches the wstring
        // constructor, since EXPECT_EQ lets the loop run on.
        if (made && c.form) {
            EXPECT_EQ(std::wstring(out), std::wstring(c.form));
        }
    }
}

TEST(LongPathForm, FailsWhenTheFormDoesNotFit) {
    // "\\?\C:\ab" and its NUL: ten characters.
    wchar_t out[16];
    EXPECT_TRUE(LongPathForm(L"C:\\ab", out, 10));
    EXPECT_FALSE(LongPathForm(L"C:\\ab", out, 9)) << "expected no room in 9 characters";
}

TEST(FitsShortPath, BelowMaxPathOnly) {
    // MAX_PATH is 260 and counts the NUL, so 259 characters still fit and 260 do not.
    for (size_t length : {3, 200, 259, 260, 300}) {
        const std::string path = "C:\\" + std::string(length - 3, 'x');
        EXPECT_EQ(FitsShortPath(path.c_str()), length < MAX_PATH)
            << "expected " << (length < MAX_PATH) << " for " << length << " characters";
    }
}

} // namespace
