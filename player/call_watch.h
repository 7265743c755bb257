// The plug-in's own thread calls and INI writes, seen through its imports of
// KERNEL32: the threads it creates, their priorities, resumes and wake-ups,
// the end it gives them, and when each thread it created has really ended.
#pragma once

#include <windows.h>

// Redirects the module's imports; hostThread is the thread that calls init
// and quit. False when it imports none of the watched functions.
bool WatchPluginCalls(HMODULE plugin, DWORD hostThread);
// Whether a thread the module created (since the watch) has not ended yet.
bool PluginThreadsRunning();
