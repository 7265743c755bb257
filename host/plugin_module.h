// The DLL's own module handle, for its resources.
#pragma once

#include <windows.h>

HINSTANCE PluginModule();
