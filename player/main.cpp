// The simulated player: loads Plugins\gen_vorlap.dll from its own folder,
// runs the plug-in's lifecycle on its user-interface thread the way the real
// player does, answers the plug-in's window messages, and logs all of it.
#include <windows.h>
#include <stdio.h>
#include <set>
#include <string>

#include "player/box_watch.h"
#include "player/call_watch.h"
#include "player/dialog_actions.h"
#include "player/log.h"
#include "player/mixer_watch.h"
#include "player/playback.h"
#include "player/plugin_abi.h"
#include "player/process_stats.h"
#include "player/profile_watch.h"
#include "player/queue_look.h"
#include "player/script.h"
#include "player/text_file.h"
#include "player/volume_watch.h"

typedef GeneralPurposePlugin* (*GetPluginFunction)();

static Script g_script;
static std::string g_folder; // with the trailing backslash
static HWND g_window;
static HMODULE g_module;
static GeneralPurposePlugin* g_plugin;
static unsigned g_initReturnedAt;
static size_t g_nextAction;
static int g_actionDepth;
static volatile bool g_quitDue;
static int g_quitOnSeen;
static bool g_quitCalled;
static DWORD g_hostThread;    // calls init, config and quit
static HANDLE g_windowThread; // window-thread: the one that owns the main window
static DWORD g_windowThreadId;
static volatile bool g_initReturned; // hang-on counts from here
static int g_hangSeen;
static HANDLE g_hangRelease;
static std::set<unsigned long> g_playerThreads;
static std::string g_iniAtQuit;

// The folder the player keeps its settings in, with the trailing backslash:
// its own folder, or the one its answer to 335 names.
static std::string SettingsFolder() {
    if (g_script.settingsFolder != "in") {
        return g_folder;
    }
    std::string folder = g_folder + g_script.settingsFolderName;
    if (!folder.empty() && folder.back() != '\\') {
        folder += '\\';
    }
    return folder;
}

static std::string IniPath() {
    return SettingsFolder() + "Plugins\\plugin.ini";
}

static std::string CallName(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        return "C" + std::to_string((unsigned)LOWORD(wParam));
    }
    if (message == WM_USER) {
        return "U" + std::to_string((int)lParam);
    }
    return "M" + Hex(message);
}

