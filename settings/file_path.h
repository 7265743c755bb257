// Paths of the plug-in's own files that may be longer than the ANSI file
// functions take. The profile functions and the "A" file functions take a
// path shorter than MAX_PATH; a settings file whose path is just short
// enough has its point file's copy (six letters longer) past it, which only
// the wide functions reach, through the "\\?\" form.
#pragma once

#include <windows.h>

#include <stddef.h>

// Room for the "\\?\UNC\" form of the longest point file path, its NUL
// included.
const int kLongPathSize = 320;

// The "\\?\" form of a full path: "\\?\" before a drive path, "\\?\UNC\"
// in place of the two backslashes of a share's path; a path already in
// that form stays as it is. False for any other path (a relative one) or
// when the form does not fit in size characters.
bool LongPathForm(const wchar_t* fullPath, wchar_t* out, size_t size);

// Whether the path, as the wide functions see it, is shorter than MAX_PATH:
// what the profile functions and the "A" file functions take.
bool FitsShortPath(const char* path);

// CreateFile, MoveFileEx, DeleteFile and GetFileAttributes on a path of any
// length the file system takes: the "A" function while the path fits, else
// the wide one through the "\\?\" form.
HANDLE OpenFileAt(const char* path, DWORD access, DWORD share, DWORD disposition);
bool MoveFileAt(const char* from, const char* to, DWORD flags);
bool DeleteFileAt(const char* path);
bool FileExistsAt(const char* path);
