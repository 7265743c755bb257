#include "host/plugin_module.h"

// Provided by the linker (MinGW and MSVC alike): the base of this module.
extern "C" IMAGE_DOS_HEADER __ImageBase;

HINSTANCE PluginModule() {
    return (HINSTANCE)&__ImageBase;
}
