#include "shell/plugin_descriptor.h"

#include "shell/lifecycle.h"

PluginDescriptor g_pluginDescriptor = {
    kPluginDescriptorVersion,
    "Vorlap v2.1 - by the Vorlap developers",
    InitPlugin,
    ConfigPlugin,
    QuitPlugin,
    0,
    0,
};

extern "C" PluginDescriptor* winampGetGeneralPurposePlugin() {
    return &g_pluginDescriptor;
}
