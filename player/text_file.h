// Small text helpers the simulated player and the test harness share.
#pragma once

#include <string>

// The file's bytes; the empty text (and *exists false) when it can't be read.
std::string ReadWholeFile(const std::string& path, bool* exists = nullptr);
// The same for a path in UTF-16, which holds any letter the file system does.
std::string ReadWholeFile(const std::wstring& path, bool* exists = nullptr);

// 0 to 15 for a hexadecimal digit of either case, -1 for any other byte.
int HexDigitValue(char c);
