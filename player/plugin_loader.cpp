/*
 * Takes the plug-in DLL through loading, init, config and quit, logging the steps. LoadPlugin
 * comes first: it fills g_session.module and g_session.plugin, from which the other functions
 * work, and they call nothing in the plug-in while the descriptor is null. The window and the
 * thread ids must already be in g_session by then, because the watches and the descriptor take
 * them from there. The quitCalled flag, set by CallQuit, keeps config and a second quit from the
 * window from running afterwards.
 */
#include "player/plugin_loader.h"

#include "player/box_watch.h"
#include "player/held_answer.h"
#include "player/call_watch.h"
#include "player/host_messages.h"
#include "player/log.h"
#include "player/file_watch.h"
#include "player/mixer_watch.h"
#include "player/playback.h"
#include "player/profile_watch.h"
#include "player/queue_look.h"
#include "player/session.h"
#include "player/simulated_counter.h"
#include "player/text_file.h"
#include "player/volume_watch.h"
#include "player/windows_clock.h"

typedef GeneralPurposePlugin* (*GetPluginFunction)();

// Called before LoadPlugin fills in window and module, so the line shows what the plug-in itself
// put there. A null description is logged as empty text, and has-description tells the two apart.
static void LogDescriptor() {
    GeneralPurposePlugin* p = g_session.plugin;
    LogEvent("descriptor",
             "address=" + Hex((uintptr_t)p) + " version=" + std::to_string(p->version) +
                 " description=" + Quote(p->description ? p->description : "") +
                 " has-description=" + (p->description ? "1" : "0") +
                 " init=" + (p->init ? "1" : "0") + " config=" + (p->config ? "1" : "0") +
                 " quit=" + (p->quit ? "1" : "0") + " window=" + Hex((uintptr_t)p->hostWindow) +
                 " module=" + Hex((uintptr_t)p->module));
}

static std::string Installed(bool installed) {
    return std::string("installed=") + (installed ? "1" : "0");
}

// The watches redirect the DLL's imports, so they go in before init runs.
static void InstallWatches() {
    PlayerSession& s = g_session;
    const Script& script = s.script;
    // The watch is installed while the text is being built, so its line is written after the
    // redirect was tried.
    LogEvent("box-watch", Installed(WatchMessageBoxes(s.module, s.window)));
    if (script.mixer != MixerWatch::Off) {
        LogEvent("mixer-watch",
                 Installed(WatchMixerCalls(s.module, script.mixer)) +
                     " volume-control=" + (script.mixer == MixerWatch::Log ? "1" : "0"));
    }
    if (script.profileWatch) {
        LogEvent("profile-watch", Installed(WatchProfileCalls(s.module)));
    }
    if (script.callsWatch) {
        LogEvent("calls-watch", Installed(WatchPluginCalls(s.module, s.hostThread)));
    }
    if (!script.queuedCall.empty()) {
        LogEvent("queue-watch", Installed(WatchQueuedQuery(s.module, s.windowThreadId,
                                                           script.queuedCall, script.queuedCount)));
    }
    // The clock reports the redirected names instead of a bool; empty text counts as not
    // installed.
    if (script.windowsClock) {
        const std::string redirected = InstallWindowsClock(s.module, script.earlyWaits);
        LogEvent("clock", std::string("mode=") +
                              (script.earlyWaits ? "windows-early " : "windows ") +
                              Installed(!redirected.empty()) + " redirected=" + Quote(redirected));
    }
    if (script.counterFrequency > 0) {
        LogEvent("counter", "frequency=" + std::to_string(script.counterFrequency) +
                                " start=" + std::to_string(script.counterStart) + " " +
                                Installed(InstallSimulatedCounter(
                                    s.module, script.counterFrequency, script.counterStart,
                                    script.counterSteps, s.hostThread)));
    }
    // The hold and the kill act inside the mixerSetControlDetails wrapper, so they need a mixer
    // mode other than Off; otherwise their counters never move. A step of 0 leaves them unarmed.
    if (script.holdVolumeStep) {
        HoldVolumeStep(script.holdVolumeStep, s.hostThread);
    }
    if (script.killAtVolume) {
        KillAtVolumeStep(script.killAtVolume, s.hostThread);
    }
    // Last, so that a crash before a call comes before any other watch's line.
    const FileWatchPlan& plan = script.fileWatch;
    // Any one of the five settings is enough to install the file watch.
    if (plan.log || plan.crashAt || plan.failAt || plan.cutAt || plan.slowAt) {
        LogEvent("file-watch", Installed(WatchFileCalls(s.module, s.hostThread, script.fileWatch)));
    }
    if (!script.holdCall.empty()) {
        LogEvent("hold-watch", Installed(HoldAnswer(s.module, s.windowThreadId, script.holdCall,
                                                    script.holdCount, script.releaseOnClose)));
    }
}

