// The simulated player: loads Plugins\gen_vorlap.dll from its own folder,
// runs the plug-in's lifecycle on its user-interface thread the way the real
// player does, answers the plug-in's window messages, and logs all of it.
#include <windows.h>
#include <stdio.h>
#include <string>

#include "player/call_watch.h"
#include "player/host_messages.h"
#include "player/log.h"
#include "player/playback.h"
#include "player/player_window.h"
#include "player/plugin_loader.h"
#include "player/process_stats.h"
#include "player/queue_look.h"
#include "player/scheduler.h"
#include "player/session.h"
#include "player/text_file.h"
#include "player/volume_watch.h"

// With calls watch, the player lives on until every thread the DLL created
// has ended (30 s at most), so the tests see each end whatever the load.
static void PumpWhilePluginThreadsRun() {
    // The difference of two unsigned times stays right even when the millisecond count wraps round
    // to 0 during the wait.
    const unsigned begin = Now();
    while (PluginThreadsRunning() && Now() - begin < 30000) {
        PumpUntil(Now() + 5, nullptr);
    }
}

// The modes differ in what the plug-in finds when it quits. In window-first the window is
// destroyed before CallQuit; in the other two this function takes it down only after FreeLibrary
// and the waits that follow.
static void ShutDown() {
    PlayerSession& s = g_session;
    if (s.script.windowThread) {
        // Nothing but the window lives on its thread: quit and FreeLibrary
        // come from this one, whether or not the window answers.
        LogEvent("shutdown", "mode=window-thread");
        CallQuit();
    } else if (s.script.windowAlive) {
        LogEvent("shutdown", "mode=window-alive");
        // SendMessageA returns only once the window has handled the message, so whatever it does
        // on WM_CLOSE is over before the DLL is freed.
        SendMessageA(s.window, WM_CLOSE, 0, 0);
    } else {
        LogEvent("shutdown", "mode=window-first");
        SetStateByUser(kStopButton);
        DestroyWindow(s.window);
        LogEvent("window-destroyed");
        CallQuit();
    }
    if (s.module) {
        LogEvent("free-library");
        FreeLibrary(s.module);
        // FreeLibrary gives back one reference, so the DLL stays mapped while something else still
        // holds one.
        LogEvent("free-library-return", std::string("mapped=") + (ModuleMapped() ? "1" : "0"));
    }
    ReleaseHang();
    PumpWhilePluginThreadsRun();
    PumpUntil(Now() + s.script.after, nullptr);
    if (s.plugin) {
        // Compared after the waits above, so a write that a plug-in thread makes late still shows.
        // The texts are compared, not the file times: the same bytes written again count as
        // unchanged.
        bool changed = ReadWholeFile(IniPath()) != s.iniAtQuit;
        LogEvent("ini-after-quit", changed ? "changed" : "unchanged");
    }
    if (s.script.windowThread) {
        EndWindowThread();
    } else if (s.script.windowAlive) {
        DestroyWindow(s.window);
        LogEvent("window-destroyed");
    }
    if (s.module) {
        // Looked at a second time, because a reference given up during the waits can unmap the DLL
        // later than the first look.
        LogEvent("module", std::string("mapped=") + (ModuleMapped() ? "1" : "0"));
    }
}

static void ApplyScriptState() {
    const Script& script = g_session.script;
    Playback& p = g_playback;
    p.playlist = script.playlist;
    p.files = script.files;
    p.fileMessages = script.fileMessages;
    p.fileMessagesWide = script.fileMessagesWide;
    p.current = script.current;
    p.state = script.state;
    p.positionAtMark = script.position;
    p.markTick = Now();
    p.shuffle = script.shuffle;
    p.loaded = p.current;
    // A scrollAt of 0 turns scrolling on at step 0, 5 turns it on at step 5, and a negative one
    // leaves the choice to scrollMs. The test for > 0 keeps a negative number from becoming a huge
    // unsigned one.
    p.scrolling = script.scrollMs > 0 || script.scrollAt >= 0;
    p.scrollSteps = script.scrollAt > 0 ? (unsigned)script.scrollAt : 0;
    const std::string& mode = script.settingsFolder;
    const std::string& folder = g_session.folder;
    SetSettingsFolderAnswer(mode, mode == "missing" ? folder + "No Such Folder"
                                                    : folder + script.settingsFolderName);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    PlayerSession& s = g_session;
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof(exe));
    s.folder = exe;
    s.folder.erase(s.folder.rfind('\\') + 1);
    OpenLog(s.folder + "player.log");
    if (__argc < 2) {
        LogEvent("usage", "text=" + Quote("player.exe SCRIPT"));
        return 2;
    }
    bool exists = false;
    std::string text = ReadWholeFile(__argv[1], &exists);
    std::string error;
    // A file that cannot be read is never parsed; error is then still empty, and the log line says
    // "cannot read" instead.
    if (!exists || !ParseScript(text, &s.script, &error)) {
        LogEvent("script-error",
                 "path=" + Quote(__argv[1]) + " text=" + Quote(exists ? error : "cannot read"));
        return 2;
    }
    LogEvent("start", "folder=" + Quote(s.folder) + " script=" + Quote(__argv[1]));
    bool speakers = OpenVolumeWatch();
    // Set before the volume is read for the log and before the poll starts, so both begin with the
    // script's value.
    if (speakers && s.script.setVolume) {
        SetSpeakersVolume(s.script.volume);
    }
    LogEvent("mixer", std::string("speakers=") + (speakers ? "1" : "0") +
                          " volume=" + std::to_string(ReadSpeakersVolume()));
    StartVolumePoll();
    // Filled in before there is a window or a plug-in that could ask for the playback state.
    ApplyScriptState();
    s.hostThread = GetCurrentThreadId();
    MakeMainWindow(instance);
    LogEvent("window", "handle=" + Hex((uintptr_t)s.window) +
                           " thread=" + std::to_string(s.windowThreadId) +
                           " host-thread=" + std::to_string(s.hostThread));
    ShowPlayerTitle(s.window);
    // Taken with the window made but the DLL not yet loaded, so that it holds none of the
    // plug-in's threads.
    s.playerThreads = ProcessThreads();
    if (s.script.noPlugin) {
        LogEvent("noplugin");
    } else {
        LoadPlugin();
    }
    if (s.script.noInit) {
        LogEvent("noinit");
    } else {
        CallPluginInit();
    }
    // The time is stored before the flag, so code that finds the flag set also finds the time.
    // Both are set for a noInit script too.
    s.initReturnedAt = Now();
    s.initReturned = true;
    ArmQueuedQuery();
    StartSchedule();
    PumpUntil(0, &s.quitDue);
    ShutDown();
    StopVolumePoll();
    // A log without this line belongs to a run that ended early, by a planned crash or by one of
    // the returns with 2 above.
    LogEvent("exit", "code=0");
    CloseLog();
    return 0;
}
