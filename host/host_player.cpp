/*
 * Passes queries and commands to the one window held in g_hostWindow, as WM_USER for numbered
 * calls and WM_COMMAND for button presses. BindHostWindow has to come first, since all the other
 * functions depend on that handle. Answers are simply the results of the messages.
 */
#include "host/host_player.h"

static HWND g_hostWindow;

void BindHostWindow(HWND window) {
    g_hostWindow = window;
}

HWND HostWindow() {
    return g_hostWindow;
}

static int32_t SendUser(WPARAM argument, LPARAM call) {
    return (int32_t)SendMessageA(g_hostWindow, WM_USER, argument, call);
}

static void SendButton(WPARAM button) {
    SendMessageA(g_hostWindow, WM_COMMAND, button, 0);
}

int32_t QueryPlaylistIndex() {
    return SendUser(0, kHostPlaylistIndex);
}

int32_t QueryPosition() {
    return SendUser(0, kHostPosition);
}

int32_t QueryPlayState() {
    return SendUser(0, kHostPlayState);
}

int32_t QueryShuffle() {
    return SendUser(0, kHostShuffle);
}

int32_t QueryPlaylistLength() {
    return SendUser(0, kHostPlaylistLength);
}

const void* QueryEntryFile(int32_t index) {
    // Sent directly and not through SendUser, whose int32_t result would cut an address in a
    // 64-bit process.
    return (const void*)SendMessageA(g_hostWindow, WM_USER, (WPARAM)index, kHostEntryFile);
}

const void* QueryEntryFileWide(int32_t index) {
    return (const void*)SendMessageA(g_hostWindow, WM_USER, (WPARAM)index, kHostEntryFileWide);
}

const void* QuerySettingsFolder() {
    return (const void*)SendMessageA(g_hostWindow, WM_USER, 0, kHostSettingsFolder);
}

void SelectPlaylistEntry(int32_t index) {
    SendUser((WPARAM)index, kHostSelectEntry);
}

void JumpToTime(int32_t milliseconds) {
    SendUser((WPARAM)milliseconds, kHostJumpToTime);
}

void PressPlay() {
    SendButton(kHostButtonPlay);
}

void PressPause() {
    SendButton(kHostButtonPause);
}

void PressStop() {
    SendButton(kHostButtonStop);
}

void GetHostTitle(char* buffer, int size) {
    // Leaves an empty title should GetWindowTextA write nothing; size must be at least 1.
    buffer[0] = '\0';
    GetWindowTextA(g_hostWindow, buffer, size);
}
