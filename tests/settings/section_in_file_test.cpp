// The read-back of a section from a settings file's own text: only the
// section as written, first of its name, counts as there.
#include <gtest/gtest.h>

#include <string>

#include "settings/section_in_file.h"

namespace {

// Compares a file's raw text with the lines a write was given, in the profile functions' form of
// NUL-ended strings closed by an empty one. Each case is a whole file that holds the section
// intact, damaged or not at all; blank lines, line-end style and header case make no difference,
// while a missing, extra or altered line does. The length 38 is explicit because a plain C string
// would stop at the first NUL.
const std::string kWritten = std::string("Enable Plugin=1\0Mode=0\0Last File=\"\"\0\0", 38);

struct Case {
    const char* what;
    // A std::string, since one case has NULs inside the file and needs its length given.
    std::string file;
    bool holds;
};

TEST(SectionInFile, OnlyTheWrittenLinesCount) {
    const Case cases[] = {
        {"as written", "[Vorlap]\r\nEnable Plugin=1\r\nMode=0\r\nLast File=\"\"\r\n", true},
        {"between others, blank lines",
         "[A]\r\nx=1\r\n\r\n[Vorlap]\r\nEnable Plugin=1\r\n\r\nMode=0\r\nLast "
         "File=\"\"\r\n\r\n[B]\r\ny=2\r\n",
         true},
        {"header without case, blanks", "  [ vorlap ]  \nEnable Plugin=1\nMode=0\nLast File=\"\"",
         true},
        {"cut inside the last line", "[Vorlap]\r\nEnable Plugin=1\r\nMode=0\r\nLast File=\"",
         false},
        {"cut before a line", "[Vorlap]\r\nEnable Plugin=1\r\nMode=0\r\n", false},
        {"cut before the section", "[A]\r\nx=1\r\n", false},
        {"a line more", "[Vorlap]\r\nEnable Plugin=1\r\nMode=0\r\nLast File=\"\"\r\nOld=1\r\n",
         false},
        {"another value", "[Vorlap]\r\nEnable Plugin=1\r\nMode=1\r\nLast File=\"\"\r\n", false},
        {"zeros in place of a line",
         std::string("[Vorlap]\r\nEnable Plugin=1\r\n\0\0\0\0\0\0\r\nLast File=\"\"\r\n", 47),
         false},
        {"only a later section of the name holds it",
         "[Vorlap]\r\nMode=1\r\n[Vorlap]\r\nEnable Plugin=1\r\nMode=0\r\nLast File=\"\"\r\n",
         false},
        {"a longer name", "[Vorlap2]\r\nEnable Plugin=1\r\nMode=0\r\nLast File=\"\"\r\n", false},
        {"empty file", "", false},
    };
    for (const Case& c : cases) {
        // The file goes in with its size, so zeros inside it are seen as content and do not end
        // the text early.
        const bool holds =
            TextHoldsSection(c.file.data(), c.file.size(), "Vorlap", kWritten.c_str());
        EXPECT_EQ(c.holds, holds) << c.what << ": expected " << (c.holds ? "held" : "not held")
                                  << ", got " << (holds ? "held" : "not held");
    }
}

} // namespace
