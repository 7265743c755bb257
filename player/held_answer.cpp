/*
 * Holds back one SendMessageA call of the plug-in, chosen by its CallName and its place in the
 * count, until ReleaseHeldAnswer sets an event. HoldAnswer fills in the choice and creates the
 * event before it redirects the import, because the wrapper reads them.
 */
#include "player/held_answer.h"

#include "player/host_messages.h"
#include "player/import_redirect.h"
#include "player/log.h"

typedef LRESULT(WINAPI* SendMessageFunction)(HWND, UINT, WPARAM, LPARAM);

static SendMessageFunction g_realSendMessage;
static DWORD g_windowThread;
static std::string g_call;
static int g_count;
static volatile LONG g_seen;
static HANDLE g_release;

// The caller stays inside SendMessageA all the while, as it would waiting
// for the window's answer; the window itself never sees the message early.
static LRESULT WINAPI HeldSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The count rises only for a matching call from another thread. With "U125" and a count of 2,
    // the first U125 passes, the second waits and later ones pass.
    if (GetCurrentThreadId() != g_windowThread && CallName(message, wParam, lParam) == g_call &&
        InterlockedIncrement(&g_seen) == g_count) {
        LogEvent("answer-held", "call=" + g_call);
        WaitForSingleObject(g_release, INFINITE);
        LogEvent("answer-released", "call=" + g_call);
    }
    return g_realSendMessage(window, message, wParam, lParam);
}

bool HoldAnswer(HMODULE plugin, DWORD windowThread, const std::string& call, int count) {
    g_windowThread = windowThread;
    g_call = call;
    g_count = count;
    // Manual reset, so a release that comes early stays set.
    g_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_realSendMessage = (SendMessageFunction)RedirectImport(plugin, "USER32.dll", "SendMessageA",
                                                            (void*)HeldSendMessage);
    return g_realSendMessage != nullptr;
}

void ReleaseHeldAnswer() {
    if (g_release) {
        SetEvent(g_release);
    }
}
