/*
 * Finds a function's slot in the import table of a loaded 32-bit module and puts another address
 * in it. FindImportSlot walks the import descriptors and their names, and RedirectImport swaps the
 * address in the slot it finds. Only calls made through that slot are affected.
 */
#include "player/import_redirect.h"

#include <string.h>

static IMAGE_THUNK_DATA32* FindImportSlot(HMODULE module, const char* dll, const char* name) {
    BYTE* base = (BYTE*)module;
    IMAGE_DOS_HEADER* dos = (IMAGE_DOS_HEADER*)base;
    IMAGE_NT_HEADERS32* nt = (IMAGE_NT_HEADERS32*)(base + dos->e_lfanew);
    IMAGE_DATA_DIRECTORY directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0) {
        return nullptr;
    }
    // An entry with a zero Name ends the list. A name not found under one matching descriptor is
    // still looked for in the later ones.
    for (IMAGE_IMPORT_DESCRIPTOR* import =
             (IMAGE_IMPORT_DESCRIPTOR*)(base + directory.VirtualAddress);
         import->Name; ++import) {
        if (lstrcmpiA((const char*)(base + import->Name), dll) != 0) {
            continue;
        }
        // The name table survives binding; without one the slots are all there is.
        DWORD namesRva =
            import->OriginalFirstThunk ? import->OriginalFirstThunk : import->FirstThunk;
        IMAGE_THUNK_DATA32* names = (IMAGE_THUNK_DATA32*)(base + namesRva);
        IMAGE_THUNK_DATA32* slots = (IMAGE_THUNK_DATA32*)(base + import->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal has no name to compare. Skipping it still moves both pointers,
            // which must stay in step.
            if (names->u1.Ordinal & IMAGE_ORDINAL_FLAG32) {
                continue;
            }
            IMAGE_IMPORT_BY_NAME* byName = (IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
            if (strcmp((const char*)byName->Name, name) == 0) {
                return slots;
            }
        }
    }
    return nullptr;
}

void* RedirectImport(HMODULE module, const char* dll, const char* name, void* replacement) {
    IMAGE_THUNK_DATA32* slot = FindImportSlot(module, dll, name);
    if (slot == nullptr) {
        return nullptr;
    }
    DWORD protection = 0;
    // The slot may lie in a read-only page, where the write below would fault. The old protection
    // is put back afterwards.
    VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &protection);
    void* original = (void*)(uintptr_t)slot->u1.Function;
    slot->u1.Function = (DWORD)(uintptr_t)replacement;
    VirtualProtect(slot, sizeof(*slot), protection, &protection);
    return original;
}
