// Loading the plug-in and calling its three entry points on the host thread,
// each call logged before and after.
#pragma once

#include <string>

// Loads the DLL the script names, reads its descriptor, installs the watches
// the script asks for and fills in the window and module fields.
void LoadPlugin();
void CallPluginInit();
void CallConfig();
// The plug-in's quit alone (a script's "quit"), without the shutdown.
void CallPluginQuit();
// The shutdown's quit: marks it called, then logs the volume and keeps the
// file as quit left it.
void CallQuit();
// Whether the DLL's image is still in the process.
bool ModuleMapped();
