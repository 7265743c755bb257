// The options dialog "CONFIG".
#pragma once

#include <windows.h>

// Runs the dialog modally, owned by the player's main window; returns at once
// while the dialog is already open.
void RunConfigDialog();
bool ConfigDialogOpen();

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Puts the current fade time on the dialog's fade label.
void ShowFadeTime();
