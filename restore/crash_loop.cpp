#include "restore/crash_loop.h"

#include <windows.h>

#include "host/host_player.h"
#include "settings/session_marks.h"
#include "vorlap_version.h"

// A single crash after a restore is what the saves while playing are for;
// the second in a row points at the point.
static const int kCrashedRestoresToStop = 2;

bool CrashLoopFound() {
    return CrashedRestores() >= kCrashedRestoresToStop;
}

void ReportCrashLoop() {
    MessageBoxA(HostWindow(),
                "Vorlap did not restore your last place: the player closed twice right after "
                "restoring it.",
                VORLAP_NAME, MB_ICONINFORMATION | MB_OK);
}
