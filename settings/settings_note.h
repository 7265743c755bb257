// The note the plug-in keeps beside itself, in its own Plugins folder, of
// the settings files it has used: the uninstaller cannot ask the player
// which settings folder it names, so it reads the note to find the
// [Vorlap] sections and point files there.
#pragma once

// Adds iniPath to the note, vorlap.settings beside the DLL, unless it is
// listed there already or is a file the uninstaller looks at without one:
// the plugin.ini beside the DLL, or %APPDATA%\Winamp\Plugins\plugin.ini.
// The note is replaced whole by a copy moved into its place. One that
// cannot be written is left as it is: a Plugins folder the user may not
// write to (under Program Files) has a player that keeps its settings in
// the user's own folder, which the uninstaller looks at anyway.
void NoteSettingsFile(const char* iniPath);
