// Reading a handed-over graph into a window: the file is decoded and
// checked whole before the window changes, so a truncated or hostile file
// gives one clear message and leaves the window as it was.
#include "graph/graph_file_lines.h"
#include "graph/handover.h"
#include "host/libvembra.h"
#include "host/vembra_layout.h"
#include "window/dialog.h"
#include "window/draw.h"
#include "window/modes.h"

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

using graph_file::font_known;

char *copy_or_null(const std::string &s) {
    if (s.empty())
        return nullptr;
    char *copy = vemgraph_strdup(s.c_str());
    if (!copy)
        throw std::bad_alloc();
    return copy;
}

// A graph handed over without positions (every node at the origin) is
// laid out by the host's layout service, in the square the grid would
// fill; when the service refuses (too large, no engine) the grid of the
// file reader places the nodes instead.
void lay_out(PlexorGraph *pg) {
    Graph *g = pg->graph;
    if (g->node_number < 2)
        return;
    std::vector<Node *> nodes;
    for (Mylink *cell = g->nodes->head; cell; cell = cell->next) {
        Node *node = static_cast<Node *>(cell->element);
        if (node->x != 0 || node->y != 0)
            return;
        nodes.push_back(node);
    }
    std::vector<int> tail, head;
    for (Mylink *cell = g->arcs->head; cell; cell = cell->next) {
        const Arc *arc = static_cast<Arc *>(cell->element);
        tail.push_back(arc->tail->number);
        head.push_back(arc->head->number);
    }
    double d = g->node_diameter;
    std::vector<double> x(nodes.size()), y(nodes.size());
    char err[256];
    if (vembra_graph_layout(static_cast<int>(nodes.size()), static_cast<int>(tail.size()), tail.data(),
                            head.data(), "dot", 2 * d, 2 * d, pg->width - 2 * d, pg->height - 2 * d, x.data(),
                            y.data(), err, sizeof err) != 0)
        return;
    for (Node *node : nodes) {
        double r = (node->diameter ? node->diameter : d) / 2;
        auto i = static_cast<std::size_t>(node->number - 1);
        node->x = static_cast<int>(std::lround(x[i] - r));
        node->y = static_cast<int>(std::lround(y[i] - r));
    }
}

// The graph of the columns in a new record, or NULL after the message.
PlexorGraph *build(const handover::Columns &c) {
    PlexorGraph *pg = AllocPlexorGraph("pipo");
    if (!pg)
        return nullptr;
    Graph *g = pg->graph;
    try {
        g->directed = c.directed;
        g->node_diameter = c.defaults[0] < 1 ? 20 : c.defaults[0];
        g->node_border = c.defaults[1] < 1 ? 2 : c.defaults[1];
        g->arc_width = c.defaults[2] < 1 ? 1 : c.defaults[2];
        g->arc_hiwidth = c.defaults[3] < 1 ? 3 : c.defaults[3];
        g->font_size = font_known(c.defaults[4]) ? c.defaults[4] : 12;
        graph_file::create_numbered(g, c.arcs, c.nodes);
        for (int k = 1; k <= c.nodes; ++k) {
            auto i = static_cast<std::size_t>(k - 1);
            Node *node = GetNode(k, g);
            node->name = copy_or_null(c.node_names[i]);
            if (c.node_labels)
                node->label = copy_or_null(c.node_label[i]);
            node->type = c.node_type[i];
            if (node->type == NODE_SOURCE && push_front_checked(g->sources, node))
                g->source_number += 1;
            else if (node->type == NODE_SINK && push_front_checked(g->sinks, node))
                g->sink_number += 1;
            node->x = c.node_x[i];
            node->y = c.node_y[i];
            node->color = c.node_color[i];
            node->diameter = c.node_diameter[i] < 0 ? 0 : c.node_diameter[i];
            node->border = c.node_border[i] < 0 ? 0 : c.node_border[i];
            node->font_size = font_known(c.node_font[i]) ? c.node_font[i] : 0;
            node->demand = c.node_demand[i];
        }
        for (int k = 1; k <= c.arcs; ++k) {
            auto i = static_cast<std::size_t>(k - 1);
            Arc *arc = GetArc(k, g);
            arc->name = copy_or_null(c.arc_names[i]);
            if (c.arc_labels)
                arc->label = copy_or_null(c.arc_label[i]);
            arc->head = GetNode(c.head[i], g);
            arc->tail = GetNode(c.tail[i], g);
            if (!arc->head || !arc->tail) {
                PlexorMessage("Bad node name while reading arc %d in graph file\n", k);
                PlexorAlert();
                DestroyPlexorGraph(pg);
                return nullptr;
            }
            arc->color = c.arc_color[i];
            arc->width = c.arc_width[i] < 0 ? 0 : c.arc_width[i];
            arc->hiwidth = c.arc_hiwidth[i] < 0 ? 0 : c.arc_hiwidth[i];
            arc->font_size = font_known(c.arc_font[i]) ? c.arc_font[i] : 0;
            double *reals[] = {&arc->length,   &arc->cost,     &arc->min_cap, &arc->max_cap,
                               &arc->q_weight, &arc->q_origin, &arc->weight};
            for (int r = 0; r < 7; ++r)
                *reals[r] = c.arc_reals[r][i];
        }
    } catch (const std::bad_alloc &) {
        vemprint("Running out of memory\n");
        DestroyPlexorGraph(pg);
        return nullptr;
    }
    return pg;
}

