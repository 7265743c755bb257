// Redirects one entry of a loaded module's import table, so the player sees
// (and may answer) the plug-in's own calls of a system function while its
// own calls of that function stay untouched.
#pragma once

#include <windows.h>

// Points the module's import of dll!name at replacement and returns what the
// slot held before (the real function); nullptr, with nothing changed, when
// the module does not import that function by name.
void* RedirectImport(HMODULE module, const char* dll, const char* name, void* replacement);
