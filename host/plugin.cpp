// The description of tavolib that the host reads at load time: its function
// tables and the host names of their rows.
#include "host/libvembra.h"
#include "host/table_functions.h"

namespace {

// Rows of maxplusc_, one line each, as in the table of maxplusc.cpp.
const vembra_table_row maxplusc_rows[] = {
    {"Howard", 1},
    {"Semi_Howard", 2},
    {"Karp", 3},
    {"Max_Full", 4},
    {"in_span", 5},
    {"weakbasis", 6},
    {"include_span", 7},
    {"product", 8},
    {"rowbasis", 9},
    {"solve2", 10},
    {"solve3", 11},
    {"weakbasis2", 12},
    {"star", 13},
    {"plus", 14},
    {"hFordBellman", 15},
    {nullptr, 0},
};

const vembra_table tables[] = {
    {"maxplusc_", maxplusc_, maxplusc_rows},
    {nullptr, nullptr, nullptr},
};

} // namespace

extern "C" const vembra_plugin_desc vembra_plugin = {"tavolib", tables};

// The help lines (vembra_plugin_help) are in plugin_help.cpp.
