// The plug-in's own profile (INI) calls, seen through its imports of
// KERNEL32: which file each read and write went to, and how many rewrites
// of a file a tracking cycle costs.
#pragma once

#include <windows.h>

// Redirects the module's profile imports; false when it imports none of them.
bool WatchProfileCalls(HMODULE plugin);
