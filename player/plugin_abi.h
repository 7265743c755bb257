// The general-purpose plug-in descriptor as a host reads it: seven 32-bit
// fields. The player keeps its own copy, apart from the plug-in's, so that the
// spine tests check the layout from the host's side.
#pragma once

#include <windows.h>

struct GeneralPurposePlugin {
    int version;
    const char* description;
    int (*init)();
    void (*config)();
    void (*quit)();
    HWND hostWindow;
    HINSTANCE module;
};
static_assert(sizeof(GeneralPurposePlugin) == 28, "seven 32-bit fields");
