// Starts that closed right after their restore: when what stands at the
// remembered point is what brings the player down, restoring it again would
// bring it down at every start.
#pragma once

// Whether the last two starts in a row restored and then ended without quit
// within 10 s of it: this start is to leave the player as it found it.
bool CrashLoopFound();

// Tells the listener once why nothing was restored, in the plug-in's own
// box owned by the player's window.
void ReportCrashLoop();
