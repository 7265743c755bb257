/*
 * Finds the open dialog owned by the player window and carries out one action on it, given as
 * text. RunDialogAction searches the calling thread's windows, so it has to run on the thread that
 * created the dialog. A click is sent and finishes before the function returns, while keys and
 * closing are posted and take effect once the message loop fetches them. OpenPreferences provides
 * another window with the same owner, and InFront tells which window stands on top.
 */
#include "player/dialog_actions.h"

#include <stdlib.h>
#include <string.h>

#include "player/log.h"
#include "player/window_info.h"

struct DialogSearch {
    HWND owner;
    HWND found; // the first one
    int count;  // how many are open
};

static BOOL CALLBACK MatchDialog(HWND window, LPARAM data) {
    DialogSearch* search = (DialogSearch*)data;
    if (IsDialogWindow(window) && GetWindow(window, GW_OWNER) == search->owner &&
        IsWindowVisible(window)) {
        if (!search->found) {
            search->found = window;
        }
        ++search->count;
    }
    // Going on after a match lets the count cover every open dialog, not just the first.
    return TRUE;
}

static HWND g_preferences;

// Whether the first visible window of this process in the Z order, from the
// top, is window: what stands in front for the user.
static bool InFront(HWND window) {
    const DWORD process = GetCurrentProcessId();
    for (HWND top = GetTopWindow(nullptr); top; top = GetWindow(top, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(top, &owner);
        if (owner == process && IsWindowVisible(top)) {
            return top == window;
        }
    }
    return false;
}

void OpenPreferences(HWND playerWindow) {
    // Created once and reused: later calls only show and raise the same window.
    if (g_preferences == nullptr) {
        g_preferences =
            CreateWindowExA(0, "STATIC", "Preferences", WS_POPUP | WS_CAPTION, 40, 40, 300, 200,
                            playerWindow, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ShowWindow(g_preferences, SW_SHOW);
    // The two flags make the zeros for position and size ignored, so this changes only the Z
    // order.
    SetWindowPos(g_preferences, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(g_preferences);
    LogEvent("prefs", "window=" + Hex((uintptr_t)g_preferences) +
                          " in-front=" + (InFront(g_preferences) ? "1" : "0"));
}

static void DumpDialog(HWND dialog) {
    RECT rect;
    GetWindowRect(dialog, &rect);
    LogEvent("dialog-window",
             "caption=" + Quote(WindowText(dialog)) + " left=" + std::to_string(rect.left) +
                 " top=" + std::to_string(rect.top) + " right=" + std::to_string(rect.right) +
                 " bottom=" + std::to_string(rect.bottom) +
                 " full-cx=" + std::to_string(GetSystemMetrics(SM_CXFULLSCREEN)) +
                 " full-cy=" + std::to_string(GetSystemMetrics(SM_CYFULLSCREEN)) +
                 " icon-big=" + (SendMessageA(dialog, WM_GETICON, ICON_BIG, 0) ? "1" : "0") +
                 " style=" + Hex(GetWindowLongA(dialog, GWL_STYLE)) +
                 " foreground=" + (GetForegroundWindow() == dialog ? "1" : "0") +
                 " in-front=" + (InFront(dialog) ? "1" : "0"));
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        std::string kind = WindowClass(child);
        // The dash marks controls that are not buttons and so have no check state; a push button
        // reports 0.
        std::string check = "-";
        if (lstrcmpiA(kind.c_str(), "Button") == 0) {
            check = std::to_string(SendMessageA(child, BM_GETCHECK, 0, 0));
        }
        // The cast reads the id as a signed 16-bit number, so a static control with id 65535 is
        // logged as -1.
        LogEvent("dialog-control", "id=" + std::to_string((short)GetWindowLongA(child, GWL_ID)) +
                                       " class=" + Quote(kind) +
                                       " text=" + Quote(WindowText(child)) + " check=" + check +
                                       " style=" + Hex(GetWindowLongA(child, GWL_STYLE)));
    }
}

static void PressKey(HWND dialog, WPARAM key) {
    // The modal loop's IsDialogMessage turns the key into the dialog's command,
    // as it does for a key the user presses on the focused control.
    HWND focus = GetFocus();
    // With no focus, or with the focus outside the dialog, the key goes to the dialog itself.
    HWND target = focus && (focus == dialog || IsChild(dialog, focus)) ? focus : dialog;
    PostMessageA(target, WM_KEYDOWN, key, 1);
    // Repeat count 1 in the low bits, with bits 30 and 31 set as for the release of a key that was
    // down.
    PostMessageA(target, WM_KEYUP, key, 0xC0000001);
}

void RunDialogAction(HWND playerWindow, const std::string& arg) {
    DialogSearch search{playerWindow, nullptr, 0};
    EnumThreadWindows(GetCurrentThreadId(), MatchDialog, (LPARAM)&search);
    HWND dialog = search.found;
    if (dialog == nullptr) {
        LogEvent("dialog-missing", "action=" + Quote(arg));
        return;
    }
    LogEvent("dialog", "action=" + Quote(arg) + " window=" + Hex((uintptr_t)dialog) +
                           " open=" + std::to_string(search.count));
    if (arg.compare(0, 6, "click ") == 0) {
        // "click 101" gives 101; text that is not a number gives 0.
        int id = atoi(arg.c_str() + 6);
        HWND control = GetDlgItem(dialog, id);
        if (control == nullptr) {
            LogEvent("dialog-missing", "control=" + std::to_string(id));
            return;
        }
        // The handler runs inside this call and may end the dialog, so the handle should not be
        // used afterwards.
        SendMessageA(control, BM_CLICK, 0, 0);
    } else if (arg == "key esc") {
        PressKey(dialog, VK_ESCAPE);
    } else if (arg == "key enter") {
        PressKey(dialog, VK_RETURN);
    } else if (arg == "close") {
        // Takes the same route as the title bar's close button: default handling turns SC_CLOSE
        // into WM_CLOSE.
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (arg == "dump") {
        DumpDialog(dialog);
    } else {
        LogEvent("dialog-unknown", "action=" + Quote(arg));
    }
}
