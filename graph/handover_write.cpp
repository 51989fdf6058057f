// The host command m6show_vemg: the graph's typed list and seven more
// arguments are checked, written to the window's handover file and the
// window opened on it.
//
// The typed list: item 1 its field names, item 2 the graph name (unused),
// then 3 directed, 4 N, 5 tails, 6 heads, 7 node names, 8..14 node types,
// x, y, colours, diameters, borders, font sizes, 15 demands, 16 arc names,
// 17..20 arc colours, widths, highlighted widths, font sizes, 21..27 arc
// lengths, costs, min caps, max caps, q weights, q origins, weights,
// 28..32 the defaults, 33 node labels, 34 arc labels.  Rows have N or A
// entries; a string row of a graph without nodes (arcs) may be [].
#include "graph/handover.h"
#include "host/libvembra.h"
#include "host/vembra_graphics.h"
#include "window/modes.h"

#include <string>

namespace {

constexpr int list_arg = 1;

bool scalar_item(int item, int &value) {
    int number = list_arg, m = 0, n = 0, lr = 0;
    if (!getlistrhsvar_(&number, &item, const_cast<char *>("i"), &m, &n, &lr, 1) ||
        !check_list_scalar(list_arg, item, m, n))
        return false;
    value = istk(lr);
    return true;
}

bool int_row(int item, int count, std::vector<int> &out) {
    int number = list_arg, m = 0, n = 0, lr = 0;
    if (!getlistrhsvar_(&number, &item, const_cast<char *>("i"), &m, &n, &lr, 1) ||
        !check_list_row(list_arg, item, m, n) || !check_list_one_dim(list_arg, item, 2, m * n == 0 ? 0 : n, count))
        return false;
    out.assign(&istk(lr), &istk(lr) + count);
    return true;
}

bool real_row(int item, int count, std::vector<double> &out) {
    int number = list_arg, m = 0, n = 0, lr = 0;
    if (!getlistrhsvar_(&number, &item, const_cast<char *>("d"), &m, &n, &lr, 1) ||
        !check_list_row(list_arg, item, m, n) || !check_list_one_dim(list_arg, item, 2, m * n == 0 ? 0 : n, count))
        return false;
    out.assign(&stk(lr), &stk(lr) + count);
    return true;
}

bool string_row(int item, int count, std::vector<std::string> &out) {
    out.clear();
    if (count == 0)
        return true; // [] stands for no names
    int number = list_arg, m = 0, n = 0;
    char **strings = nullptr;
    if (!getlistrhsvar_(&number, &item, const_cast<char *>("S"), &m, &n, reinterpret_cast<int *>(&strings), 1) ||
        !check_list_one_dim(list_arg, item, 1, m, 1) || !check_list_one_dim(list_arg, item, 2, n, count))
        return false;
    out.assign(strings, strings + count);
    return true;
}

bool scalar_arg(int number, const char *type, int &lr) {
    int m = 0, n = 0;
    return getrhsvar_(&number, const_cast<char *>(type), &m, &n, &lr, 1) && check_scalar(number, m, n);
}

bool read_list(handover::Columns &c) {
    int m = 0, n = 0, lr = 0, number = list_arg;
    if (!getrhsvar_(&number, const_cast<char *>("t"), &m, &n, &lr, 1))
        return false;
    if (!scalar_item(3, c.directed) || !scalar_item(4, c.nodes))
        return false;
    if (c.nodes < 0 || c.nodes > GRAPH_COUNT_MAX) {
        Vemerror(36, "m6show_vemg: %d is not a possible number of nodes", c.nodes);
        return false;
    }
    int nodes = c.nodes, arcs = c.arcs;
    if (!int_row(5, arcs, c.tail) || !int_row(6, arcs, c.head) || !string_row(7, nodes, c.node_names))
        return false;
    std::vector<int> *node_ints[] = {&c.node_type,     &c.node_x,      &c.node_y,   &c.node_color,
                                     &c.node_diameter, &c.node_border, &c.node_font};
    for (int k = 0; k < 7; ++k)
        if (!int_row(8 + k, nodes, *node_ints[k]))
            return false;
    if (!real_row(15, nodes, c.node_demand) || !string_row(16, arcs, c.arc_names))
        return false;
    std::vector<int> *arc_ints[] = {&c.arc_color, &c.arc_width, &c.arc_hiwidth, &c.arc_font};
    for (int k = 0; k < 4; ++k)
        if (!int_row(17 + k, arcs, *arc_ints[k]))
            return false;
    for (int k = 0; k < 7; ++k)
        if (!real_row(21 + k, arcs, c.arc_reals[k]))
            return false;
    for (int k = 0; k < 5; ++k)
        if (!scalar_item(28 + k, c.defaults[k]))
            return false;
    if (c.node_labels && !string_row(33, nodes, c.node_label))
        return false;
    if (c.arc_labels && !string_row(34, arcs, c.arc_label))
        return false;
    return true;
}

} // namespace

extern "C" int intsshowvemg(char *name, unsigned long) {
    int eight = 8, one = 1;
    if (!checkrhs_(name, &eight, &eight, 0) || !checklhs_(name, &one, &one, 0))
        return 0;
    handover::Columns c;
    int lr = 0, m = 0, n = 0, two = 2;
    if (!getrhsvar_(&two, const_cast<char *>("c"), &m, &n, &lr, 1)) // the name, which does not travel
        return 0;
    int arcs = 0, window = 0, flag_nodes = 0, flag_arcs = 0;
    if (!scalar_arg(3, "i", lr))
        return 0;
    arcs = istk(lr);
    if (!scalar_arg(4, "i", lr))
        return 0;
    window = istk(lr);
    if (!scalar_arg(5, "i", lr) || !scalar_arg(6, "d", lr))
        return 0;
    c.unused_real = stk(lr);
    if (!scalar_arg(7, "i", lr))
        return 0;
    flag_nodes = istk(lr);
    if (!scalar_arg(8, "i", lr))
        return 0;
    flag_arcs = istk(lr);
    if (arcs < 0 || arcs > GRAPH_COUNT_MAX)
        return Vemerror(36, "%s: %d is not a possible number of arcs", name, arcs);
    if (window < 0 || window >= VEMBRA_MAX_WINDOWS)
        return Vemerror(36, "%s: window %d is not a window number (0 to %d)", name, window, VEMBRA_MAX_WINDOWS - 1);
    c.arcs = arcs;
    c.node_labels = flag_nodes == 1;
    c.arc_labels = flag_arcs == 1;
    if (!read_list(c))
        return 0;
    std::string problem = handover::check(c);
    if (!problem.empty())
        return cerro(problem.c_str());
    std::string why;
    std::string dir = handover::directory(why);
    std::string path = dir.empty() ? std::string() : handover::file_path(dir, window);
    if (dir.empty() || !handover::write_file(path, handover::encode(c), why)) {
        std::string message = std::string("Unable to write in temp directory \"") + get_vem_tmp_dir() + "\": " + why;
        return cerro(message.c_str());
    }
    int wdim[2] = {1000, 1000}, wpdim[2] = {600, 600};
    Myplexor(path.c_str(), wdim, wpdim, window, "rep", 1);
    intervem_.output_variable[1] = 0;
    putlhsvar_();
    return 0;
}
