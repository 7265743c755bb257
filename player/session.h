// The player's run as a whole: the script it follows, its folder and window,
// the plug-in it loaded, and where the shutdown stands. The loader, the
// window procedure, the scheduler and the shutdown all read and set it.
#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <string>

#include "player/plugin_abi.h"
#include "player/script.h"

struct PlayerSession {
    Script script;
    std::string folder; // with the trailing backslash
    HWND window = nullptr;
    HMODULE module = nullptr;
    GeneralPurposePlugin* plugin = nullptr;
    DWORD hostThread = 0;     // calls init, config and quit
    DWORD windowThreadId = 0; // owns the main window
    unsigned initReturnedAt = 0;
    volatile bool initReturned = false; // hang-on counts from here
    volatile bool quitDue = false;
    bool quitCalled = false;
    std::set<unsigned long> playerThreads; // the player's own, before the plug-in loads
    std::string iniAtQuit;
    std::map<std::string, int> quietAnswers; // by call: those answered without a msg line
};

extern PlayerSession g_session;

// The folder the player keeps its settings in, with the trailing backslash:
// its own folder, or the one its answer to the settings-folder query names.
std::string SettingsFolder();
std::string IniPath();
// The plug-in's point file beside it.
std::string PointPath();
