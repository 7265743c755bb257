// What the player is doing: its playlist, the current entry, the play state
// and a position that runs with the clock while playing.
#pragma once

#include <windows.h>
#include <string>
#include <vector>

enum PlayStateValue { kStopped = 0, kPlaying = 1, kPaused = 3 };

struct Playback {
    std::vector<std::string> playlist;
    std::vector<std::string> files; // each entry's file, "" for none
    bool fileMessages = true;       // answers 124, 211 and 214; false: 0, as players without them
    bool fileMessagesWide = true;   // answers 214; false: 0, as a player before Unicode names
    int current = 0;
    int state = kStopped;
    int positionAtMark = 0; // the position when markTick was taken
    unsigned markTick = 0;  // Now() when positionAtMark was taken
    int shuffle = 0;
    int loaded = 0; // the entry that Play started last; a paused player resumes only that one
    LRESULT settingsFolder = 0; // the answer to 335: an address in this process, or 0
    // The taskbar scrolling of the real player: the title and " *** ", turned
    // left by scrollSteps bytes (modulo its length).
    bool scrolling = false;
    unsigned scrollSteps = 0;
};

extern Playback g_playback;

int PositionNow();
// Answers a WM_USER call (lParam) with its argument (wParam).
LRESULT AnswerUserCall(WPARAM argument, LPARAM call);
// Prepares the answer to the settings-folder query: mode as the script's
// settings-folder command gives it, path the folder for "in" and "missing".
void SetSettingsFolderAnswer(const std::string& mode, const std::string& path);
// Moves entry from to place to, its file with it, the others closing up;
// the current entry stays the same song, as in the real player. Nothing when
// either lies outside the playlist.
void MovePlaylistEntry(int from, int to);
// The three buttons; false for any other command id.
bool PressPlayerButton(WPARAM id);
// The usual title: "N. entry - Winamp" and the state's suffix, or "Winamp".
std::string PlayerTitle();
// The title as the window shows it: the usual one, or while scrolling the
// usual one and " *** " turned by the steps so far.
std::string ShownTitle();
// Sets the window title from the state and logs it when it changed.
void ShowPlayerTitle(HWND window);
