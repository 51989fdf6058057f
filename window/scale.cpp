// The visible square of a graph window, its hand-over to the host scale,
// fitting and zooming, window selection and the raster-operation wrappers.
#include "window/draw.h"
#include "window/draw_common.h"
#include "window/draw_host.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

void with_alu(PlexorGraph *pg, void *object, PlexDrawFunction fn, int operation) {
    if (!fn)
        return;
    draw_host::alufunction(operation);
    fn(pg, object);
    draw_host::alufunction(DRAW_ALU_COPY);
}

} // namespace

extern "C" void InitScale(PlexorGraph *pg, int window, int wdim[2], int wpdim[2]) {
    if (!wdim || !wpdim || wdim[0] <= 0 || wdim[1] <= 0)
        return; // no drawing area to map onto
    draw_host::DriverSwitch driver;
    SetPlexorWin(window);
    draw_host::window_sizes(wdim, wpdim);
    draw_host::scale(0, 0, wdim[0], wdim[1]);
    draw_host::clip();
    if (pg) {
        pg->width = wdim[0];
        pg->height = wdim[1];
        pg->x0 = pg->y0 = 0;
    }
}

// A rectangle without area, or with a side the integers cannot hold,
// leaves the view as it was (a click in place of a zoom drag).
extern "C" void NewScales(PlexorGraph *pg, double xa, double ya, double xb, double yb) {
    if (!pg)
        return;
    if (!std::isfinite(xa) || !std::isfinite(ya) || !std::isfinite(xb) || !std::isfinite(yb))
        return;
    double dx = xb - xa, dy = yb - ya;
    double side = dx > dy ? dx : dy;
    if (!(side >= 1) || !(side < INT_MAX / 4.0))
        return;
    double x0 = xa, y0 = ya;
    if (dx >= dy)
        y0 = ya - (dx - dy) / 2;
    else
        x0 = xa - (dy - dx) / 2;
    pg->x0 = draw_int(x0);
    pg->y0 = draw_int(y0);
    pg->width = pg->height = draw_int(side);
}

extern "C" void SetMGScales(PlexorGraph *pg) {
    if (!pg)
        return;
    draw_host::DriverSwitch driver;
    double x0 = pg->x0, y0 = pg->y0;
    draw_host::scale(x0, y0, x0 + pg->width, y0 + pg->height);
    draw_host::clip();
}

extern "C" void GetDrawGeometry(PlexorGraph *pg, int *x0, int *y0, int *width, int *height) {
    *x0 = pg->x0;
    *y0 = pg->y0;
    *width = pg->width;
    *height = pg->height;
}

// The box of everything drawn: node squares, source and sink marks (as
// draw_node.cpp draws them: up to 2D below a source, 3D above a sink and
// D/2 to each side), the control points of bent arcs and loops (a curve
// stays inside them) and arrows; then a margin of the largest diameter.
extern "C" void ComputeBox(PlexorGraph *pg) {
    if (!pg || !pg->graph || !pg->graph->nodes->head)
        return;
    double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY, largest = 0;
    auto cover = [&](double x, double y) {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    };
    for (Mylink *cell = pg->graph->nodes->head; cell; cell = cell->next) {
        const Node *node = static_cast<Node *>(cell->element);
        double d = node_diameter(pg->graph, node), x = node->x, y = node->y;
        cover(x, y);
        cover(x + d, y + d);
        if (node->type == NODE_SOURCE || node->type == NODE_SINK) {
            cover(x - d / 2, node->type == NODE_SOURCE ? y - 1 - 2 * d : y + 1 + d);
            cover(x + 1.5 * d, node->type == NODE_SOURCE ? y : y + 1 + 3 * d);
        }
        largest = std::max(largest, d);
    }
    for (Mylink *cell = pg->graph->arcs->head; cell; cell = cell->next) {
        const Arc *arc = static_cast<Arc *>(cell->element);
        if (!arc->tail || !arc->head || arc->x1 == ARC_HIDDEN)
            continue;
        if (arc->g_type != 0) {
            cover(arc->cx1, arc->cy1);
            cover(arc->cx2, arc->cy2);
        }
        cover(arc->xa1, arc->ya1);
        cover(arc->xa2, arc->ya2);
        cover(arc->xa3, arc->ya3);
    }
    NewScales(pg, xmin - largest, ymin - largest, xmax + largest, ymax + largest);
}

extern "C" void ClearDraw(int window) {
    int current = draw_host::current_window();
    draw_host::select_window(window);
    draw_host::clear();
    draw_host::select_window(current);
}

extern "C" int SetPlexorWin(int window) {
    if (window >= 0)
        draw_host::select_window(window);
    return -1;
}

extern "C" void CheckVemWin(void) { draw_host::select_window(draw_host::current_window()); }

extern "C" void Plex_Draw(PlexorGraph *pg, void *object, PlexDrawFunction fn) {
    with_alu(pg, object, fn, DRAW_ALU_COPY);
}
extern "C" void Plex_Clear(PlexorGraph *pg, void *object, PlexDrawFunction fn) {
    with_alu(pg, object, fn, DRAW_ALU_CLEAR);
}
extern "C" void Plex_DrawXor(PlexorGraph *pg, void *object, PlexDrawFunction fn) {
    with_alu(pg, object, fn, DRAW_ALU_XOR);
}
