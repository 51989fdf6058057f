// The whole graph, the redraw handler, and dragging a node: its shape and
// the lines of its own arcs only, so a move costs its arcs, not the graph.
#include "window/draw.h"
#include "window/draw_host.h"

#include <initializer_list>

namespace {

template <typename F> void each_arc_of(Node *node, F f) {
    for (List *list : {node->connected_arcs, node->loop_arcs})
        for (Mylink *cell = list ? list->head : nullptr; cell; cell = cell->next)
            f(static_cast<Arc *>(cell->element));
}

} // namespace

extern "C" void DrawGraph(PlexorGraph *pg) {
    if (!pg || !pg->graph)
        return;
    draw_host::DriverSwitch driver;
    SetPlexorWin(pg->window);
    SetMGScales(pg);
    for (Mylink *cell = pg->graph->arcs->head; cell; cell = cell->next)
        DrawArc(pg, static_cast<Arc *>(cell->element));
    for (Mylink *cell = pg->graph->nodes->head; cell; cell = cell->next)
        DrawNode(pg, static_cast<Node *>(cell->element));
}

extern "C" void RedrawGraph(PlexorGraph *pg) {
    if (!pg || !pg->graph)
        return;
    ClearDraw(pg->window);
    DrawGraph(pg);
}

extern "C" int draw_graph(int window) {
    if (PlexorGraph *pg = get_graph_win(window))
        DrawGraph(pg);
    return window;
}

extern "C" void DrawMovingNodeAndArcs(PlexorGraph *pg, Node *node) {
    if (!pg || !pg->graph || !node)
        return;
    each_arc_of(node, [&](Arc *arc) { DrawMovingArc(pg, arc); });
    DrawMovingNode(pg, node);
}

extern "C" void MoveNodeTo(PlexorGraph *pg, Node *node, int x, int y) {
    if (!pg || !pg->graph || !node)
        return;
    node->x = x;
    node->y = y;
    each_arc_of(node, [&](Arc *arc) { SetCoordinatesArc(pg, arc); });
}
