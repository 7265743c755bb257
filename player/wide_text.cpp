/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page, each time asking Windows for the
 * size first and then filling a string of that size.
 */
#include "player/wide_text.h"

#include <windows.h>

std::wstring WideOf(const std::string& utf8) {
    // The length is passed, so no terminator is counted; empty text gives size 0 and skips the
    // second call.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), (int)utf8.size(), nullptr, 0);
    std::wstring wide(size > 0 ? size : 0, L'\0');
    if (size > 0) {
        MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), (int)utf8.size(), &wide[0], size);
    }
    return wide;
}

static std::string Narrow(UINT codePage, const std::wstring& wide, const char* fallback) {
    const int size = WideCharToMultiByte(codePage, 0, wide.c_str(), (int)wide.size(), nullptr, 0,
                                         fallback, nullptr);
    std::string text(size > 0 ? size : 0, '\0');
    if (size > 0) {
        WideCharToMultiByte(codePage, 0, wide.c_str(), (int)wide.size(), &text[0], size, fallback,
                            nullptr);
    }
    return text;
}

std::string Utf8Of(const std::wstring& wide) {
    // For CP_UTF8 the default character must be null, or the call fails.
    return Narrow(CP_UTF8, wide, nullptr);
}

std::string AnsiOf(const std::wstring& wide) {
    return Narrow(CP_ACP, wide, "?");
}
