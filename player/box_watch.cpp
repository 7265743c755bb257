/*
 * Swaps a module's MessageBoxA import for a wrapper that lets the real box open, dismisses it and
 * logs the arguments beside what appeared. The wrapper keeps a BoxSighting on its stack, points
 * t_sighting at it and installs a CBT hook for the length of the call. The hook fills in the
 * sighting and posts the button press that ends the modal call.
 */
#include "player/box_watch.h"

#include <string>

#include "player/import_redirect.h"
#include "player/log.h"
#include "player/volume_watch.h"
#include "player/window_info.h"

typedef int(WINAPI* MessageBoxAFunction)(HWND, LPCSTR, LPCSTR, UINT);

static MessageBoxAFunction g_realMessageBoxA;
static HWND g_playerWindow;

// One box at a time per thread: what the hook saw of the box being shown.
struct BoxSighting {
    HWND box;
    bool shown;
    std::string caption;
    std::string text;
};
static thread_local BoxSighting* t_sighting;

// Posts rather than sends, so the hook returns before the box handles the click. The first visible
// button in list order wins: a Yes/No box shows neither OK nor Cancel and gets IDYES.
static void PressFirstButton(HWND box) {
    static const int kButtons[] = {IDOK, IDCANCEL, IDYES, IDNO, IDABORT, IDRETRY, IDIGNORE};
    for (int id : kButtons) {
        HWND button = GetDlgItem(box, id);
        if (button && (GetWindowLongA(button, GWL_STYLE) & WS_VISIBLE)) {
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
            return;
        }
    }
    PostMessageA(box, WM_CLOSE, 0, 0);
}

static LRESULT CALLBACK CloseBoxHook(int code, WPARAM wParam, LPARAM lParam) {
    BoxSighting* sighting = t_sighting;
    HWND window = (HWND)wParam;
    // At creation the box has no controls yet, so only its handle is kept here and the texts wait
    // for activation.
    if (sighting && code == HCBT_CREATEWND && !sighting->box && IsDialogWindow(window)) {
        sighting->box = window;
    }
    if (sighting && code == HCBT_ACTIVATE && window == sighting->box && !sighting->shown) {
        // Set before the press, so that a second activation does not post another click.
        sighting->shown = true;
        sighting->caption = WindowText(window);
        sighting->text = WindowText(GetDlgItem(window, 0xFFFF));
        PressFirstButton(window);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

static std::string OwnerName(HWND owner) {
    if (owner == nullptr) {
        return "none";
    }
    return owner == g_playerWindow ? "player" : Hex((uintptr_t)owner);
}

static int WINAPI LoggedMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // Time and volume are taken before the box opens, since the log line is written after it has
    // closed.
    unsigned calledAt = Now();
    long volume = ReadSpeakersVolume();
    BoxSighting sighting{nullptr, false, std::string(), std::string()};
    t_sighting = &sighting;
    HHOOK hook = SetWindowsHookExA(WH_CBT, CloseBoxHook, nullptr, GetCurrentThreadId());
    int result = g_realMessageBoxA(owner, text, caption, type);
    UnhookWindowsHookEx(hook);
    t_sighting = nullptr;
    LogEvent(
        "box",
        "called=" + std::to_string(calledAt) + " caption=" + Quote(caption ? caption : "") +
            " text=" + Quote(text ? text : "") + " owner=" + OwnerName(owner) +
            " type=" + Hex(type) + " volume=" + std::to_string(volume) +
            " shown=" + (sighting.shown ? "1" : "0") + " shown-caption=" + Quote(sighting.caption) +
            " shown-text=" + Quote(sighting.text) + " result=" + std::to_string(result) +
            " thread=" +
            (GetCurrentThreadId() == GetWindowThreadProcessId(g_playerWindow, nullptr) ? "host"
                                                                                       : "other"));
    return result;
}

bool WatchMessageBoxes(HMODULE plugin, HWND playerWindow) {
    g_playerWindow = playerWindow;
    g_realMessageBoxA = (MessageBoxAFunction)RedirectImport(plugin, "USER32.dll", "MessageBoxA",
                                                            (void*)LoggedMessageBoxA);
    return g_realMessageBoxA != nullptr;
}
