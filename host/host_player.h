// The player's window-message interface. Every call goes to the player's
// main window with SendMessageA and blocks until the player's thread has
// answered it.
#pragma once

#include <windows.h>
#include <stdint.h>

// Queries and commands sent as WM_USER: wParam carries the argument, lParam
// the number of the call.
enum HostUserCall {
    kHostSelectEntry = 121,
    kHostPlayState = 104,
    kHostPosition = 105,
    kHostJumpToTime = 106,
    kHostPlaylistLength = 124,
    kHostPlaylistIndex = 125,
    kHostEntryFile = 211,
    kHostEntryFileWide = 214,
    kHostShuffle = 250,
    kHostSettingsFolder = 335,
};

// The player's buttons, sent as WM_COMMAND.
enum HostButton {
    kHostButtonPlay = 40045,
    kHostButtonPause = 40046,
    kHostButtonStop = 40047,
};

void BindHostWindow(HWND window);
HWND HostWindow();

int32_t QueryPlaylistIndex();
int32_t QueryPosition();
int32_t QueryPlayState();
int32_t QueryShuffle();
// The number of playlist entries; 0 from players that do not know the query.
int32_t QueryPlaylistLength();
// The player's answer: the address of the file of the entry with that index
// as ANSI text in the player's own memory, good until the player's next
// answer, or 0 when it has none or does not know the query. Not yet checked.
const void* QueryEntryFile(int32_t index);
// The same in UTF-16, as a player that keeps its playlist in Unicode names
// every file whole; 0 from older players.
const void* QueryEntryFileWide(int32_t index);
// The player's answer: the address of its settings folder's path in this
// process, or 0 from players that keep no such folder. Not yet checked.
const void* QuerySettingsFolder();

void SelectPlaylistEntry(int32_t index);
void JumpToTime(int32_t milliseconds);
void PressPlay();
void PressPause();
void PressStop();

// Copies the player's title into buffer (at most size - 1 bytes and a NUL).
void GetHostTitle(char* buffer, int size);
