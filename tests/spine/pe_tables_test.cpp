// The DLL's export and import tables, read from the shipped file: the player
// finds the plug-in by one exported name, and the plug-in must load on a
// machine that has only the system's own DLLs.
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

#include "harness/player_run.h"
#include "player/text_file.h"

namespace {

// Checks the DLL as a file on disk, parsing its PE headers from bytes in memory. LoadShippedDll
// fills a PeImage, whose nt points into its own bytes and stays null if the headers don't fit, so
// each test asserts nt before anything else. The tables hold RVAs, addresses relative to the
// loaded image, which FileOffset turns into file positions; At and TextAt build on it to read a
// structure or a string within the file's bounds. Pointers from At are valid only while the
// image's bytes live unchanged.
struct PeImage {
    std::string bytes;
    const IMAGE_NT_HEADERS32* nt = nullptr;
};

PeImage LoadShippedDll() {
    PeImage image;
    image.bytes = ReadWholeFile(WidePath(BinFolder() + "\\gen_vorlap.dll"));
    if (image.bytes.size() < sizeof(IMAGE_DOS_HEADER)) {
        return image;
    }
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)image.bytes.data();
    // The whole header must lie inside the file before nt is set: with e_lfanew at 128 and 248
    // bytes of headers, the file needs at least 376 bytes.
    if (dos->e_magic != IMAGE_DOS_SIGNATURE ||
        (size_t)dos->e_lfanew + sizeof(IMAGE_NT_HEADERS32) > image.bytes.size()) {
        return image;
    }
    image.nt = (const IMAGE_NT_HEADERS32*)(image.bytes.data() + dos->e_lfanew);
    return image;
}

// The file offset of an RVA, through the section that holds it; 0 if none does.
size_t FileOffset(const PeImage& image, DWORD rva) {
    const IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(image.nt);
    for (WORD i = 0; i < image.nt->FileHeader.NumberOfSections; ++i) {
        const IMAGE_SECTION_HEADER& s = sections[i];
        // Either size can be the larger: raw data is padded to the file alignment, while the
        // virtual size can include a zero-filled tail.
        DWORD size = std::max(s.Misc.VirtualSize, s.SizeOfRawData);
        if (rva >= s.VirtualAddress && rva < s.VirtualAddress + size) {
            return rva - s.VirtualAddress + s.PointerToRawData;
        }
    }
    return 0;
}

// Only one T is checked against the end of the file, so a caller that indexes past the first
// element must check the rest itself.
template <typename T> const T* At(const PeImage& image, DWORD rva) {
    size_t offset = FileOffset(image, rva);
    if (offset == 0 || offset + sizeof(T) > image.bytes.size()) {
        return nullptr;
    }
    return (const T*)(image.bytes.data() + offset);
}

// The length is capped at the end of the file, so a string without a terminator can't run past the
// buffer. A bad RVA gives a marker text that shows up in the failed comparison.
std::string TextAt(const PeImage& image, DWORD rva) {
    size_t offset = FileOffset(image, rva);
    if (offset == 0 || offset >= image.bytes.size()) {
        return "<bad rva>";
    }
    return std::string(image.bytes.data() + offset,
                       strnlen(image.bytes.data() + offset, image.bytes.size() - offset));
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return (char)tolower(c); });
    return text;
}

TEST(DllFile, IsA32BitWindowsDll) {
    PeImage image = LoadShippedDll();
    ASSERT_NE(image.nt, nullptr) << "expected a PE file at " << BinFolder() << "\\gen_vorlap.dll";
    EXPECT_EQ(image.nt->Signature, (DWORD)IMAGE_NT_SIGNATURE);
    EXPECT_EQ(image.nt->FileHeader.Machine, IMAGE_FILE_MACHINE_I386)
        << "expected machine 0x14C (i386)";
    // The 32-bit magic confirms the layout that the other tests rely on when they index
    // DataDirectory.
    EXPECT_EQ(image.nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_TRUE(image.nt->FileHeader.Characteristics & IMAGE_FILE_DLL) << "expected the DLL flag";
}

TEST(DllFile, ExportsOnlyTheDescriptorEntryByNameAsOrdinalOne) {
    PeImage image = LoadShippedDll();
    ASSERT_NE(image.nt, nullptr);
    const IMAGE_DATA_DIRECTORY& directory =
        image.nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const IMAGE_EXPORT_DIRECTORY* exports =
        At<IMAGE_EXPORT_DIRECTORY>(image, directory.VirtualAddress);
    ASSERT_NE(exports, nullptr) << "expected an export directory";
    // A function exported by ordinal alone would raise this count but not the count of names, so
    // both are checked.
    EXPECT_EQ(exports->NumberOfFunctions, 1u) << "expected 1 exported function";
    ASSERT_EQ(exports->NumberOfNames, 1u) << "expected 1 exported name";
    const DWORD* names = At<DWORD>(image, exports->AddressOfNames);
    const WORD* ordinals = At<WORD>(image, exports->AddressOfNameOrdinals);
    ASSERT_NE(names, nullptr);
    ASSERT_NE(ordinals, nullptr);
    EXPECT_EQ(TextAt(image, names[0]), "winampGetGeneralPurposePlugin");
    // The table stores indexes relative to Base, so a Base of 1 and an entry of 0 give ordinal 1.
    EXPECT_EQ(exports->Base + ordinals[0], 1u) << "expected ordinal 1";
    EXPECT_EQ(Lower(TextAt(image, exports->Name)), "gen_vorlap.dll");
}

TEST(DllFile, ImportsOnlySystemDlls) {
    PeImage image = LoadShippedDll();
    ASSERT_NE(image.nt, nullptr);
    const std::vector<std::string> allowed = {"kernel32.dll", "user32.dll", "winmm.dll",
                                              "msvcrt.dll"};
    const IMAGE_DATA_DIRECTORY& directory =
        image.nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    ASSERT_NE(directory.VirtualAddress, 0u) << "expected an import directory";
    std::vector<std::string> imported;
    // The table carries no count here: an entry with a zero Name ends it, and leaving the sections
    // or the file makes At return null, which stops the test.
    for (DWORD rva = directory.VirtualAddress;; rva += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        const IMAGE_IMPORT_DESCRIPTOR* import = At<IMAGE_IMPORT_DESCRIPTOR>(image, rva);
        ASSERT_NE(import, nullptr) << "import directory runs off its section";
        if (import->Name == 0) {
            break;
        }
        imported.push_back(Lower(TextAt(image, import->Name)));
    }
    // Without this, an empty list would pass the loop below unchecked.
    EXPECT_FALSE(imported.empty());
    for (const std::string& name : imported) {
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), name), allowed.end())
            << "expected only kernel32, user32, winmm and msvcrt, got an import of " << name;
    }
    // Delay-loaded DLLs would escape the list above.
    EXPECT_EQ(
        image.nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].VirtualAddress,
        0u);
}

} // namespace
