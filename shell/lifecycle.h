// The three callbacks the player calls, on its user-interface thread.
#pragma once

#include <windows.h>

int InitPlugin();
void ConfigPlugin();
void QuitPlugin();

// The DLL's own module handle, for its resources.
HINSTANCE PluginModule();
