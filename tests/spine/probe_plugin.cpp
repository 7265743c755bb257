// A stand-in plug-in for testing the simulated player itself: its init sends
// the host the messages listed in probe.txt in the player's folder, so a test
// can check every answer the player gives.
//   U <lParam> <wParam>   WM_USER call
//   C <id>                WM_COMMAND
//   S <ms>                sleep
//   thread                the remaining lines run on a thread of the probe's own
// and, for the player's clock, lines that report through a WM_USER call of
// their own (the value in wParam):
//   T                     GetTickCount, as call 900
//   L                     GetTickCount64's low half, as call 905
//   G                     timeGetTime, as call 901
//   B <n>, E <n>          timeBeginPeriod(n), timeEndPeriod(n): the result, as call 902
//   W <kind> <ms>         a timed wait on an event never set, by kind: a WaitForSingleObject,
//                         b ...Ex, c WaitForMultipleObjects, d ...Ex, e Sleep, f SleepEx,
//                         g MsgWaitForMultipleObjects, h ...Ex: the result, as call 904
//   R <n> <ms>            n WaitForSingleObject waits on that event: the last result, as call 904
//   X <ms>                WaitForSingleObject on an event already set: the result, as call 904
// Quit waits for the probe's thread, so that the player does not unload the
// probe under it.
#include <windows.h>
#include <mmsystem.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "player/plugin_abi.h"

static int ProbeInit();
static void ProbeNothing() {}
static void ProbeQuit();
static HANDLE g_thread;

static GeneralPurposePlugin g_descriptor = {
    0x10, "Player probe", ProbeInit, ProbeNothing, ProbeQuit, 0, 0};

static HANDLE g_neverSet, g_alreadySet;

static char g_lines[64][64];

static void Report(long call, DWORD value) {
    SendMessageA(g_descriptor.hostWindow, WM_USER, (WPARAM)value, call);
}

static DWORD TimedWait(char kind, DWORD ms) {
    switch (kind) {
    case 'a':
        return WaitForSingleObject(g_neverSet, ms);
    case 'b':
        return WaitForSingleObjectEx(g_neverSet, ms, FALSE);
    case 'c':
        return WaitForMultipleObjects(1, &g_neverSet, FALSE, ms);
    case 'd':
        return WaitForMultipleObjectsEx(1, &g_neverSet, FALSE, ms, FALSE);
    case 'e':
        Sleep(ms);
        return 0;
    case 'f':
        return SleepEx(ms, FALSE);
    case 'g':
        return MsgWaitForMultipleObjects(1, &g_neverSet, FALSE, ms, QS_ALLINPUT);
    case 'h':
        return MsgWaitForMultipleObjectsEx(1, &g_neverSet, ms, QS_ALLINPUT, 0);
    }
    return WAIT_FAILED;
}
static int g_lineCount;

static void RunLines(int from, int to) {
    for (int i = from; i < to; ++i) {
        const char* line = g_lines[i];
        if (line[0] == 'U') {
            char* rest = nullptr;
            long call = strtol(line + 1, &rest, 10);
            long argument = strtol(rest, nullptr, 10);
            SendMessageA(g_descriptor.hostWindow, WM_USER, (WPARAM)argument, call);
        } else if (line[0] == 'C') {
            SendMessageA(g_descriptor.hostWindow, WM_COMMAND, strtol(line + 1, nullptr, 10), 0);
        } else if (line[0] == 'S') {
            Sleep(strtol(line + 1, nullptr, 10));
        } else if (line[0] == 'T') {
            Report(900, GetTickCount());
        } else if (line[0] == 'L') {
            Report(905, (DWORD)GetTickCount64());
        } else if (line[0] == 'G') {
            Report(901, timeGetTime());
        } else if (line[0] == 'B' || line[0] == 'E') {
            const UINT period = (UINT)strtol(line + 1, nullptr, 10);
            Report(902, line[0] == 'B' ? timeBeginPeriod(period) : timeEndPeriod(period));
        } else if (line[0] == 'W' && line[1] == ' ') {
            Report(904, TimedWait(line[2], (DWORD)strtol(line + 3, nullptr, 10)));
        } else if (line[0] == 'R') {
            char* rest = nullptr;
            const long count = strtol(line + 1, &rest, 10);
            const DWORD ms = (DWORD)strtol(rest, nullptr, 10);
            DWORD result = WAIT_FAILED;
            for (long n = 0; n < count; ++n) {
                result = WaitForSingleObject(g_neverSet, ms);
            }
            Report(904, result);
        } else if (line[0] == 'X') {
            Report(904, WaitForSingleObject(g_alreadySet, (DWORD)strtol(line + 1, nullptr, 10)));
        }
    }
}

static DWORD WINAPI RunOnThread(void* from) {
    RunLines((int)(INT_PTR)from, g_lineCount);
    return 0;
}

static int ProbeInit() {
    g_neverSet = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_alreadySet = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    FILE* file = fopen("probe.txt", "r");
    if (!file) {
        return 0;
    }
    while (g_lineCount < 64 && fgets(g_lines[g_lineCount], sizeof(g_lines[0]), file)) {
        ++g_lineCount;
    }
    fclose(file);
    for (int i = 0; i < g_lineCount; ++i) {
        if (strncmp(g_lines[i], "thread", 6) == 0) {
            RunLines(0, i);
            // Not waited for: its messages are answered once init has returned.
            g_thread = CreateThread(nullptr, 0, RunOnThread, (void*)(INT_PTR)(i + 1), 0, nullptr);
            return 0;
        }
    }
    RunLines(0, g_lineCount);
    return 0;
}

// Bounded: a thread still sending to a window already gone fails at once,
// but one that hangs must not hold the player's shutdown.
static void ProbeQuit() {
    if (g_thread) {
        WaitForSingleObject(g_thread, 10000);
    }
}

extern "C" __declspec(dllexport) GeneralPurposePlugin* winampGetGeneralPurposePlugin() {
    return &g_descriptor;
}
