/*
 * Builds a short name for a window message; for WM_COMMAND the notification code in wParam's high
 * word is dropped.
 */
#include "player/host_messages.h"

#include "player/log.h"

std::string CallName(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        return "C" + std::to_string((unsigned)LOWORD(wParam));
    }
    if (message == WM_USER) {
        return "U" + std::to_string((int)lParam);
    }
    return "M" + Hex(message);
}
