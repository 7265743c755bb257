// hold-answer: one query of the plug-in's other threads waits for its answer
// until the script's "release", while the player's window goes on answering
// everything else, as a player busy in a modal loop of its own may leave a
// thread's message waiting.
#pragma once

#include <windows.h>

#include <string>

// Redirects the DLL's SendMessageA; false when it does not import it. With
// releaseOnClose also its CloseHandle: the held query then goes when another
// thread closes a handle to the thread that waits for it, and the close
// waits (10 s at most) until that thread has ended.
bool HoldAnswer(HMODULE plugin, DWORD windowThread, const std::string& call, int count,
                bool releaseOnClose);
// Lets the held query go to the window (also before it came).
void ReleaseHeldAnswer();
