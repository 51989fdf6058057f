// Reading a .graph file: the lines are taken whole first (each checked
// against the line limit), then the header, the nodes (first pass, with
// the name table) and the arcs (second pass, ends looked up by name).  A
// file that is not a correct graph gives one alert and leaves nothing.
#include "graph/graph_file_lines.h"
#include "host/vembra_files.h"
#include "window/dialog.h"
#include "window/draw.h"
#include "window/modes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using graph_file::font_known;
using graph_file::Lines;

namespace {

// Arcs start at index 11, the twelfth line. Each takes two lines, and six more lines separate them
// from the nodes, which take three each.
constexpr int header_lines = 11;
constexpr int node_header_lines = 6;

using graph_file::BadFile;

// Fails the read: the alert is shown once, where the fault is found.
[[noreturn]] void bad(const char *format, int line) {
    PlexorMessage(format, line);
    PlexorAlert();
    throw BadFile{};
}

// The graph-wide sizes: values that cannot be drawn become the defaults.
void settle_defaults(Graph *g) {
    if (g->node_diameter <= 0) g->node_diameter = 20;
    if (g->node_border <= 0) g->node_border = 2;
    if (g->arc_width <= 0) g->arc_width = 1;
    if (g->arc_hiwidth <= 0) g->arc_hiwidth = 3;
    if (!font_known(g->font_size)) g->font_size = 12;
}

// The index counts from 0, while alerts count lines from 1. The pointer returned belongs to lines,
// which must outlive the Fields reading it.
const char *line_at(const Lines &lines, int index) {
    if (index >= static_cast<int>(lines.size()))
        bad("Bad graph file. It ends after line %d, before all its arcs and nodes", static_cast<int>(lines.size()));
    return lines[static_cast<std::size_t>(index)].c_str();
}

void read_node(const Lines &lines, int first, Node *node) {
    graph_file::Fields f(line_at(lines, first), first + 1);
    std::string name = f.name();
    node->name = vemgraph_strdup(name.c_str()); // out of memory: stays unnamed
    // The type may be left out; the node is then plain.
    node->type = f.more() ? f.integer() : NODE_PLAIN;
    graph_file::Fields g(line_at(lines, first + 1), first + 2);
    node->x = g.integer();
    node->y = g.integer();
    node->color = g.integer();
    node->diameter = std::max(g.integer(), 0);
    node->border = std::max(g.integer(), 0);
    int font = g.integer();
    // A font size that cannot be drawn is stored as 0, and a negative diameter or border becomes 0
    // as well.
    node->font_size = font_known(font) ? font : 0;
    graph_file::Fields h(line_at(lines, first + 2), first + 3);
    node->demand = h.real();
}

// Sorting brings equal names next to each other, so comparing neighbours finds a duplicate without
// testing every pair. Unnamed nodes are left out.
void check_unique_names(Graph *g) {
    if (g->node_number < 2)
        return;
    std::vector<const char *> names;
    for (int k = 1; k <= g->node_number; ++k)
        if (const char *name = GetNode(k, g)->name)
            names.push_back(name);
    std::sort(names.begin(), names.end(),
              [](const char *a, const char *b) { return std::strcmp(a, b) < 0; });
    for (std::size_t k = 1; k < names.size(); ++k) {
        if (std::strcmp(names[k - 1], names[k]) == 0) {
            PlexorMessage("Bad graph file. Node \"%s\" is duplicated", names[k]);
            PlexorAlert();
            throw BadFile{};
        }
    }
}

// Searches the table that read_into fills with node names, so every node must be read before the
// first arc.
Node *find_end(char *name, const char *arc_name) {
    MyEntry *entry = myhsearch(name, nullptr, MYH_FIND);
    if (!entry) {
        PlexorMessage("Bad graph file. Node \"%s\" referenced by arc \"%s\" not found", name, arc_name);
        PlexorAlert();
        throw BadFile{};
    }
    return static_cast<Node *>(entry->data);
}

void read_arc(const Lines &lines, int first, Arc *arc) {
    graph_file::Fields f(line_at(lines, first), first + 1);
    // The three names are read from left to right, in the order of the file: arc, tail, head.
    std::string name = f.name(), tail = f.name(), head = f.name();
    arc->name = vemgraph_strdup(name.c_str());
    // Unlike a node, an arc is not left unnamed when memory runs out: the read ends.
    if (!arc->name)
        throw std::bad_alloc();
    arc->color = f.integer();
    arc->width = std::max(f.integer(), 0);
    arc->hiwidth = std::max(f.integer(), 0);
    int font = f.integer();
    arc->font_size = font_known(font) ? font : 0;
    arc->head = find_end(head.data(), name.c_str());
    arc->tail = find_end(tail.data(), name.c_str());
    graph_file::Fields g(line_at(lines, first + 1), first + 2);
    // The order of this array is the order of the numbers on the arc's second line.
    double *reals[] = {&arc->cost,     &arc->min_cap,  &arc->max_cap, &arc->length,
                       &arc->q_weight, &arc->q_origin, &arc->weight};
    for (double *r : reals)
        *r = g.real();
}

int count_at(const Lines &lines, int index, const char *what) {
    graph_file::Fields f(line_at(lines, index), index + 1);
    int count = f.integer();
    // Checked before anything is allocated or any line index is computed from the count.
    if (count < 0 || count > GRAPH_COUNT_MAX) {
        PlexorMessage("Bad graph file. Line %d: %d is not a possible number of %s", index + 1, count, what);
        PlexorAlert();
        throw BadFile{};
    }
    return count;
}

void read_into(const Lines &lines, PlexorGraph *pg) {
    Graph *g = pg->graph;
    graph_file::Fields defaults(line_at(lines, 1), 2);
    g->directed = defaults.integer() ? 1 : 0;
    g->node_diameter = defaults.integer();
    g->node_border = defaults.integer();
    g->arc_width = defaults.integer();
    g->arc_hiwidth = defaults.integer();
    g->font_size = defaults.integer();
    settle_defaults(g);
    int arcs = count_at(lines, 3, "arcs");
    int nodes = count_at(lines, 5, "nodes");
    // Called only for its check that the header is complete.
    line_at(lines, header_lines - 1);
    graph_file::create_numbered(g, arcs, nodes);
    // With 2 arcs the first node is at index 11 + 4 + 6 = 21, and the second at 24. Nodes are read
    // first although they come later in the file, because arcs find their ends by name.
    int first_node = header_lines + 2 * arcs + node_header_lines;
    for (int k = 1; k <= nodes; ++k) {
        Node *node = GetNode(k, g);
        read_node(lines, first_node + 3 * (k - 1), node);
        if (node->name)
            myhsearch(node->name, node, MYH_ENTER);
        // The counter rises only when the node really entered the list, so the two stay equal.
        if (node->type == NODE_SOURCE && push_front_checked(g->sources, node))
            g->source_number += 1;
        else if (node->type == NODE_SINK && push_front_checked(g->sinks, node))
            g->sink_number += 1;
    }
    // Must come before the arcs: with two nodes of one name, an arc's end would be ambiguous.
    check_unique_names(g);
    for (int k = 1; k <= arcs; ++k)
        read_arc(lines, header_lines + 2 * (k - 1), GetArc(k, g));
}

} // namespace

