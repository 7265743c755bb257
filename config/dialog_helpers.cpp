#include "config/dialog_helpers.h"

void CenterOnScreen(HWND window) {
    if (window == 0) {
        return;
    }
    RECT rect;
    GetWindowRect(window, &rect);
    int x = (GetSystemMetrics(SM_CXFULLSCREEN) - (rect.right - rect.left)) / 2;
    int y = (GetSystemMetrics(SM_CYFULLSCREEN) - (rect.bottom - rect.top)) / 2;
    SetWindowPos(window, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND FindDialogChild(HWND dialog, int id) {
    // One walk over the children: the walk ends at the end of the list or,
    // where the search wraps round after the last child, back at the first.
    HWND first = FindWindowExA(dialog, 0, 0, 0);
    HWND child = first;
    while (child != 0) {
        if (GetWindowLongA(child, GWL_ID) == id) {
            return child;
        }
        child = FindWindowExA(dialog, child, 0, 0);
        if (child == first) {
            return 0;
        }
    }
    return 0;
}
