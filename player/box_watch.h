// Every message box the plug-in shows: its arguments are logged at the call
// (through the plug-in's own import of MessageBoxA), and the box is closed as
// soon as it is on screen, so a run never waits for a user.
#pragma once

#include <windows.h>

// Redirects the module's import of USER32!MessageBoxA; false when it has none.
bool WatchMessageBoxes(HMODULE plugin, HWND playerWindow);