// Returns a graph the caller owns, or null once everything made here has been released. The file
// is not closed.
extern "C" PlexorGraph *ReadGraphFile(FILE *file) {
    PlexorGraph *pg = AllocPlexorGraph("");
    if (!pg)
        return nullptr;
    // Tells the clean-up below whether there is a table to destroy, since a read can fail before
    // it is made.
    bool made_table = false;
    try {
        Lines lines;
        int long_line = graph_file::read_lines(file, lines);
        if (long_line > 0)
            bad("Bad graph file. Line %d is longer than 5119 characters", long_line);
        const int nodes = count_at(lines, 5, "nodes");
        const int arcs = count_at(lines, 3, "arcs");
        // A short file declaring large counts ends here, before a table or
        // a record is made for them.
        long long last = header_lines - 1;
        if (arcs > 0)
            last = header_lines + 2LL * arcs - 1;
        // For 2 arcs and 3 nodes, last is 11 + 4 + 6 + 9 - 1 = 29, so the file needs at least 30
        // lines. Without nodes the 6 separating lines are not required, and 2 arcs need only 15
        // lines.
        if (nodes > 0)
            last = header_lines + 2LL * arcs + node_header_lines + 3LL * nodes - 1;
        line_at(lines, static_cast<int>(last));
        // One more than the node count, so a graph without nodes still asks for a table of nonzero
        // size.
        made_table = myhcreate(nodes + 1) != 0;
        if (!made_table)
            throw std::bad_alloc();
        read_into(lines, pg);
        myhdestroy();
        return pg;
    } catch (const BadFile &) {
    } catch (const std::bad_alloc &) {
        std::fputs("Running out of memory\n", stderr);
    }
    // The table goes before the graph, because its entries point at the graph's nodes.
    if (made_table)
        myhdestroy();
    // Arcs and nodes were put in the graph as they were made, so this releases a half-read graph
    // too.
    DestroyPlexorGraph(pg);
    return nullptr;
}
