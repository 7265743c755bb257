#include "player/held_answer.h"

#include "player/host_messages.h"
#include "player/import_redirect.h"
#include "player/log.h"

typedef LRESULT(WINAPI* SendMessageFunction)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(WINAPI* CloseHandleFunction)(HANDLE);

static SendMessageFunction g_realSendMessage;
static CloseHandleFunction g_realCloseHandle;
static DWORD g_windowThread;
static std::string g_call;
static int g_count;
static volatile LONG g_seen;
static HANDLE g_release;
static volatile DWORD g_heldThread; // the thread the held query came from

// The caller stays inside SendMessageA all the while, as it would waiting
// for the window's answer; the window itself never sees the message early.
static LRESULT WINAPI HeldSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (GetCurrentThreadId() != g_windowThread && CallName(message, wParam, lParam) == g_call &&
        InterlockedIncrement(&g_seen) == g_count) {
        g_heldThread = GetCurrentThreadId();
        LogEvent("answer-held", "call=" + g_call);
        WaitForSingleObject(g_release, INFINITE);
        LogEvent("answer-released", "call=" + g_call);
    }
    return g_realSendMessage(window, message, wParam, lParam);
}

// Long enough for any thread that has its answer to end.
static const DWORD kThreadEndLimit = 10000;

// A handle to the thread that waits for the held answer, closed by another
// thread (a stop that gave up on it): the answer goes now, and the close
// waits until that thread has done whatever it does with it and ended.
static BOOL WINAPI ClosingHandle(HANDLE handle) {
    const DWORD held = g_heldThread;
    if (held != 0 && held != GetCurrentThreadId() && GetThreadId(handle) == held &&
        WaitForSingleObject(g_release, 0) == WAIT_TIMEOUT) {
        LogEvent("release-on-close", "thread=" + std::to_string(held));
        SetEvent(g_release);
        const bool ended = WaitForSingleObject(handle, kThreadEndLimit) == WAIT_OBJECT_0;
        LogEvent("held-thread-end",
                 "thread=" + std::to_string(held) + " ended=" + (ended ? "1" : "0"));
    }
    return g_realCloseHandle(handle);
}

bool HoldAnswer(HMODULE plugin, DWORD windowThread, const std::string& call, int count,
                bool releaseOnClose) {
    g_windowThread = windowThread;
    g_call = call;
    g_count = count;
    g_release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_realSendMessage = (SendMessageFunction)RedirectImport(plugin, "USER32.dll", "SendMessageA",
                                                            (void*)HeldSendMessage);
    if (releaseOnClose) {
        g_realCloseHandle = (CloseHandleFunction)RedirectImport(
            plugin, "KERNEL32.dll", "CloseHandle", (void*)ClosingHandle);
    }
    return g_realSendMessage != nullptr && (!releaseOnClose || g_realCloseHandle != nullptr);
}

void ReleaseHeldAnswer() {
    if (g_release) {
        SetEvent(g_release);
    }
}
