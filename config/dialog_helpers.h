// Window helpers of the options dialog.
#pragma once

#include <windows.h>

// Centres window on the screen's full-screen client area (the screen less
// the taskbar and a caption); does nothing for no window.
void CenterOnScreen(HWND window);

// The first child of dialog, in Z order, whose id is id; no window when no
// child has it.
HWND FindDialogChild(HWND dialog, int id);
