// layout.cpp -- vembra_graph_layout: node positions from Graphviz's dot
// engine (host/vembra_layout.h).
//
// Graphviz is opened on first use with its names kept local (RTLD_LOCAL):
// in the process's global scope its exports would stand in for the
// plug-ins' functions of the same names.  One context lives for the run,
// made with the dot plug-in only (the other engines' plug-in exports
// solve and norm, which the test programs that link tavolib resolve to
// tavolib's own), and is freed at exit so a leak checker
// sees nothing.  Graphviz reports faults through a process-wide handler:
// it points at a buffer for the length of a call, so nothing reaches
// stderr and the message goes to the caller.
#include "host/vembra_layout.h"

#include <graphviz/gvc.h>
#include <graphviz/gvplugin.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// The Graphviz calls used, found in the libraries opened.
struct Graphviz {
    GVC_t *(*context_plugins)(const lt_symlist_t *, int) = nullptr;
    int (*free_context)(GVC_t *) = nullptr;
    Agraph_t *(*open)(char *, Agdesc_t, Agdisc_t *) = nullptr;
    Agnode_t *(*node)(Agraph_t *, char *, int) = nullptr;
    Agedge_t *(*edge)(Agraph_t *, Agnode_t *, Agnode_t *, char *, int) = nullptr;
    int (*close)(Agraph_t *) = nullptr;
    int (*layout)(GVC_t *, graph_t *, const char *) = nullptr;
    int (*free_layout)(GVC_t *, graph_t *) = nullptr;
    agusererrf (*set_error_handler)(agusererrf) = nullptr;
    const Agdesc_t *directed = nullptr;
    lt_symlist_t plugins[2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    GVC_t *context = nullptr;
    bool tried = false;
};

Graphviz gv;

void release_context() {
    if (gv.context) gv.free_context(gv.context);
    gv.context = nullptr;
}

template <class F> bool find(void *library, const char *name, F &out) {
    out = library ? reinterpret_cast<F>(dlsym(library, name)) : nullptr;
    return out != nullptr;
}

// Opens Graphviz once; false when it is not installed as expected.
bool open_graphviz() {
    if (gv.tried) return gv.context != nullptr;
    gv.tried = true;
    void *cgraph = dlopen("libcgraph.so.6", RTLD_NOW | RTLD_LOCAL);
    void *gvc = dlopen("libgvc.so.6", RTLD_NOW | RTLD_LOCAL);
    void *dot = dlopen(VEMBRA_GRAPHVIZ_PLUGIN_DIR "/libgvplugin_dot_layout.so.6", RTLD_NOW | RTLD_LOCAL);
    void *library = nullptr;
    bool ok = find(gvc, "gvContextPlugins", gv.context_plugins) && find(gvc, "gvFreeContext", gv.free_context) &&
              find(gvc, "gvLayout", gv.layout) && find(gvc, "gvFreeLayout", gv.free_layout) &&
              find(cgraph, "agopen", gv.open) && find(cgraph, "agnode", gv.node) && find(cgraph, "agedge", gv.edge) &&
              find(cgraph, "agclose", gv.close) && find(cgraph, "agseterrf", gv.set_error_handler) &&
              find(cgraph, "Agdirected", gv.directed) && find(dot, "gvplugin_dot_layout_LTX_library", library);
    if (!ok) return false;
    gv.plugins[0] = {"gvplugin_dot_layout_LTX_library", library};
    gv.context = gv.context_plugins(gv.plugins, 0);
    if (gv.context) std::atexit(release_context);
    return gv.context != nullptr;
}

std::string engine_messages;

int collect_message(char *text) {
    if (engine_messages.size() < 1000) engine_messages += text ? text : "";
    return 0;
}

void say(char *err, size_t errlen, const std::string &text) {
    if (err && errlen) std::snprintf(err, errlen, "%s", text.c_str());
}

std::string first_line(std::string text) {
    text = text.substr(0, text.find('\n'));
    return text.empty() ? "the layout engine failed" : text;
}

// The arcs that close a circuit in a depth-first search from node 1, 2,
// ...: dot turns these round itself, but leaks memory for each one it
// turns (Graphviz 2.42), so they are handed to it turned already -- the
// same ranking, nothing lost.
std::vector<bool> back_arcs(int n, int m, const int *tail, const int *head) {
    std::vector<int> first(static_cast<size_t>(n) + 2, 0), order(static_cast<size_t>(m));
    for (int k = 0; k < m; ++k) ++first[size_t(tail[k]) + 1];
    for (int v = 1; v <= n + 1; ++v) first[size_t(v)] += first[size_t(v) - 1];
    std::vector<int> fill(first.begin(), first.end());
    for (int k = 0; k < m; ++k) order[size_t(fill[size_t(tail[k])]++)] = k;
    std::vector<char> state(size_t(n) + 1, 0); // 0 new, 1 on the path, 2 done
    std::vector<int> next(first.begin(), first.end()), path;
    std::vector<bool> back(size_t(m), false);
    for (int root = 1; root <= n; ++root) {
        if (state[size_t(root)]) continue;
        state[size_t(root)] = 1;
        path.push_back(root);
        while (!path.empty()) {
            int v = path.back();
            if (next[size_t(v)] == first[size_t(v) + 1]) {
                state[size_t(v)] = 2;
                path.pop_back();
                continue;
            }
            int k = order[size_t(next[size_t(v)]++)], w = head[k];
            if (state[size_t(w)] == 1) {
                back[size_t(k)] = true;
            } else if (state[size_t(w)] == 0) {
                state[size_t(w)] = 1;
                path.push_back(w);
            }
        }
    }
    return back;
}

// Lays the graph out; node positions in points (y upward) into px, py.
bool run_engine(int n, int m, const int *tail, const int *head, const std::string &engine,
                std::vector<double> &px, std::vector<double> &py, std::string &error) {
    if (!open_graphviz()) {
        error = "Graphviz's dot engine is not available (libgraphviz-dev)";
        return false;
    }
    Agraph_t *g = gv.open(const_cast<char *>("g"), *gv.directed, nullptr);
    if (!g) {
        error = "Graphviz could not make a graph";
        return false;
    }
    // Closed however this ends: a failed allocation below throws.
    struct Closer {
        Agraph_t *g;
        ~Closer() { gv.close(g); }
    } closer{g};
    std::vector<Agnode_t *> nodes(size_t(n), nullptr);
    bool ok = true;
    for (int k = 0; k < n && ok; ++k) {
        std::string name = "n" + std::to_string(k + 1);
        nodes[size_t(k)] = gv.node(g, const_cast<char *>(name.c_str()), 1);
        ok = nodes[size_t(k)] != nullptr;
    }
    std::vector<bool> back = back_arcs(n, m, tail, head);
    for (int k = 0; k < m && ok; ++k) {
        if (tail[k] == head[k]) continue; // a loop does not move its node
        int from = back[size_t(k)] ? head[k] : tail[k], to = back[size_t(k)] ? tail[k] : head[k];
        ok = gv.edge(g, nodes[size_t(from - 1)], nodes[size_t(to - 1)], nullptr, 1) != nullptr;
    }
    if (ok && gv.layout(gv.context, g, engine.c_str()) == 0) {
        for (int k = 0; k < n; ++k) {
            px[size_t(k)] = ND_coord(nodes[size_t(k)]).x;
            py[size_t(k)] = ND_coord(nodes[size_t(k)]).y;
        }
        gv.free_layout(gv.context, g);
    } else {
        ok = false;
        error = first_line(engine_messages);
    }
    return ok;
}

} // namespace

extern "C" int vembra_graph_layout(int node_count, int arc_count, const int *tail, const int *head,
                                   const char *engine, double xmin, double ymin, double xmax, double ymax,
                                   double *x, double *y, char *err, size_t errlen) {
    say(err, errlen, "");
    std::string name = engine && *engine ? engine : "dot";
    if (name != "dot") {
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
        if (!open_graphviz()) {
            say(err, errlen, "Graphviz's dot engine is not available (libgraphviz-dev)");
            return -1;
        }
        struct Handler { // the process-wide message handler, back on every path
            agusererrf before = gv.set_error_handler ? gv.set_error_handler(collect_message) : nullptr;
            ~Handler() {
                if (gv.set_error_handler) gv.set_error_handler(before);
            }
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
