/*
 * Copies a string from an address that may be invalid, asking VirtualQuery about each memory
 * region before reading from it.
 */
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

bool CopyReadableText(const void* address, char* out, size_t size) {
    const char* text = (const char*)address;
    // An empty range, which forces a query before the first byte.
    const char* regionEnd = text;
    for (size_t i = 0; i < size; ++i) {
        // The text may run from one region into the next, which need not be
        // readable: ask again at each region's end.
        if (text + i >= regionEnd) {
            MEMORY_BASIC_INFORMATION region;
            if (VirtualQuery(text + i, &region, sizeof(region)) != sizeof(region) ||
                !Readable(region)) {
                return false;
            }
            regionEnd = (const char*)region.BaseAddress + region.RegionSize;
        }
        out[i] = text[i];
        if (text[i] == '\0') {
            return true;
        }
    }
    return false;
}
