// What the player reads off windows it did not make: the plug-in's dialog
// and message boxes.
#pragma once

#include <windows.h>
#include <string>

std::string WindowText(HWND window);
std::string WindowClass(HWND window);

// The class the dialog manager gives dialogs and message boxes.
bool IsDialogWindow(HWND window);
