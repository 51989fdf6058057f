// layout.cpp -- vembra_graph_layout: node positions from Graphviz's
// layout engines (host/vembra_layout.h).
//
// One Graphviz context lives for the run, made with the two layout
// plug-ins only; it is freed at exit so a leak checker sees nothing.  Graphviz
// reports faults through a process-wide handler: it is pointed at a buffer
// for the length of a call, so nothing reaches stderr and the message goes
// to the caller.
#include "host/vembra_layout.h"

#include <graphviz/gvc.h>
#include <graphviz/gvplugin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

extern "C" {
extern gvplugin_library_t gvplugin_dot_layout_LTX_library;
extern gvplugin_library_t gvplugin_neato_layout_LTX_library;
}

namespace {

// The engines: dot from the first plug-in, the others from the second.
const lt_symlist_t layout_plugins[] = {
    {"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library},
    {"gvplugin_neato_layout_LTX_library", &gvplugin_neato_layout_LTX_library},
    {nullptr, nullptr},
};

GVC_t *context = nullptr;
std::string engine_messages;

void release_context() {
    if (context) gvFreeContext(context);
    context = nullptr;
}

int collect_message(char *text) {
    if (engine_messages.size() < 1000) engine_messages += text ? text : "";
    return 0;
}

void say(char *err, size_t errlen, const std::string &text) {
    if (err && errlen) std::snprintf(err, errlen, "%s", text.c_str());
}

bool known_engine(const std::string &name) {
    static const char *const engines[] = {"dot", "neato", "fdp", "sfdp", "circo", "twopi"};
    for (const char *e : engines)
        if (name == e) return true;
    return false;
}

std::string first_line(std::string text) {
    text = text.substr(0, text.find('\n'));
    return text.empty() ? "the layout engine failed" : text;
}

// Lays the graph out; node positions in points (y upward) into px, py.
bool run_engine(int n, int m, const int *tail, const int *head, const std::string &engine,
                std::vector<double> &px, std::vector<double> &py, std::string &error) {
    if (!context) {
        context = gvContextPlugins(layout_plugins, 0);
        if (!context) {
            error = "Graphviz could not start";
            return false;
        }
        std::atexit(release_context);
    }
    Agraph_t *g = agopen(const_cast<char *>("g"), Agdirected, nullptr);
    if (!g) {
        error = "Graphviz could not make a graph";
        return false;
    }
    std::vector<Agnode_t *> nodes(size_t(n), nullptr);
    bool ok = true;
    for (int k = 0; k < n && ok; ++k) {
        std::string name = "n" + std::to_string(k + 1);
        nodes[size_t(k)] = agnode(g, const_cast<char *>(name.c_str()), 1);
        ok = nodes[size_t(k)] != nullptr;
    }
    for (int k = 0; k < m && ok; ++k)
        ok = agedge(g, nodes[size_t(tail[k] - 1)], nodes[size_t(head[k] - 1)], nullptr, 1) != nullptr;
    if (ok && gvLayout(context, g, engine.c_str()) == 0) {
        for (int k = 0; k < n; ++k) {
            px[size_t(k)] = ND_coord(nodes[size_t(k)]).x;
            py[size_t(k)] = ND_coord(nodes[size_t(k)]).y;
        }
        gvFreeLayout(context, g);
    } else {
        ok = false;
        error = first_line(engine_messages);
    }
    agclose(g);
    return ok;
}

} // namespace

extern "C" int vembra_graph_layout(int node_count, int arc_count, const int *tail, const int *head,
                                   const char *engine, double xmin, double ymin, double xmax, double ymax,
                                   double *x, double *y, char *err, size_t errlen) {
    say(err, errlen, "");
    std::string name = engine && *engine ? engine : "dot";
    if (!known_engine(name)) {
        say(err, errlen, "unknown layout engine \"" + name.substr(0, 40) + "\"");
        return -1;
    }
    if (node_count < 0 || arc_count < 0 || (node_count > 0 && (!x || !y)) || (arc_count > 0 && (!tail || !head))) {
        say(err, errlen, "bad arguments to the layout");
        return -1;
    }
    if (node_count > VEMBRA_LAYOUT_MAX_NODES || arc_count > VEMBRA_LAYOUT_MAX_ARCS) {
        say(err, errlen, "the graph is too large for automatic layout (at most " +
                             std::to_string(VEMBRA_LAYOUT_MAX_NODES) + " nodes and " +
                             std::to_string(VEMBRA_LAYOUT_MAX_ARCS) + " arcs)");
        return -1;
    }
    if (!(std::isfinite(xmin) && std::isfinite(xmax) && std::isfinite(ymin) && std::isfinite(ymax) && xmin <= xmax &&
          ymin <= ymax)) {
        say(err, errlen, "the layout's rectangle must be finite and not reversed");
        return -1;
    }
    for (int k = 0; k < arc_count; ++k)
        if (tail[k] < 1 || tail[k] > node_count || head[k] < 1 || head[k] > node_count) {
            say(err, errlen, "arc " + std::to_string(k + 1) + " has an end that is no node");
            return -1;
        }
    if (node_count == 0) return 0;
    try {
        std::vector<double> px(static_cast<size_t>(node_count)), py(static_cast<size_t>(node_count));
        std::string error;
        engine_messages.clear();
        struct Handler { // the process-wide message handler, back on every path
            agusererrf before = agseterrf(collect_message);
            ~Handler() { agseterrf(before); }
        } handler;
        bool ok = run_engine(node_count, arc_count, tail, head, name, px, py, error);
        if (!ok) {
            say(err, errlen, error);
            return -1;
        }
        // Even scale into the rectangle, centred; one node goes in the middle.
        double lo_x = *std::min_element(px.begin(), px.end()), hi_x = *std::max_element(px.begin(), px.end());
        double lo_y = *std::min_element(py.begin(), py.end()), hi_y = *std::max_element(py.begin(), py.end());
        double sx = hi_x > lo_x ? (xmax - xmin) / (hi_x - lo_x) : INFINITY;
        double sy = hi_y > lo_y ? (ymax - ymin) / (hi_y - lo_y) : INFINITY;
        double s = std::min(sx, sy);
        if (!std::isfinite(s)) s = 0;
        double cx = (xmin + xmax) / 2, cy = (ymin + ymax) / 2, mx = (lo_x + hi_x) / 2, my = (lo_y + hi_y) / 2;
        for (int k = 0; k < node_count; ++k) {
            x[k] = cx + (px[size_t(k)] - mx) * s;
            y[k] = cy + (py[size_t(k)] - my) * s;
        }
        return 0;
    } catch (const std::bad_alloc &) {
        say(err, errlen, "running out of memory in the layout");
        return -1;
    }
}
