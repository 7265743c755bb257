#include "player/player_window.h"

#include <algorithm>
#include <map>
#include <string>

#include "player/host_messages.h"
#include "player/log.h"
#include "player/playback.h"
#include "player/plugin_loader.h"
#include "player/scheduler.h"
#include "player/session.h"

// The window procedure's own record: the counts of the script's
// quit-on and hang-on calls, and the window thread.
struct WindowRecord {
    std::map<std::string, int> answeredToOthers; // by call, for after-answer
    int quitOnSeen = 0;
    int hangSeen = 0;
    HANDLE hangRelease = nullptr;
    HANDLE thread = nullptr;
};

static WindowRecord g_windowRecord;

static const UINT_PTR kScrollTimer = 1;

static LRESULT HandlePluginMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        return AnswerUserCall(wParam, lParam);
    }
    if (message == WM_COMMAND && PressPlayerButton(wParam)) {
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// hang-on: the window's thread stops answering in the middle of the worker's
// query, until quit has been called on the other thread and FreeLibrary has
// returned; the shutdown starts meanwhile.
static void HangIfDue(const std::string& call, bool fromOther) {
    // The counter comes last in the condition, so it rises only for the named call, sent from
    // another thread after init has returned. With a count of 2 the second such call hangs; later
    // ones pass, as the counter has gone beyond 2.
    const Script& script = g_session.script;
    if (!fromOther || !g_session.initReturned || call != script.hangOnCall ||
        ++g_windowRecord.hangSeen != script.hangOnCount) {
        return;
    }
    LogEvent("hang", "call=" + call);
    // Set before the wait, because this thread does nothing more until the event is set.
    g_session.quitDue = true;
    WaitForSingleObject(g_windowRecord.hangRelease, INFINITE);
    LogEvent("hang-end", "call=" + call);
}

// after-answer: the actions due once this answer to another thread is given,
// run before that thread gets it.
static void RunAnswerActions(const std::string& call, bool fromOther) {
    if (!fromOther) {
        return;
    }
    // Counted for each call name separately, whether or not an action is due, so an action with
    // count 3 runs at the third answer to that call.
    const int seen = ++g_windowRecord.answeredToOthers[call];
    for (const AnswerAction& answer : g_session.script.answerActions) {
        if (answer.call == call && answer.count == seen) {
            RunAction(answer.action);
        }
    }
}

static LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || message >= WM_USER) {
        const std::string call = CallName(message, wParam, lParam);
        bool fromOther = (InSendMessageEx(nullptr) & ISMEX_SEND) != 0;
        HangIfDue(call, fromOther);
        LRESULT result = HandlePluginMessage(window, message, wParam, lParam);
        const std::vector<std::string>& quiet = g_session.script.quietCalls;
        if (std::find(quiet.begin(), quiet.end(), call) != quiet.end()) {
            ++g_session.quietAnswers[call];
        } else {
            LogEvent("msg",
                     "call=" + call + " id=" + Hex(message) + " w=" + std::to_string((int)wParam) +
                         " l=" + std::to_string((int)lParam) + " r=" + std::to_string((int)result) +
                         " from=" + (fromOther ? "other" : "host"));
        }
        RunAnswerActions(call, fromOther);
        ShowPlayerTitle(window);
        const Script& script = g_session.script;
        if (fromOther && call == script.quitOnCall &&
            ++g_windowRecord.quitOnSeen == script.quitOnCount) {
            g_session.quitDue = true;
        }
        return result;
    }
    if (message == WM_TIMER && wParam == kScrollTimer) {
        ++g_playback.scrollSteps;
        ShowPlayerTitle(window);
        return 0;
    }
    if (message == WM_CLOSE) {
        // The shutdown that keeps the window alive while the plug-in quits.
        if (g_session.quitDue && !g_session.quitCalled) {
            CallQuit();
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A Unicode window, as the real player's: its title holds any letter, and
// Windows converts it for an ANSI caller.
static HWND CreatePlayerWindow(HINSTANCE instance) {
    WNDCLASSW windowClass;
    memset(&windowClass, 0, sizeof(windowClass));
    windowClass.lpfnWndProc = PlayerWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"VorlapSimulatedPlayer";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Winamp", WS_OVERLAPPEDWINDOW, 100,
                                  100, 275, 116, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    // A window timer, so the title turns on the window's own thread, between
    // the messages it answers, as the real player's does.
    if (g_session.script.scrollMs > 0) {
        SetTimer(window, kScrollTimer, g_session.script.scrollMs, nullptr);
    }
    return window;
}

// Lives on the stack of MakeMainWindow, which therefore must not return before the new thread has
// signalled ready.
struct WindowThreadStart {
    HINSTANCE instance;
    HANDLE ready;
};

static DWORD WINAPI WindowThreadMain(LPVOID parameter) {
    WindowThreadStart* start = (WindowThreadStart*)parameter;
    // Stored before the event is set, so the waiting thread finds the window handle in place.
    g_session.window = CreatePlayerWindow(start->instance);
    SetEvent(start->ready);
    MSG msg;
    // GetMessageA gives 0 for WM_QUIT and -1 on an error; both end the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Windows lets only the thread that created a window destroy it, so this happens here and not
    // in EndWindowThread.
    DestroyWindow(g_session.window);
    LogEvent("window-destroyed");
    return 0;
}

void MakeMainWindow(HINSTANCE instance) {
    PlayerSession& s = g_session;
    if (!s.script.windowThread) {
        s.window = CreatePlayerWindow(instance);
        s.windowThreadId = GetCurrentThreadId();
        return;
    }
    // Manual reset: once set it stays set, so a release that comes before the hang lets the wait
    // end at once. It exists before the thread starts, so it is there for the first message.
    g_windowRecord.hangRelease = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    WindowThreadStart start{instance, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    g_windowRecord.thread =
        CreateThread(nullptr, 0, WindowThreadMain, &start, 0, &s.windowThreadId);
    WaitForSingleObject(start.ready, INFINITE);
    CloseHandle(start.ready);
}

void ReleaseHang() {
    if (g_windowRecord.hangRelease) {
        SetEvent(g_windowRecord.hangRelease);
    }
}

void EndWindowThread() {
    // Posted to the thread and not to the window, so it ends the message loop without passing
    // through the window procedure.
    PostThreadMessageA(g_session.windowThreadId, WM_QUIT, 0, 0);
    WaitForSingleObject(g_windowRecord.thread, INFINITE);
}

// The button is pressed by a direct call, which writes no "msg" line and leaves the title to be
// updated here.
void SetStateByUser(WPARAM button) {
    PressPlayerButton(button);
    ShowPlayerTitle(g_session.window);
}
