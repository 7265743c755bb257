#include "shell/plugin_descriptor.h"

#include "shell/lifecycle.h"
#include "vorlap_version.h"

PluginDescriptor g_pluginDescriptor = {
    kPluginDescriptorVersion,
    VORLAP_TITLE " - by the Vorlap developers",
    InitPlugin,
    ConfigPlugin,
    QuitPlugin,
    0,
    0,
};

extern "C" PluginDescriptor* winampGetGeneralPurposePlugin() {
    return &g_pluginDescriptor;
}
