// The host's message numbers the plug-in uses: WM_USER queries and commands
// (the number in lParam, the argument in wParam) and the WM_COMMAND ids of
// the player's buttons.
#pragma once

#include <windows.h>

#include <string>

const LPARAM kPlayStateQuery = 104;
const LPARAM kPositionQuery = 105;
const LPARAM kJumpToTimeCall = 106;
const LPARAM kSelectEntryCall = 121;
const LPARAM kPlaylistLengthQuery = 124;
const LPARAM kPlaylistIndexQuery = 125;
const LPARAM kEntryFileQuery = 211;
const LPARAM kEntryFileWideQuery = 214;
const LPARAM kShuffleQuery = 250;
const LPARAM kSettingsFolderQuery = 335;

const WPARAM kPlayButton = 40045;
const WPARAM kPauseButton = 40046;
const WPARAM kStopButton = 40047;

// A message as the log names it: WM_COMMAND 40045 is "C40045", WM_USER with
// lParam 125 is "U125", anything else "M0x...".
std::string CallName(UINT message, WPARAM wParam, LPARAM lParam);
