// A stand-in plug-in for testing the simulated player itself: its init sends
// the host the messages listed in probe.txt in the player's folder, so a test
// can check every answer the player gives.
//   U <lParam> <wParam>   WM_USER call
//   C <id>                WM_COMMAND
//   S <ms>                sleep
//   thread                the remaining lines run on a thread of the probe's own
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "player/plugin_abi.h"

static int ProbeInit();
static void ProbeNothing() {}
static HANDLE g_thread;

static GeneralPurposePlugin g_descriptor = {
    0x10, "Player probe", ProbeInit, ProbeNothing, ProbeNothing, 0, 0};

static char g_lines[64][64];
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
        }
    }
}

static DWORD WINAPI RunOnThread(void* from) {
    RunLines((int)(INT_PTR)from, g_lineCount);
    return 0;
}

static int ProbeInit() {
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

extern "C" __declspec(dllexport) GeneralPurposePlugin* winampGetGeneralPurposePlugin() {
    return &g_descriptor;
}
