#include "host/readable_text.h"

#include <windows.h>

static bool Readable(const MEMORY_BASIC_INFORMATION& region) {
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    // A guard page keeps its ordinary access bits beside PAGE_GUARD, so the first mask alone would
    // accept it and the read would raise an exception.
    return region.State == MEM_COMMIT && (region.Protect & readable) != 0 &&
           (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) == 0;
}

// The bytes from an address on, each read only once the region it lies in
// is known to be readable. The text may run from one region into the next,
// which need not be readable: ask again at each region's end.
struct ReadableBytes {
    const char* regionEnd;
};

static bool ReadByte(ReadableBytes* walk, const char* at, char* byte) {
    if (at >= walk->regionEnd) {
        MEMORY_BASIC_INFORMATION region;
        if (VirtualQuery(at, &region, sizeof(region)) != sizeof(region) || !Readable(region)) {
            return false;
        }
        walk->regionEnd = (const char*)region.BaseAddress + region.RegionSize;
    }
    *byte = *at;
    return true;
}

bool CopyReadableText(const void* address, char* out, size_t size) {
    const char* text = (const char*)address;
    ReadableBytes walk = {text};
    for (size_t i = 0; i < size; ++i) {
        if (!ReadByte(&walk, text + i, &out[i])) {
            return false;
        }
        if (out[i] == '\0') {
            return true;
        }
    }
    return false;
}

bool CopyReadableWideText(const void* address, wchar_t* out, size_t units) {
    const char* text = (const char*)address;
    ReadableBytes walk = {text};
    for (size_t i = 0; i < units; ++i) {
        // Byte by byte: the player's pointer need not be aligned, and a unit
        // may straddle the end of a readable region.
        char low = 0;
        char high = 0;
        if (!ReadByte(&walk, text + 2 * i, &low) || !ReadByte(&walk, text + 2 * i + 1, &high)) {
            return false;
        }
        out[i] = (wchar_t)((unsigned char)low | (unsigned char)high << 8);
        if (out[i] == 0) {
            return true;
        }
    }
    return false;
}
