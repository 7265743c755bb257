/*
 * Keeps the session shared across the player and derives two file paths from the settings folder.
 */
#include "player/session.h"

PlayerSession g_session;

std::string SettingsFolder() {
    const PlayerSession& s = g_session;
    if (s.script.settingsFolder != "in") {
        return s.folder;
    }
    std::string folder = s.folder + s.script.settingsFolderName;
    // The callers append their path directly, so the folder must end in a backslash.
    if (!folder.empty() && folder.back() != '\\') {
        folder += '\\';
    }
    return folder;
}

std::string IniPath() {
    return SettingsFolder() + "Plugins\\plugin.ini";
}

std::string PointPath() {
    return SettingsFolder() + "Plugins\\vorlap.point";
}