PlexorGraph *load_comm_graph(int window, const char *path, int flag) {
    handover::Columns c;
    std::string bytes, why;
    try {
        if (!handover::read_file(path ? path : "", bytes, why)) {
            PlexorMessage("Unable to read transmited graph in file \"%s\" ", path ? path : "");
            PlexorAlert();
            return nullptr;
        }
        why = handover::decode(bytes, c);
    } catch (const std::bad_alloc &) {
        vemprint("Running out of memory\n");
        return nullptr;
    }
    if (!why.empty()) {
        vemprint("failed to read graph \n");
        PlexorMessage("The transmitted graph in file \"%s\" cannot be read: %s", path, why.c_str());
        PlexorAlert();
        return nullptr;
    }
    // Arc ends are checked before the window changes, with the arc's
    // position as the reader has always named it.
    for (int k = 0; k < c.arcs; ++k) {
        auto i = static_cast<std::size_t>(k);
        if (c.head[i] < 1 || c.head[i] > c.nodes || c.tail[i] < 1 || c.tail[i] > c.nodes) {
            PlexorMessage("Bad node name while reading arc %d in graph file\n", k + 1);
            PlexorAlert();
            return nullptr;
        }
    }
    if (PlexorGraph *old = get_graph_win(window)) {
        if (flag == 1 && old->mode == MODE_MODIFY) {
            PlexorMessage("There is a modified graph");
            PlexorAlert();
            return nullptr;
        }
        if (flag != 1 && (old->mode == MODE_STUDY || old->mode == MODE_MODIFY)) {
            PlexorMessage("There is already a loaded graph");
            PlexorAlert();
            return nullptr;
        }
        if (old->mode == MODE_STUDY)
            StudyQuit(window);
    }
    PlexorGraph *pg = build(c);
    if (!pg)
        return nullptr;
    pg->window = window;
    try {
        lay_out(pg);
    } catch (const std::bad_alloc &) {
        // Without room for the layout the grid places the nodes.
    }
    if (!SetupGraph(pg) || !set_graph_win(window, pg)) {
        DestroyPlexorGraph(pg);
        return nullptr;
    }
    pg->mode = MODE_STUDY;
    DisplayMenu(window, MODE_STUDY);
    ComputeBox(pg);
    DrawGraph(pg);
    SetGraphWinName(window, pg->graph->name);
    return pg;
}

} // namespace

// Memory running out inside the host's services (a drawing, a dialog)
// ends the load here: an exception never leaves the library.  The window
// then holds the new graph only when it was registered before.
extern "C" PlexorGraph *LoadCommGraph(int window, const char *path, int flag) {
    PlexorGraph *before = get_graph_win(window);
    try {
        return load_comm_graph(window, path, flag);
    } catch (const std::bad_alloc &) {
        std::fputs("Running out of memory\n", stderr);
        PlexorGraph *now = get_graph_win(window);
        return now != before ? now : nullptr;
    }
}
