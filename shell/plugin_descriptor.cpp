/*
 * Hands the player the plug-in's callback record.
 */
#include "shell/plugin_descriptor.h"

// Not a copy: InitPlugin reads the hostWindow stored through this pointer.
extern "C" PluginDescriptor* winampGetGeneralPurposePlugin() {
    return &g_pluginDescriptor;
}
