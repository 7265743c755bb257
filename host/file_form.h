// A file's name as the settings keep it, and what two names and a name alone
// say, as plain functions of text. The settings file goes through the ANSI
// profile functions, which on a double-byte code page mangle any byte that is
// not ASCII, so the kept form is ASCII throughout.
#pragma once

#include <stddef.h>

// Room for a name in UTF-16 units and its NUL, as long as a kept form can
// hold.
const int kFileNameUnits = 2048;

// The kept form of name (UTF-16, NUL-terminated) into form (room for size
// bytes). A name of printable ASCII without '?' that does not begin with '*'
// or a blank nor end with a blank is kept as it is: so an earlier version
// kept it, in every code page. Any other name is '*' followed by its UTF-8
// (a lone surrogate as its own three bytes), each byte outside printable
// ASCII, each '%' and a closing blank written as "%XX". No file name or URL
// begins with '*', so an earlier version's value is never read as this form.
// False, with form empty, when it does not fit.
bool FileFormOf(const wchar_t* name, char* form, size_t size);

// The name a kept form stands for, into name (room for units UTF-16 units).
// *whole tells whether it is the name itself: always for the '*' form; for
// a value in the code page (as an earlier version kept the player's ANSI
// answer) only when it holds no '?', which stands there for a letter the
// code page lacks and is never part of a file's name. False, name empty and
// not whole, for an empty form, a '*' form that is not well made, or a name
// longer than fits.
bool NameOfFileForm(const char* form, wchar_t* name, size_t units, bool* whole);

// Whether two names are the same file as Windows compares file names:
// ordinal, without regard to case.
bool SameFileName(const wchar_t* a, const wchar_t* b);

// Whether a name is a URL, a scheme (a letter, then letters, digits, '+',
// '-' or '.', two characters at least so a drive letter is not one)
// followed by "://": a stream, which has no place in time.
bool IsStreamName(const wchar_t* name);
