// Whether a settings file's text holds the plug-in's section as it was
// written, read from the file's own bytes: the profile functions may answer
// from what they cached of their own write, not from what reached the file.
#pragma once

#include <stddef.h>

// Whether text (length bytes of an INI file in the code page, without a
// byte-order mark) has as its first section named section (compared without
// case, blanks around the brackets and the name allowed) exactly the lines
// of sectionText ("key=value\0...\0\0"), in their order, blank lines aside.
bool TextHoldsSection(const char* text, size_t length, const char* section,
                      const char* sectionText);
