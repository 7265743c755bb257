// Texts the player hands over as addresses in this process, read without
// trusting them: a player that does not know a message may answer anything.
#pragma once

#include <stddef.h>

// Copies the NUL-terminated text at address into out (room for size bytes)
// when every byte of it up to the NUL is readable memory and the NUL comes
// within size bytes; false, without touching an unreadable byte, otherwise.
bool CopyReadableText(const void* address, char* out, size_t size);

// The same for a UTF-16 text: room for units units, the NUL unit's included.
bool CopyReadableWideText(const void* address, wchar_t* out, size_t units);
