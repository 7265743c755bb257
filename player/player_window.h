// The player's main window: it answers the plug-in's queries and commands,
// logs each one, keeps its title, and on WM_CLOSE runs the shutdown's quit
// while it stays alive.
#pragma once

#include <windows.h>

// Creates the window, on this thread or (window-thread) on one of its own.
void MakeMainWindow(HINSTANCE instance);
// Lets a window thread that hang-on stopped answer again.
void ReleaseHang();
// Ends the window thread and waits for it (window-thread only).
void EndWindowThread();
// The player's own button, pressed by the user: the title follows.
void SetStateByUser(WPARAM button);
