/*
 * Asks Windows for a window's text and class name; each buffer starts out as an empty string,
 * which is what a failed query returns.
 */
#include "player/window_info.h"

std::string WindowText(HWND window) {
    char text[4096];
    text[0] = '\0';
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

std::string WindowClass(HWND window) {
    char name[64];
    name[0] = '\0';
    GetClassNameA(window, name, sizeof(name));
    return name;
}

bool IsDialogWindow(HWND window) {
    return WindowClass(window) == "#32770";
}
