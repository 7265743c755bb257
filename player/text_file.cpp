/*
 * Reads whole files byte for byte and values hexadecimal digits; both ReadWholeFile overloads only
 * open the file, in binary mode so that line ends stay as they are, and leave the rest to
 * ReadOpenedFile.
 */
#include "player/text_file.h"

#include <stdio.h>

// Takes over file and closes it; null means the open failed. An empty file gives the same empty
// text, so only *exists tells the two apart.
static std::string ReadOpenedFile(FILE* file, bool* exists) {
    if (exists) {
        *exists = file != nullptr;
    }
    if (!file) {
        return std::string();
    }
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        text.append(buffer, got);
    }
    fclose(file);
    return text;
}

std::string ReadWholeFile(const std::string& path, bool* exists) {
    return ReadOpenedFile(fopen(path.c_str(), "rb"), exists);
}

std::string ReadWholeFile(const std::wstring& path, bool* exists) {
    return ReadOpenedFile(_wfopen(path.c_str(), L"rb"), exists);
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}
