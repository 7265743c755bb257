// The scenario a player run follows: the player's state before the plug-in
// loads, then timed actions counted from the moment init returned.
#pragma once

#include <string>
#include <vector>

#include "player/file_watch.h"
#include "player/mixer_watch.h"
#include "player/simulated_counter.h"

struct ScriptAction {
    unsigned at = 0;  // ms after init returned
    std::string verb; // config, init, quit, play, pause, stop, select, seek, move, dialog, mark,
    // stats, ini, ini-set, ...
    std::string arg; // the rest of the line after the verb
    int line = 0;
};

// after-answer CALL N VERB ARG: the action runs right after the player has
// answered the n-th CALL from another thread, before that thread goes on.
struct AnswerAction {
    std::string call;
    int count;
    ScriptAction action;
};

struct Script {
    std::vector<std::string> playlist;
    std::vector<std::string> files; // one per entry, "" for none (file N PATH)
    bool fileMessages = true;       // file-messages off: 124, 211 and 214 answer 0
    bool fileMessagesWide = true;   // file-messages-wide off: 214 answers 0
    std::vector<AnswerAction> answerActions;
    std::vector<std::string> quietCalls; // quiet CALL: answered without a msg line
    int current = 0;
    int state = 0; // 1 playing, 3 paused, else stopped
    int position = 0;
    int shuffle = 0;
    bool setVolume = false;
    long volume = 0;
    std::vector<ScriptAction> actions;    // in time order, ties in file order
    ScriptAction afterConfig;             // after-config: run once the outermost config returned
    ScriptAction duringSlow;              // during-slow: run once the file-slow call waits
    std::vector<ScriptAction> duringHeld; // during-held: run, in file order, once the step is held
    unsigned quitAt = 1000;
    bool windowAlive = false;
    std::string quitOnCall; // quit-on: shut down once this call from another thread...
    int quitOnCount = 0;    // ...has been answered this many times
    unsigned after = 300;
    bool noPlugin = false;
    std::string dllPath = "Plugins\\gen_vorlap.dll"; // relative to the player's folder
    MixerWatch mixer = MixerWatch::Off;
    bool profileWatch = false;
    // How the player answers the settings-folder query (335): none, in,
    // missing, bad-pointer, unterminated, unterminated-at-edge.
    std::string settingsFolder = "none";
    std::string settingsFolderName; // for in: the folder, relative to the player's
    int holdVolumeStep = 0;    // hold-volume-step: the worker's n-th volume write waits for config
    bool noInit = false;       // noinit: init is not called after loading
    bool callsWatch = false;   // calls watch: the DLL's thread calls and INI writes are logged
    bool windowsClock = false; // clock windows: the DLL's waits end on Windows's clock ticks
    bool earlyWaits = false;   // clock windows-early: on the last tick before their deadline
    bool windowThread = false; // window-thread: the main window lives on a thread of its own
    std::string hangOnCall;    // hang-on: the window thread stops answering at this call...
    int hangOnCount = 0;       // ...the n-th after init returned, until quit and FreeLibrary
    unsigned scrollMs = 0;     // scroll: the title turns one byte on every this many ms
    int scrollAt = -1;         // scroll-at: the title shown turned by this many bytes
    std::string holdCall;      // hold-answer: the answer to this call of another thread...
    int holdCount = 0;         // ...the n-th after init returned, waits for "release"
    std::string queuedCall;    // quit-queued: quit while this call of the worker waits...
    int queuedCount = 0;       // ...for the n-th time, after a look at the queue
    FileWatchPlan fileWatch;   // files watch, crash-at, file-fail, file-cut, file-slow
    int killAtVolume = 0;      // kill-at-volume: the worker's n-th volume write ends the process
    std::string quitWhen; // quit-when: shut down once this file (from the player's folder) is there
    long long counterFrequency = 0;        // counter: the DLL's performance counter runs at this...
    long long counterStart = 0;            // ...from this reading at the player's start
    std::vector<CounterStep> counterSteps; // counter-step: in time order
    bool releaseOnClose = false;           // release-on-close: hold-answer also ends at a close
};

// The first word of text (blanks before it skipped); *rest is what follows
// the blank after it.
std::string FirstWordOf(const std::string& text, std::string* rest);

// \t, \\ and \xNN; any other backslash stays as it is.
std::string Unescape(const std::string& text);

// False with a message naming the line on the first line it cannot read.
bool ParseScript(const std::string& text, Script* script, std::string* error);
