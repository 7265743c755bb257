// The player's texts as a Unicode player holds them: the script gives them in
// UTF-8, the window and the wide answers take UTF-16, and the ANSI answers
// give them in the code page, '?' for each letter it lacks.
#pragma once

#include <string>

std::wstring WideOf(const std::string& utf8);
std::string Utf8Of(const std::wstring& wide);
// As Windows converts a Unicode text for an ANSI caller: WideCharToMultiByte
// to the ANSI code page with '?' as the default character.
std::string AnsiOf(const std::wstring& wide);
