// The description of libvemgraph that the host reads at load time: its
// function tables and the host names of their rows.
#include "host/libvembra.h"
#include "window/modes.h"

namespace {
// The numbers run from 1 in row order. No count travels with the array, so the row with the null
// name has to stay last and a new name goes before it.
const vembra_table_row rows[] = {
    {"vemgraph", 1},        {"m6show_vemg", 2},     {"show_vemg_nodes", 3}, {"show_nodes", 4},
    {"show_vemg_arcs", 5},  {"show_arcs", 6},       {"show_vemg_names", 7}, {"show_names", 8},
    {nullptr, 0},
};
// Ties the rows to libvemgraph_, the function they belong to; the all-null entry closes this array
// in the same way.
const vembra_table tables[] = {
    {"libvemgraph_", libvemgraph_, rows},
    {nullptr, nullptr, nullptr},
};
} // namespace

// A const at namespace scope would normally be private to its source file; extern "C" gives it
// external linkage and an unmangled name, so it can be looked up by that name.
extern "C" const vembra_plugin_desc vembra_plugin = {"libvemgraph", tables};

// One entry for each name in rows, in the same order, closed by a null pair. A command added there
// needs its text here too.
extern "C" const vembra_help_line vembra_plugin_help[] = {
    {"vemgraph", "vemgraph(graph=\"net.graph\", gmode=\"new\", window=0, wdim=[1000 1000], wpdim=[600 600]): "
                 "opens a graph window, loading the .graph file when given"},
    {"m6show_vemg", "m6show_vemg(g, name, arcs, window, 0, 0, node_labels, arc_labels): shows the graph of the "
                    "typed list g (see vemg_list) in a window, in study mode"},
    {"show_vemg_nodes", "show_vemg_nodes(numbers [, \"sup\"]): highlights nodes of the current graph window"},
    {"show_nodes", "show_nodes(numbers [, \"sup\"]): highlights nodes of the current graph window (\"sup\" adds)"},
    {"show_vemg_arcs", "show_vemg_arcs(numbers [, \"sup\"]): highlights arcs of the current graph window"},
    {"show_arcs", "show_arcs(numbers [, \"sup\"]): highlights arcs of the current graph window (\"sup\" adds)"},
    {"show_vemg_names", "show_vemg_names(\"arc\"|\"node\", keyword): the texts drawn at arcs or nodes"},
    {"show_names", "show_names(\"arc\"|\"node\", keyword): the texts drawn at arcs or nodes (\"time\", \"name\", "
                   "\"None\", ...)"},
    {nullptr, nullptr},
};
