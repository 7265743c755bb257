#include "player/scheduler.h"

#include <stdio.h>
#include <stdlib.h>

#include "player/dialog_actions.h"
#include "player/file_watch.h"
#include "player/held_answer.h"
#include "player/host_messages.h"
#include "player/log.h"
#include "player/mixer_watch.h"
#include "player/outside_faults.h"
#include "player/playback.h"
#include "player/player_window.h"
#include "player/plugin_loader.h"
#include "player/process_stats.h"
#include "player/queue_look.h"
#include "player/session.h"
#include "player/text_file.h"
#include "player/volume_watch.h"

struct ScheduleRecord {
    size_t nextAction = 0;
    int actionDepth = 0; // actions under way: a config runs the later ones from its loop
    int configDepth = 0; // configs under way: a second one runs inside the first's dialog
    bool afterConfigRun = false;
};

static ScheduleRecord g_schedule;

// A config the script asks for inside an open dialog returns at once; the
// after-config action waits for the one the user is working in.
static void RunConfig() {
    ++g_schedule.configDepth;
    CallConfig();
    --g_schedule.configDepth;
    const ScriptAction& next = g_session.script.afterConfig;
    if (g_schedule.configDepth > 0 || g_schedule.afterConfigRun || next.verb.empty()) {
        return;
    }
    g_schedule.afterConfigRun = true;
    RunAction(next);
}

void RunAction(const ScriptAction& action) {
    LogEvent("action", "verb=" + action.verb + " arg=" + Quote(action.arg) +
                           " line=" + std::to_string(action.line));
    const WPARAM argument = (WPARAM)atoi(action.arg.c_str());
    if (action.verb == "config") {
        RunConfig();
    } else if (action.verb == "init") {
        CallPluginInit();
    } else if (action.verb == "quit") {
        CallPluginQuit();
    } else if (action.verb == "play") {
        SetStateByUser(kPlayButton);
    } else if (action.verb == "pause") {
        SetStateByUser(kPauseButton);
    } else if (action.verb == "stop") {
        SetStateByUser(kStopButton);
    } else if (action.verb == "select") {
        AnswerUserCall(argument, kSelectEntryCall);
        ShowPlayerTitle(g_session.window);
    } else if (action.verb == "seek") {
        AnswerUserCall(argument, kJumpToTimeCall);
    } else if (action.verb == "move") {
        int from = -1, to = -1;
        sscanf(action.arg.c_str(), "%d %d", &from, &to);
        MovePlaylistEntry(from, to);
        ShowPlayerTitle(g_session.window);
    } else if (action.verb == "dialog") {
        RunDialogAction(g_session.window, action.arg);
    } else if (action.verb == "mark") {
        LogEvent("mark", "text=" + Quote(action.arg));
    } else if (action.verb == "ini") {
        LogEvent("ini", "text=" + Quote(ReadWholeFile(IniPath())) +
                            " point=" + Quote(ReadWholeFile(PointPath())));
    } else if (action.verb == "ini-set") {
        // Another plug-in's write into the shared file, on the player's thread.
        std::string rest;
        const std::string section = FirstWordOf(action.arg, &rest);
        std::string value;
        const std::string key = FirstWordOf(rest, &value);
        WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), IniPath().c_str());
        LogEvent("ini-set",
                 "section=" + Quote(section) + " key=" + Quote(key) + " value=" + Quote(value));
    } else if (action.verb == "stats") {
        LogProcessStats(g_session.playerThreads);
    } else if (action.verb == "volume") {
        SetSpeakersVolume(atol(action.arg.c_str()));
    } else if (action.verb == "prefs") {
        OpenPreferences(g_session.window);
    } else if (action.verb == "release") {
        ReleaseHeldAnswer();
    } else if (action.verb == "crash") {
        // As crash-at: no DLL is told, nothing more is written.
        LogEvent("crash", "when=action");
        TerminateProcess(GetCurrentProcess(), 99);
    } else if (action.verb == "hold-file") {
        HoldFileOpen(action.arg);
    } else if (action.verb == "read-only") {
        MakeFileReadOnly(action.arg);
    }
}

// Driven by a thread timer, so the schedule goes on inside the modal loops of
// the plug-in's dialog and message boxes; an action that blocks (config) lets
// the later ones run from the nested loop.
static void CALLBACK OnScheduleTick(HWND, UINT, UINT_PTR, DWORD) {
    PlayerSession& s = g_session;
    if (!s.script.duringSlow.verb.empty() && TakeSlowCallBegun()) {
        ++g_schedule.actionDepth;
        RunAction(s.script.duringSlow);
        --g_schedule.actionDepth;
    }
    const std::vector<ScriptAction>& actions = s.script.actions;
    while (g_schedule.nextAction < actions.size() &&
           actions[g_schedule.nextAction].at <= Now() - s.initReturnedAt) {
        const ScriptAction& action = actions[g_schedule.nextAction++];
        ++g_schedule.actionDepth;
        RunAction(action);
        --g_schedule.actionDepth;
    }
    // After the timed actions, so a dialog they open is there for these.
    if (!s.script.duringHeld.empty() && TakeVolumeStepHeld()) {
        ++g_schedule.actionDepth;
        for (const ScriptAction& action : s.script.duringHeld) {
            RunAction(action);
        }
        --g_schedule.actionDepth;
    }
    if (!s.quitDue && g_schedule.actionDepth == 0 && Now() - s.initReturnedAt >= s.script.quitAt) {
        s.quitDue = true;
    }
    if (!s.quitDue && g_schedule.actionDepth == 0 && !s.script.quitWhen.empty() &&
        GetFileAttributesA((s.folder + s.script.quitWhen).c_str()) != INVALID_FILE_ATTRIBUTES) {
        LogEvent("quit-when", "path=" + Quote(s.script.quitWhen));
        s.quitDue = true;
    }
}

void StartSchedule() {
    SetTimer(nullptr, 0, 5, OnScheduleTick);
}

// With quit-queued the pump stops, without answering anything more, as soon
// as the worker's held query wants to go.
void PumpUntil(unsigned until, volatile bool* flag) {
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
            g_session.quitDue = true;
            return;
        }
    }
}