void LoadPlugin() {
    PlayerSession& s = g_session;
    std::string path = s.folder + s.script.dllPath;
    s.module = LoadLibraryA(path.c_str());
    if (!s.module) {
        LogEvent("load-failed", "path=" + Quote(path) + " error=" + std::to_string(GetLastError()));
        return;
    }
    LogEvent("load", "path=" + Quote(path) + " module=" + Hex((uintptr_t)s.module));
    GetPluginFunction get =
        (GetPluginFunction)(void*)GetProcAddress(s.module, "winampGetGeneralPurposePlugin");
    // The DLL stays loaded on this path, but without a descriptor the later calls into it are
    // skipped.
    if (!get) {
        LogEvent("export-missing");
        return;
    }
    // This runs before the watches are installed, so they do not see mixer or file calls the
    // plug-in makes here.
    s.plugin = get();
    if (!s.plugin) {
        LogEvent("descriptor-null");
        return;
    }
    LogDescriptor();
    InstallWatches();
    // The host supplies these two fields, and must do so before init, where the plug-in first
    // needs the window to talk to the player.
    s.plugin->hostWindow = s.window;
    s.plugin->module = s.module;
}

void CallPluginInit() {
    GeneralPurposePlugin* plugin = g_session.plugin;
    if (!plugin) {
        return;
    }
    LogVolumeAt("before-init");
    LogEvent("init-call", "window=" + Hex((uintptr_t)plugin->hostWindow) +
                              " module=" + Hex((uintptr_t)plugin->module));
    // The clock is read right around init, so the log lines here are not in the time; work done by
    // the watches during init is. A missing init counts as returning 0.
    const long long begin = NowMicroseconds();
    int result = plugin->init ? plugin->init() : 0;
    const long long took = NowMicroseconds() - begin;
    LogEvent("init-return", "value=" + std::to_string(result) + " us=" + std::to_string(took));
    // The window procedure counts these calls instead of logging each one; the totals cover its
    // answers up to this point.
    for (const auto& quiet : g_session.quietAnswers) {
        LogEvent("quiet", "call=" + quiet.first + " count=" + std::to_string(quiet.second));
    }
    LogVolumeAt("after-init");
    // The position goes through AnswerUserCall, so a stopped player is logged as -1, as the
    // plug-in would be told.
    LogEvent("playback", "when=after-init current=" + std::to_string(g_playback.current) +
                             " state=" + std::to_string(g_playback.state) +
                             " position=" + std::to_string((int)AnswerUserCall(0, kPositionQuery)));
}

void CallConfig() {
    GeneralPurposePlugin* plugin = g_session.plugin;
    if (!plugin || g_session.quitCalled || !plugin->config) {
        LogEvent("config-skipped");
        return;
    }
    LogEvent("config-call");
    plugin->config();
    LogEvent("config-return");
    // Comes after config has returned, so a volume step held earlier can stay held through the
    // whole call. Without an armed hold this does nothing.
    ReleaseVolumeStep();
}

// Leaves quitCalled alone; setting it is up to CallQuit. The call and return lines are logged even
// when the descriptor has no quit function.
void CallPluginQuit() {
    GeneralPurposePlugin* plugin = g_session.plugin;
    if (!plugin) {
        return;
    }
    LogEvent("quit-call");
    if (plugin->quit) {
        plugin->quit();
    }
    LogEvent("quit-return");
}

void CallQuit() {
    // Set before the call: if the plug-in's quit lets messages run, another WM_CLOSE finds the
    // flag and does not start quit again.
    g_session.quitCalled = true;
    if (!g_session.plugin) {
        return;
    }
    CallPluginQuit();
    LogVolumeAt("after-quit");
    // Read right after quit, so it includes what the plug-in wrote to the file there; without a
    // plug-in it stays as it was.
    g_session.iniAtQuit = ReadWholeFile(IniPath());
}

// Looks the old base address up instead of trusting the stored handle, which keeps its value after
// the DLL is unloaded. The reference count is left unchanged, as a reference added here would
// itself keep the DLL loaded. The comparison rules out another module now lying at that address
// with a different base.
bool ModuleMapped() {
    HMODULE found = nullptr;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              (LPCSTR)g_session.module, &found) &&
           found == g_session.module;
}
