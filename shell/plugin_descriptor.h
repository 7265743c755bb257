// The record the player reads from the plug-in: its general-purpose plug-in
// ABI, seven 32-bit fields.
#pragma once

#include <windows.h>
#include <stddef.h>

struct PluginDescriptor {
    int version;
    const char* description;
    int (*init)();
    void (*config)();
    void (*quit)();
    HWND hostWindow;  // stored by the player before it calls init
    HINSTANCE module; // stored by the player; not read
};

static_assert(sizeof(void*) == 4, "the player is a 32-bit program");
static_assert(sizeof(PluginDescriptor) == 28, "descriptor is seven 32-bit fields");
static_assert(offsetof(PluginDescriptor, version) == 0, "version at 0");
static_assert(offsetof(PluginDescriptor, description) == 4, "description at 4");
static_assert(offsetof(PluginDescriptor, init) == 8, "init at 8");
static_assert(offsetof(PluginDescriptor, config) == 12, "config at 12");
static_assert(offsetof(PluginDescriptor, quit) == 16, "quit at 16");
static_assert(offsetof(PluginDescriptor, hostWindow) == 20, "host window at 20");
static_assert(offsetof(PluginDescriptor, module) == 24, "module at 24");

const int kPluginDescriptorVersion = 0x10;

// Defined beside the callbacks it hands out (shell/lifecycle.cpp).
extern PluginDescriptor g_pluginDescriptor;

extern "C" PluginDescriptor* winampGetGeneralPurposePlugin();
