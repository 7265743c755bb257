// The moment at which the real player's shutdown hangs a plug-in that waits
// only for new sent messages: a query of the plug-in's worker is already
// waiting in the player's queue, the player looks at its queue (which makes
// that message old news) and then quits from inside its window procedure.
#pragma once

#include <windows.h>
#include <string>

// Redirects the module's SendMessageA: the count-th call (U125, C40045) sent
// from a thread other than hostThread after init returned is held back until
// the player is ready to look. False when the module does not import it.
bool WatchQueuedQuery(HMODULE plugin, DWORD hostThread, const std::string& call, int count);
// From now on calls count (after init has returned).
void ArmQueuedQuery();
// Signalled once the held query wants to go; nullptr without a watch.
HANDLE QueuedQueryEvent();
// Lets the held query go, waits until it is in this thread's queue without
// answering it, and looks at the queue with GetQueueStatus.
void LookAtQueueWhileQueryWaits();