static LRESULT HandlePluginMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) {
        return AnswerUserCall(wParam, lParam);
    }
    if (message == WM_COMMAND && PressPlayerButton(wParam)) {
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static void CallQuit();

// hang-on: the window's thread stops answering in the middle of the worker's
// query, until quit has been called on the other thread and FreeLibrary has
// returned; the shutdown starts meanwhile.
static void HangIfDue(const std::string& call, bool fromOther) {
    if (!fromOther || !g_initReturned || call != g_script.hangOnCall ||
        ++g_hangSeen != g_script.hangOnCount) {
        return;
    }
    LogEvent("hang", "call=" + call);
    g_quitDue = true;
    WaitForSingleObject(g_hangRelease, INFINITE);
    LogEvent("hang-end", "call=" + call);
}

static LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || message >= WM_USER) {
        bool fromOther = (InSendMessageEx(nullptr) & ISMEX_SEND) != 0;
        HangIfDue(CallName(message, wParam, lParam), fromOther);
        LRESULT result = HandlePluginMessage(window, message, wParam, lParam);
        LogEvent("msg", "call=" + CallName(message, wParam, lParam) + " id=" + Hex(message) +
                            " w=" + std::to_string((int)wParam) + " l=" +
                            std::to_string((int)lParam) + " r=" + std::to_string((int)result) +
                            " from=" + (fromOther ? "other" : "host"));
        ShowPlayerTitle(window);
        if (fromOther && CallName(message, wParam, lParam) == g_script.quitOnCall &&
            ++g_quitOnSeen == g_script.quitOnCount) {
            g_quitDue = true;
        }
        return result;
    }
    if (message == WM_CLOSE) {
        // The shutdown that keeps the window alive while the plug-in quits.
        if (g_quitDue && !g_quitCalled) {
            CallQuit();
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static HWND CreatePlayerWindow(HINSTANCE instance) {
    WNDCLASSA windowClass;
    memset(&windowClass, 0, sizeof(windowClass));
    windowClass.lpfnWndProc = PlayerWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "VorlapSimulatedPlayer";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "Winamp", WS_OVERLAPPEDWINDOW, 100,
                                  100, 275, 116, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

static void CallConfig() {
    if (!g_plugin || g_quitCalled || !g_plugin->config) {
        LogEvent("config-skipped");
        return;
    }
    LogEvent("config-call");
    g_plugin->config();
    LogEvent("config-return");
    ReleaseVolumeStep();
}

static void CallPluginInit();
static void CallPluginQuit();

static void SetStateByUser(WPARAM button) {
    PressPlayerButton(button);
    ShowPlayerTitle(g_window);
}

static void RunAction(const ScriptAction& action) {
    LogEvent("action", "verb=" + action.verb + " arg=" + Quote(action.arg) +
                           " line=" + std::to_string(action.line));
    if (action.verb == "config") {
        CallConfig();
    } else if (action.verb == "init") {
        CallPluginInit();
    } else if (action.verb == "quit") {
        CallPluginQuit();
    } else if (action.verb == "play") {
        SetStateByUser(40045);
    } else if (action.verb == "pause") {
        SetStateByUser(40046);
    } else if (action.verb == "stop") {
        SetStateByUser(40047);
    } else if (action.verb == "select") {
        AnswerUserCall((WPARAM)atoi(action.arg.c_str()), 121);
        ShowPlayerTitle(g_window);
    } else if (action.verb == "seek") {
        AnswerUserCall((WPARAM)atoi(action.arg.c_str()), 106);
    } else if (action.verb == "dialog") {
        RunDialogAction(g_window, action.arg);
    } else if (action.verb == "mark") {
        LogEvent("mark", "text=" + Quote(action.arg));
    } else if (action.verb == "ini") {
        LogEvent("ini", "text=" + Quote(ReadWholeFile(IniPath())));
    } else if (action.verb == "stats") {
        LogProcessStats(g_playerThreads);
    }
}

// Driven by a thread timer, so the schedule goes on inside the modal loops of
// the plug-in's dialog and message boxes; an action that blocks (config) lets
// the later ones run from the nested loop.
static void CALLBACK OnScheduleTick(HWND, UINT, UINT_PTR, DWORD) {
    const std::vector<ScriptAction>& actions = g_script.actions;
    while (g_nextAction < actions.size() && actions[g_nextAction].at <= Now() - g_initReturnedAt) {
        const ScriptAction& action = actions[g_nextAction++];
        ++g_actionDepth;
        RunAction(action);
        --g_actionDepth;
    }
    if (!g_quitDue && g_actionDepth == 0 && Now() - g_initReturnedAt >= g_script.quitAt) {
        g_quitDue = true;
    }
}

static void CallPluginQuit() {
    if (!g_plugin) {
        return;
    }
    LogEvent("quit-call");
    if (g_plugin->quit) {
        g_plugin->quit();
    }
    LogEvent("quit-return");
}

static void CallQuit() {
    g_quitCalled = true;
    if (!g_plugin) {
        return;
    }
    CallPluginQuit();
    LogVolumeAt("after-quit");
    g_iniAtQuit = ReadWholeFile(IniPath());
}

// Answers messages (and runs the schedule) until the time has come. With
// quit-queued the pump stops, without answering anything more, as soon as
// the worker's held query wants to go.
static void PumpUntil(unsigned until, volatile bool* flag) {
    for (;;) {
        if (flag ? *flag : Now() >= until) {
            return;
        }
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (flag ? *flag : Now() >= until) {
            return;
        }
        HANDLE queued = QueuedQueryEvent();
        DWORD result = MsgWaitForMultipleObjects(queued ? 1 : 0, &queued, FALSE, 5, QS_ALLINPUT);
        if (queued && result == WAIT_OBJECT_0) {
            LookAtQueueWhileQueryWaits();
            g_quitDue = true;
            return;
        }
    }
}

static void LogDescriptor() {
    GeneralPurposePlugin* p = g_plugin;
    LogEvent("descriptor",
             "address=" + Hex((uintptr_t)p) + " version=" + std::to_string(p->version) +
                 " description=" + Quote(p->description ? p->description : "") +
                 " has-description=" + (p->description ? "1" : "0") +
                 " init=" + (p->init ? "1" : "0") + " config=" + (p->config ? "1" : "0") +
                 " quit=" + (p->quit ? "1" : "0") + " window=" + Hex((uintptr_t)p->hostWindow) +
                 " module=" + Hex((uintptr_t)p->module));
}

static void LoadPlugin() {
    std::string path = g_folder + g_script.dllPath;
    g_module = LoadLibraryA(path.c_str());
    if (!g_module) {
        LogEvent("load-failed", "path=" + Quote(path) + " error=" + std::to_string(GetLastError()));
        return;
    }
    LogEvent("load", "path=" + Quote(path) + " module=" + Hex((uintptr_t)g_module));
    GetPluginFunction get =
        (GetPluginFunction)(void*)GetProcAddress(g_module, "winampGetGeneralPurposePlugin");
    if (!get) {
        LogEvent("export-missing");
        return;
    }
    g_plugin = get();
    if (!g_plugin) {
        LogEvent("descriptor-null");
        return;
    }
    LogDescriptor();
    LogEvent("box-watch",
             std::string("installed=") + (WatchMessageBoxes(g_module, g_window) ? "1" : "0"));
    if (g_script.mixer != MixerWatch::Off) {
        LogEvent("mixer-watch",
                 std::string("installed=") +
                     (WatchMixerCalls(g_module, g_script.mixer) ? "1" : "0") +
                     " volume-control=" + (g_script.mixer == MixerWatch::Log ? "1" : "0"));
    }
    if (g_script.profileWatch) {
        LogEvent("profile-watch",
                 std::string("installed=") + (WatchProfileCalls(g_module) ? "1" : "0"));
    }
    if (g_script.callsWatch) {
        LogEvent("calls-watch", std::string("installed=") +
                                    (WatchPluginCalls(g_module, g_hostThread) ? "1" : "0"));
    }
    if (!g_script.queuedCall.empty()) {
        LogEvent("queue-watch", std::string("installed=") +
                                    (WatchQueuedQuery(g_module, g_windowThreadId,
                                                      g_script.queuedCall, g_script.queuedCount)
                                         ? "1"
                                         : "0"));
    }
    if (g_script.holdVolumeStep) {
        HoldVolumeStep(g_script.holdVolumeStep, g_hostThread);
    }
    g_plugin->hostWindow = g_window;
    g_plugin->module = g_module;
}

static void CallPluginInit() {
    if (!g_plugin) {
        return;
    }
    LogVolumeAt("before-init");
    LogEvent("init-call", "window=" + Hex((uintptr_t)g_plugin->hostWindow) +
                              " module=" + Hex((uintptr_t)g_plugin->module));
    int result = g_plugin->init ? g_plugin->init() : 0;
    LogEvent("init-return", "value=" + std::to_string(result));
    LogVolumeAt("after-init");
    LogEvent("playback", "when=after-init current=" + std::to_string(g_playback.current) +
                             " state=" + std::to_string(g_playback.state) +
                             " position=" + std::to_string((int)AnswerUserCall(0, 105)));
}

// Whether the DLL's image is still in the process.
static bool ModuleMapped() {
    HMODULE found = nullptr;
    return GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              (LPCSTR)g_module, &found) &&
           found == g_module;
}

// With calls watch, the player lives on until every thread the DLL created
// has ended (30 s at most), so the tests see each end whatever the load.
static void PumpWhilePluginThreadsRun() {
    const unsigned begin = Now();
    while (PluginThreadsRunning() && Now() - begin < 30000) {
        PumpUntil(Now() + 5, nullptr);
    }
}

static void ShutDown() {
    if (g_script.windowThread) {
        // Nothing but the window lives on its thread: quit and FreeLibrary
        // come from this one, whether or not the window answers.
        LogEvent("shutdown", "mode=window-thread");
        CallQuit();
    } else if (g_script.windowAlive) {
        LogEvent("shutdown", "mode=window-alive");
        SendMessageA(g_window, WM_CLOSE, 0, 0);
    } else {
        LogEvent("shutdown", "mode=window-first");
        SetStateByUser(40047);
        DestroyWindow(g_window);
        LogEvent("window-destroyed");
        CallQuit();
    }
    if (g_module) {
        LogEvent("free-library");
        FreeLibrary(g_module);
        LogEvent("free-library-return", std::string("mapped=") + (ModuleMapped() ? "1" : "0"));
    }
    if (g_hangRelease) {
        SetEvent(g_hangRelease);
    }
    PumpWhilePluginThreadsRun();
    PumpUntil(Now() + g_script.after, nullptr);
    if (g_plugin) {
        bool changed = ReadWholeFile(IniPath()) != g_iniAtQuit;
        LogEvent("ini-after-quit", changed ? "changed" : "unchanged");
    }
    if (g_script.windowThread) {
        PostThreadMessageA(g_windowThreadId, WM_QUIT, 0, 0);
        WaitForSingleObject(g_windowThread, INFINITE);
    } else if (g_script.windowAlive) {
        DestroyWindow(g_window);
        LogEvent("window-destroyed");
    }
    if (g_module) {
        LogEvent("module", std::string("mapped=") + (ModuleMapped() ? "1" : "0"));
    }
}

struct WindowThreadStart {
    HINSTANCE instance;
    HANDLE ready;
};

static DWORD WINAPI WindowThreadMain(LPVOID parameter) {
    WindowThreadStart* start = (WindowThreadStart*)parameter;
    g_window = CreatePlayerWindow(start->instance);
    SetEvent(start->ready);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DestroyWindow(g_window);
    LogEvent("window-destroyed");
    return 0;
}

static void MakeMainWindow(HINSTANCE instance) {
    if (!g_script.windowThread) {
        g_window = CreatePlayerWindow(instance);
        g_windowThreadId = GetCurrentThreadId();
        return;
    }
    g_hangRelease = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    WindowThreadStart start{instance, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    g_windowThread = CreateThread(nullptr, 0, WindowThreadMain, &start, 0, &g_windowThreadId);
    WaitForSingleObject(start.ready, INFINITE);
    CloseHandle(start.ready);
}

static void ApplyScriptState() {
    Playback& p = g_playback;
    p.playlist = g_script.playlist;
    p.current = g_script.current;
    p.state = g_script.state;
    p.positionAtMark = g_script.position;
    p.markTick = Now();
    p.shuffle = g_script.shuffle;
    p.loaded = p.current;
    const std::string& mode = g_script.settingsFolder;
    SetSettingsFolderAnswer(mode, mode == "missing" ? g_folder + "No Such Folder"
                                                    : g_folder + g_script.settingsFolderName);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, sizeof(exe));
    g_folder = exe;
    g_folder.erase(g_folder.rfind('\\') + 1);
    OpenLog(g_folder + "player.log");
    if (__argc < 2) {
        LogEvent("usage", "text=" + Quote("player.exe SCRIPT"));
        return 2;
    }
    bool exists = false;
    std::string text = ReadWholeFile(__argv[1], &exists);
    std::string error;
    if (!exists || !ParseScript(text, &g_script, &error)) {
        LogEvent("script-error",
                 "path=" + Quote(__argv[1]) + " text=" + Quote(exists ? error : "cannot read"));
        return 2;
    }
    LogEvent("start", "folder=" + Quote(g_folder) + " script=" + Quote(__argv[1]));
    bool speakers = OpenVolumeWatch();
    if (speakers && g_script.setVolume) {
        SetSpeakersVolume(g_script.volume);
    }
    LogEvent("mixer", std::string("speakers=") + (speakers ? "1" : "0") +
                          " volume=" + std::to_string(ReadSpeakersVolume()));
    StartVolumePoll();
    ApplyScriptState();
    g_hostThread = GetCurrentThreadId();
    MakeMainWindow(instance);
    LogEvent("window", "handle=" + Hex((uintptr_t)g_window) +
                           " thread=" + std::to_string(g_windowThreadId) +
                           " host-thread=" + std::to_string(g_hostThread));
    ShowPlayerTitle(g_window);
    g_playerThreads = ProcessThreads();
    if (g_script.noPlugin) {
        LogEvent("noplugin");
    } else {
        LoadPlugin();
    }
    if (g_script.noInit) {
        LogEvent("noinit");
    } else {
        CallPluginInit();
    }
    g_initReturnedAt = Now();
    g_initReturned = true;
    ArmQueuedQuery();
    SetTimer(nullptr, 0, 5, OnScheduleTick);
    PumpUntil(0, &g_quitDue);
    ShutDown();
    StopVolumePoll();
    LogEvent("exit", "code=0");
    CloseLog();
    return 0;
}
