// The "Critical" command of the "Graph" menu: the arcs' times as the
// weights of x(k+1) = A x(k), the circuits of greatest mean found by the
// host's critical-circuit service, and those arcs highlighted as
// show_arcs highlights them.
#include "host/vembra_critical.h"
#include "window/dialog.h"
#include "window/draw.h"
#include "window/draw_host.h"
#include "window/modes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

const char *plural(int count) { return count == 1 ? "" : "s"; }

void say(PlexorGraph *pg, const char *text, int skipped) {
    char line[256];
    if (skipped > 0)
        std::snprintf(line, sizeof line, "Critical: %s (%d arc%s without a finite time left out)", text, skipped,
                      plural(skipped));
    else
        std::snprintf(line, sizeof line, "Critical: %s", text);
    SetTitle(pg->window, pg->mode, line);
}

// The arcs with a finite time and their ends' indices 1..nodes; an edge
// of an undirected graph is listed twice, once each way.
struct Weighted {
    std::vector<Arc *> arcs;
    std::vector<int> tail, head;
    std::vector<double> time;
    int nodes = 0, skipped = 0;
};

// A node's index is its number, 1..node_number along the list as
// RenumberGraph leaves them; a node whose number is out of range or taken
// (never seen) gets one past them through a map.
class NodeIndex {
  public:
    explicit NodeIndex(const Graph *g) : by_number_(static_cast<size_t>(std::max(g->node_number, 0)) + 1) {
        count_ = static_cast<int>(by_number_.size()) - 1;
        for (Mylink *cell = g->nodes->head; cell; cell = cell->next) {
            const Node *node = static_cast<const Node *>(cell->element);
            if (node->number >= 1 && node->number <= count_ && !by_number_[static_cast<size_t>(node->number)])
                by_number_[static_cast<size_t>(node->number)] = node;
            else
                others_.emplace(node, count_ + 1 + static_cast<int>(others_.size()));
        }
    }
    int size() const { return count_ + static_cast<int>(others_.size()); }
    // 0 for a node that is not in the graph's list.
    int operator()(const Node *node) const {
        if (node && node->number >= 1 && node->number <= count_ && by_number_[static_cast<size_t>(node->number)] == node)
            return node->number;
        auto found = others_.find(node);
        return found == others_.end() ? 0 : found->second;
    }

  private:
    std::vector<const Node *> by_number_;
    std::unordered_map<const Node *, int> others_;
    int count_ = 0;
};

Weighted weighted_arcs(const Graph *g) {
    Weighted w;
    const NodeIndex index(g);
    w.nodes = index.size();
    for (Mylink *cell = g->arcs->head; cell; cell = cell->next) {
        Arc *arc = static_cast<Arc *>(cell->element);
        int t = index(arc->tail), h = index(arc->head);
        if (t == 0 || h == 0)
            continue; // an arc without both ends is no part of any circuit
        if (!std::isfinite(arc->cost)) {
            w.skipped += 1;
            continue;
        }
        for (int way = 0; way < (g->directed || t == h ? 1 : 2); ++way) {
            w.arcs.push_back(arc);
            w.tail.push_back(way ? h : t);
            w.head.push_back(way ? t : h);
            w.time.push_back(arc->cost);
        }
    }
    return w;
}

} // namespace

extern "C" void ShowCritical(PlexorGraph *pg) {
    if (!pg || !pg->graph)
        return;
    const Weighted w = weighted_arcs(pg->graph);
    std::vector<unsigned char> critical(w.arcs.size());
    vembra_critical_result result{-INFINITY, 0, 0};
    char err[256] = "";
    int code = VEMBRA_CRITICAL_OK;
    if (!w.arcs.empty())
        code = vembra_critical_arcs(w.nodes, static_cast<int>(w.arcs.size()), w.tail.data(), w.head.data(),
                                    w.time.data(), critical.data(), &result, err, sizeof err);
    if (code == VEMBRA_CRITICAL_UNAVAILABLE) {
        PlexorMessage("Critical needs the max-plus toolbox (tavolib), which is not loaded");
        PlexorAlert();
        return;
    }
    if (code == VEMBRA_CRITICAL_INTERRUPTED) {
        say(pg, "interrupted", 0);
        return;
    }
    if (code != VEMBRA_CRITICAL_OK) {
        PlexorMessage("Critical: %s", err);
        PlexorAlert();
        return;
    }
    draw_host::DriverSwitch driver;
    SetPlexorWin(pg->window);
    UnhiliteAll(pg);
    if (result.components == 0) {
        say(pg, "the graph has no circuit", w.skipped);
        return;
    }
    int marked = 0; // arcs, not directions of an edge
    for (size_t k = 0; k < w.arcs.size(); ++k) {
        if (!critical[k] || (k > 0 && w.arcs[k - 1] == w.arcs[k] && critical[k - 1]))
            continue; // not critical, or the other way of an edge counted
        HiliteArc(pg, w.arcs[k]);
        marked += 1;
    }
    char text[160];
    std::snprintf(text, sizeof text, "lambda = %g, %d critical component%s, %d %s%s", result.lambda,
                  result.components, plural(result.components), marked, pg->graph->directed ? "arc" : "edge",
                  plural(marked));
    say(pg, text, w.skipped);
}
