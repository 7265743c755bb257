// The lines a save adds after the eleven keys, as plain functions of text:
// the order mark's arithmetic and form, what a store's lines say, and which
// lines a save may write anew without its text counting as changed.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "settings/save_marks.h"

namespace {

// "key=value\0...\0\0" from lines joined by '\n'.
std::string Section(const std::string& lines) {
    // "Mode=0" and "Seek of File=5000" joined by '\n' become two NUL-ended strings in a row, the
    // layout the profile section functions use.
    std::string text = lines;
    for (char& c : text) {
        c = c == '\n' ? '\0' : c;
    }
    // The first NUL ends the last line and the second ends the list; a reader going line by line
    // stops at that empty string.
    return text + std::string(2, '\0');
}

// The next mark is the clock's reading when that is above the newest mark, otherwise the newest
// plus one: newest 500 with the clock at 100 gives 501. Marks therefore keep rising even when the
// clock does not.
TEST(SaveMarks, TheNextMarkFollowsTheClockAndNeverGoesBack) {
    const struct {
        uint64_t newest, now, next;
    } cases[] = {
        {0, 100, 100},   // the first save: the clock
        {99, 100, 100},  // the clock moved on
        {100, 100, 101}, // two saves in one reading
        {500, 100, 501}, // the clock set back
        {UINT64_MAX - 1, 5, UINT64_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextMark(c.newest, c.now), c.next)
            << "newest " << c.newest << ", clock " << c.now;
    }
}

TEST(SaveMarks, MarksReadBackAsWrittenAndNothingElseReads) {
    for (uint64_t value : {(uint64_t)0, (uint64_t)7, (uint64_t)134434144473436223ull, UINT64_MAX}) {
        char text[kMarkTextSize];
        FormatMark(value, text);
        // Starts at 1, a value not among those tested, so a parse that reports success without
        // storing anything fails, for 0 as well.
        uint64_t back = 1;
        ASSERT_TRUE(ParseMark(text, &back)) << text;
        EXPECT_EQ(back, value) << text;
    }
    // The last text is UINT64_MAX plus one: it has as many digits as the largest mark, so only an
    // overflow check can refuse it. Signs, blanks and trailing letters are refused too, not
    // skipped.
    for (const char* bad : {"", "-1", "+1", " 1", "1 ", "12a", "0x10", "18446744073709551616"}) {
        uint64_t value = 0;
        EXPECT_FALSE(ParseMark(bad, &value)) << "expected no mark from \"" << bad << "\"";
    }
}

// A fade or a restore counts as under way because its line is there with a usable value; a store
// without the line reads as 0. A crash count of -1 is treated like a missing line, so restoring
// stays 0 too. Numbers may be in hex, as $10 giving 16.
TEST(SaveMarks, AStoresLinesSayWhatItsSessionHadUnderWay) {
    const struct {
        const char* name;
        std::string lines;
        uint64_t mark;
        int fading;
        uint32_t fadeVolume;
        int restoring;
        int32_t crashes;
        const char* writer;
    } cases[] = {
        {"an older version's", "Seek of File=5000\nMode=0", 0, 0, 0, 0, 0, ""},
        {"all of them",
         "Seek of File=5000\nFade Volume=40000\nRestore Crashes=1\nSave Mark=12\nWriter=8 99", 12,
         1, 40000, 1, 1, "8 99"},
        {"a mark that is no number", "Save Mark=x12", 0, 0, 0, 0, 0, ""},
        {"a count below 0", "Restore Crashes=-1", 0, 0, 0, 0, 0, ""},
        {"keys in any case", "save mark=3\nfade volume=$10", 3, 1, 16, 0, 0, ""},
    };
    for (const auto& c : cases) {
        StoreMarks marks;
        ReadStoreMarks(Section(c.lines).c_str(), &marks);
        EXPECT_EQ(marks.mark, c.mark) << c.name;
        EXPECT_EQ(marks.fading, c.fading) << c.name;
        EXPECT_EQ(marks.fadeVolume, c.fadeVolume) << c.name;
        EXPECT_EQ(marks.restoring, c.restoring) << c.name;
        EXPECT_EQ(marks.restoreCrashes, c.crashes) << c.name;
        EXPECT_STREQ(marks.writer, c.writer) << c.name;
    }
}

// The mark is new at each write, so comparing it would make every save look changed. The session
// lines do count: a missing "Restore Crashes" or an added "Fade Volume" makes the texts differ.
TEST(SaveMarks, OnlyTheMarkAndTheWriterAreWrittenAnewUnchanged) {
    const std::string known = Section("Mode=0\nSeek of File=5000\nRestore Crashes=0");
    const struct {
        const char* name;
        std::string stored;
        bool same;
    } cases[] = {
        {"the same lines", known, true},
        {"a mark and a writer after them",
         Section("Mode=0\nSeek of File=5000\nRestore Crashes=0\nSave Mark=9\nWriter=1 2"), true},
        {"another value", Section("Mode=0\nSeek of File=5001\nRestore Crashes=0\nSave Mark=9"),
         false},
        {"a session line less", Section("Mode=0\nSeek of File=5000\nSave Mark=9"), false},
        {"a fade after them",
         Section("Mode=0\nSeek of File=5000\nRestore Crashes=0\nFade Volume=1\nSave Mark=9"),
         false},
        {"fewer lines", Section("Mode=0"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameSavedLines(known.c_str(), c.stored.c_str()), c.same) << c.name;
    }
}

TEST(SaveMarks, LinesAreAddedWhereTheyFitAndCutBeforeTheFirstAdded) {
    char text[40] = "Mode=0\0\0";
    // "Mode=0" and its NUL take 7 bytes, "Save Mark=12" and its NUL 13 more, and the list's
    // closing NUL lands at index 20.
    ASSERT_TRUE(AppendSectionLine(text, sizeof(text), "Save Mark", "12"));
    EXPECT_EQ(std::string(text, 20), std::string("Mode=0\0Save Mark=12\0\0", 21).substr(0, 20));
    // This line needs 26 bytes with its NUL, from index 20 on, plus the closing NUL: 47 in all,
    // and the buffer has 40.
    EXPECT_FALSE(AppendSectionLine(text, sizeof(text), "Writer", "123456789012345678"))
        << "expected a line that does not fit refused";
    EXPECT_EQ(std::string(text + 20, 1), std::string(1, '\0')) << "expected the text as it was";
    CutAddedLines(text);
    // Index 7 held the 'S' of "Save Mark" until the cut, so a NUL there shows that the list ends
    // after "Mode=0" again.
    EXPECT_EQ(std::string(text, 8), std::string("Mode=0\0\0", 8));
}

} // namespace
