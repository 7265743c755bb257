/*
 * Blocks one chosen SendMessageA from another thread until the player is ready, so that the
 * message is waiting unanswered when the player reads its queue status. The two threads meet
 * through a pair of events: the sender sets g_wantsToGo and sleeps, the pump wakes on it, and the
 * look at the queue sets g_mayGo. The watch must be set up before it is armed.
 */
#include "player/queue_look.h"

#include "player/host_messages.h"
#include "player/import_redirect.h"
#include "player/log.h"

typedef LRESULT(WINAPI* SendMessageFunction)(HWND, UINT, WPARAM, LPARAM);

static SendMessageFunction g_realSendMessage;
static DWORD g_hostThread;
static std::string g_call;
static int g_count;
static volatile LONG g_seen;
static volatile LONG g_armed;
static HANDLE g_wantsToGo; // the held query is about to be sent
static HANDLE g_mayGo;     // the player is ready for it

static LRESULT WINAPI HeldSendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The counter rises only when the earlier tests hold, and equality stops a single call: with a
    // count of 2, the first match passes and the second is held.
    if (g_armed && GetCurrentThreadId() != g_hostThread &&
        CallName(message, wParam, lParam) == g_call && InterlockedIncrement(&g_seen) == g_count) {
        LogEvent("query-held", "call=" + g_call);
        SetEvent(g_wantsToGo);
        WaitForSingleObject(g_mayGo, INFINITE);
    }
    return g_realSendMessage(window, message, wParam, lParam);
}

bool WatchQueuedQuery(HMODULE plugin, DWORD hostThread, const std::string& call, int count) {
    g_hostThread = hostThread;
    g_call = call;
    g_count = count;
    // Both events are made before the import is redirected, so the hook cannot run ahead of them.
    g_wantsToGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_mayGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_realSendMessage = (SendMessageFunction)RedirectImport(plugin, "USER32.dll", "SendMessageA",
                                                            (void*)HeldSendMessage);
    return g_realSendMessage != nullptr;
}

void ArmQueuedQuery() {
    InterlockedExchange(&g_armed, 1);
}

static bool g_looked;

HANDLE QueuedQueryEvent() {
    return g_looked ? nullptr : g_wantsToGo;
}

void LookAtQueueWhileQueryWaits() {
    // g_wantsToGo is manual-reset and stays set; this flag keeps the pump from waking on it again.
    g_looked = true;
    SetEvent(g_mayGo);
    // GetQueueStatus answers nothing; each call also clears the "new" bits,
    // which is what the real player's look at its queue does.
    DWORD status = 0;
    bool queued = false;
    for (int tries = 0; tries < 10000 && !queued; ++tries) {
        status = GetQueueStatus(QS_SENDMESSAGE);
        queued = (LOWORD(status) & QS_SENDMESSAGE) != 0;
        if (!queued) {
            Sleep(1);
        }
    }
    status = GetQueueStatus(QS_SENDMESSAGE);
    LogEvent("queue-look",
             std::string("queued=") + (queued ? "1" : "0") + " status=" + Hex(status));
}
