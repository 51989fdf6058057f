// The description of tavolib that the host reads at load time: its function
// tables and the host names of their rows.
#include "host/libvembra.h"

namespace {
const vembra_table tables[] = {
    {nullptr, nullptr, nullptr},
};
} // namespace

extern "C" const vembra_plugin_desc vembra_plugin = {"tavolib", tables};
