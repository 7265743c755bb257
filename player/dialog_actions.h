// Acting on the plug-in's open dialog as a user would: the #32770 window
// owned by the player's main window, on the player's thread.
#pragma once

#include <windows.h>
#include <string>

// "click ID", "key esc", "key enter", "close", "dump"; logs what it did.
void RunDialogAction(HWND playerWindow, const std::string& arg);

// Opens the player's preferences: a visible window of its own, owned by the
// main window and activated, so it stands above an open plug-in dialog as
// the real preferences do once the user clicks them. Logs "prefs".
void OpenPreferences(HWND playerWindow);
