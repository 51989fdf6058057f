// The "Critical" command of the "Graph" menu: the arcs' times as the
// weights of x(k+1) = A x(k), the circuits of greatest mean found by the
// host's critical-circuit service, and those arcs highlighted as
// show_arcs highlights them.
#include "host/vembra_critical.h"
#include "window/dialog.h"
#include "window/draw.h"
#include "window/draw_host.h"
#include "window/modes.h"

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

// The arcs with a finite time, their ends numbered 1..n in the order of
// the node list.
struct Weighted {
    std::vector<Arc *> arcs;
    std::vector<int> tail, head;
    std::vector<double> time;
    int nodes = 0, skipped = 0;
};

Weighted weighted_arcs(const Graph *g) {
    Weighted w;
    std::unordered_map<const Node *, int> index;
    for (Mylink *cell = g->nodes->head; cell; cell = cell->next)
        index.emplace(static_cast<const Node *>(cell->element), ++w.nodes);
    for (Mylink *cell = g->arcs->head; cell; cell = cell->next) {
        Arc *arc = static_cast<Arc *>(cell->element);
        auto t = index.find(arc->tail), h = index.find(arc->head);
        if (t == index.end() || h == index.end())
            continue; // an arc without both ends is no part of any circuit
        if (!std::isfinite(arc->cost)) {
            w.skipped += 1;
            continue;
        }
        w.arcs.push_back(arc);
        w.tail.push_back(t->second);
        w.head.push_back(h->second);
        w.time.push_back(arc->cost);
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
    for (size_t k = 0; k < w.arcs.size(); ++k)
        if (critical[k])
            HiliteArc(pg, w.arcs[k]);
    char text[160];
    std::snprintf(text, sizeof text, "lambda = %g, %d critical component%s, %d arc%s", result.lambda,
                  result.components, plural(result.components), result.critical_arcs,
                  plural(result.critical_arcs));
    say(pg, text, w.skipped);
}
