// Drawing a graph window: the whole graph into the display list, the same
// followed by the PNG export through the host's renderer, and one drag
// step of a node.  Peer: the same discs and lines drawn by cairo straight
// into a PNG (what any renderer of this picture must at least pay).
//
// The graph: n nodes on a square grid 40 units apart (diameter 20), 3n
// arcs: each node to its right and lower neighbours (wrapping around) and
// back to its left one, so every right pair is a straight and a bent arc;
// every 100th node has a loop instead of the way back.
#include "graph/vemgraph.h"
#include "host/vembra_graphics.h"
#include "vembra/graphics/output.h"
#include "vembra/graphics/windows.h"
#include "window/draw.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Window {
    PlexorGraph *pg = nullptr;
    std::vector<Node *> nodes; // by number - 1
    ~Window() { DestroyPlexorGraph(pg); }
};

Node *new_node(Graph *g, int x, int y) {
    Node *node = NodeAlloc(++g->node_number);
    node->x = x, node->y = y, node->color = 1;
    AddListElement(node, g->nodes);
    return node;
}

void new_arc(Graph *g, Node *tail, Node *head) {
    Arc *arc = ArcAlloc(++g->arc_number);
    arc->tail = tail, arc->head = head, arc->color = 2;
    arc->g_type = ComputeNewType(tail, head);
    AddListElement(arc, g->arcs);
    if (tail == head) {
        AddListElement(arc, tail->loop_arcs);
    } else {
        AddListElement(arc, tail->connected_arcs);
        AddListElement(arc, head->connected_arcs);
    }
}

const int window_number = 7;

Window &grid_window(int n) {
    static std::map<int, std::unique_ptr<Window>> cache;
    auto &slot = cache[n];
    if (slot)
        return *slot;
    slot = std::make_unique<Window>();
    Window &w = *slot;
    w.pg = AllocPlexorGraph("grid");
    w.pg->window = window_number;
    Graph *g = w.pg->graph;
    int side = static_cast<int>(std::ceil(std::sqrt(n)));
    for (int k = 0; k < n; ++k)
        w.nodes.push_back(new_node(g, 40 * (k % side), 40 * (k / side)));
    for (int k = 0; k < n; ++k) {
        new_arc(g, w.nodes[k], w.nodes[(k + 1) % n]);
        new_arc(g, w.nodes[k], w.nodes[(k + side) % n]);
        if (k % 100 == 0)
            new_arc(g, w.nodes[k], w.nodes[k]);
        else
            new_arc(g, w.nodes[(k + 1) % n], w.nodes[k]);
    }
    RenumberGraph(g);
    MakeArraysGraph(g);
    int wdim[2] = {1000, 1000};
    InitScale(w.pg, window_number, wdim, wdim);
    for (Mylink *cell = g->arcs->head; cell; cell = cell->next)
        SetCoordinatesArc(w.pg, static_cast<Arc *>(cell->element));
    ComputeBox(w.pg);
    return w;
}

std::string scratch_png() {
    return (std::filesystem::temp_directory_path() / ("bench_graph_" + std::to_string(::getpid()) + ".png"))
        .string();
}

void GraphDraw(benchmark::State &state) {
    Window &w = grid_window(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ClearDraw(window_number);
        DrawGraph(w.pg);
    }
    state.counters["drawings"] = static_cast<double>(vembra::graphics::find_window(window_number)->list.size());
}

// Second argument 1: every node and arc shows its number.
void GraphDrawExportPng(benchmark::State &state) {
    Window &w = grid_window(static_cast<int>(state.range(0)));
    w.pg->node_display = w.pg->arc_display = state.range(1) ? 0 : DISPLAY_NOTHING;
    std::string path = scratch_png(), error;
    for (auto _ : state) {
        ClearDraw(window_number);
        DrawGraph(w.pg);
        if (!vembra::graphics::export_window(window_number, path, error))
            state.SkipWithError(error.c_str());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
    w.pg->node_display = w.pg->arc_display = DISPLAY_NOTHING;
}

// The floor: the same discs, outlines and straight chords (bent arcs as
// their polylines) drawn by cairo into a 1000 x 1000 PNG.
void CairoDirectPng(benchmark::State &state) {
    Window &w = grid_window(static_cast<int>(state.range(0)));
    PlexorGraph *pg = w.pg;
    std::string path = scratch_png();
    double scale = 1000.0 / pg->width;
    auto px = [&](double x) { return (x - pg->x0) * scale; };
    auto py = [&](double y) { return 1000 - (y - pg->y0) * scale; };
    for (auto _ : state) {
        cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1000, 1000);
        cairo_t *cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgb(cr, 0, 0, 1);
        for (Mylink *cell = pg->graph->arcs->head; cell; cell = cell->next) {
            const Arc *a = static_cast<Arc *>(cell->element);
            cairo_move_to(cr, px(a->x1), py(a->y1));
            if (a->g_type != 0)
                cairo_line_to(cr, px(a->cx1), py(a->cy1)), cairo_line_to(cr, px(a->cx2), py(a->cy2));
            cairo_line_to(cr, px(a->x2), py(a->y2));
            cairo_stroke(cr);
        }
        for (Mylink *cell = pg->graph->nodes->head; cell; cell = cell->next) {
            const Node *n = static_cast<Node *>(cell->element);
            cairo_arc(cr, px(n->x + 10), py(n->y + 10), 10 * scale, 0, 2 * M_PI);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_stroke(cr);
        }
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, path.c_str());
        cairo_surface_destroy(surface);
    }
    std::filesystem::remove(path);
}

// One step of a drag: the node's shape and arcs erased in exclusive or,
// the node moved and its arcs recomputed, then drawn again.  Measured on
// a node with four arcs inside graphs of growing size.
void GraphDragStep(benchmark::State &state) {
    Window &w = grid_window(static_cast<int>(state.range(0)));
    ClearDraw(window_number);
    DrawGraph(w.pg);
    Node *node = w.nodes[w.nodes.size() / 2 + 1];
    int x = node->x, y = node->y, step = 0;
    DrawMovingNodeAndArcs(w.pg, node);
    for (auto _ : state) {
        DrawMovingNodeAndArcs(w.pg, node);
        ++step;
        MoveNodeTo(w.pg, node, x + (step % 2) * 7, y + (step % 2) * 5);
        DrawMovingNodeAndArcs(w.pg, node);
    }
    DrawMovingNodeAndArcs(w.pg, node);
    MoveNodeTo(w.pg, node, x, y);
}

BENCHMARK(GraphDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphDrawExportPng)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CairoDirectPng)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(GraphDragStep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
