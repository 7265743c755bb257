// version_info FILE: prints the version resource of FILE as "key=value"
// lines: the fixed file and product versions, then the strings of the first
// language the file lists.
#include <stdio.h>
#include <windows.h>

// Loads the whole version resource into one static buffer, and every later query returns a pointer
// into that buffer, not a copy. The exit code is 2 for a wrong argument count, 1 when the resource
// or its language table can't be had, and otherwise 0.
static const wchar_t* const kKeys[] = {L"ProductName",     L"ProductVersion", L"FileVersion",
                                       L"FileDescription", L"CompanyName",    L"LegalCopyright"};

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        return 2;
    }
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
    static char data[65536];
    // A resource over 64 KB is reported like a missing one.
    if (size == 0 || size > sizeof data || !GetFileVersionInfoW(argv[1], 0, size, data)) {
        printf("no version information\n");
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // Each DWORD packs two parts, high word first: 0x00020005 prints as 2.5.
    if (VerQueryValueW(data, L"\\", (void**)&fixed, &length) && fixed) {
        printf("fixed FileVersion=%lu.%lu.%lu.%lu\n", HIWORD(fixed->dwFileVersionMS),
               LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
               LOWORD(fixed->dwFileVersionLS));
        printf("fixed ProductVersion=%lu.%lu.%lu.%lu\n", HIWORD(fixed->dwProductVersionMS),
               LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
               LOWORD(fixed->dwProductVersionLS));
    }
    WORD* translation = nullptr;
    if (!VerQueryValueW(data, L"\\VarFileInfo\\Translation", (void**)&translation, &length) ||
        length < 4) {
        printf("no translation table\n");
        return 1;
    }
    for (const wchar_t* key : kKeys) {
        wchar_t query[64];
        // Language 0x0409 with code page 0x04b0 gives \StringFileInfo\040904b0\ProductName; the
        // longest key makes 40 characters.
        wsprintfW(query, L"\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1], key);
        wchar_t* value = nullptr;
        // A string the file lacks prints no line.
        if (VerQueryValueW(data, query, (void**)&value, &length) && value) {
            char text[512];
            WideCharToMultiByte(CP_UTF8, 0, value, -1, text, sizeof text, nullptr, nullptr);
            printf("%ls=%s\n", key, text);
        }
    }
    return 0;
}
