// Arc lines, arrows and the arc family of drawing, erasing, dragging and
// highlighting.  Arcs whose end circles overlap (x1 == ARC_HIDDEN) are
// never drawn; their selection bookkeeping still runs so that the lists
// and counts always match the flags.
#include "window/draw.h"
#include "window/draw_common.h"
#include "window/draw_host.h"

namespace {

// The common gate of the arc family. draw_arc and draw_arc_arrow do not test this themselves, so
// they must be reached through a caller that did.
bool drawable(PlexorGraph *pg, Arc *arc) {
    return pg && pg->graph && arc && arc->tail && arc->head && arc->x1 != ARC_HIDDEN;
}

// Draws the line alone, without arrow or name, to keep dragging cheap.
void line(PlexorGraph *pg, void *object) { draw_arc(pg, static_cast<Arc *>(object)); }

// Serves both drawing and erasing, so an erase covers the same strokes as the drawing, provided
// the arc's flag, width and geometry have not changed in between.
void whole_arc(PlexorGraph *pg, void *object) {
    Arc *arc = static_cast<Arc *>(object);
    FontSelect(arc_font(pg->graph, arc));
    draw_arc(pg, arc);
    if (pg->graph->directed)
        draw_arc_arrow(pg, arc);
    draw_arc_name(pg, arc);
}

// Puts the node shapes back on top of a line that was just painted or cleared next to them. A loop
// has one node at both ends, which is drawn once.
void redraw_ends(PlexorGraph *pg, Arc *arc) {
    DrawNode(pg, arc->tail);
    if (arc->head != arc->tail)
        DrawNode(pg, arc->head);
}

} // namespace

// Sets thickness, font and pattern before any stroke, and whole_arc's arrow inherits them. The
// thickness follows the hilited flag, so the flag must match what is on the window when an arc is
// erased.
extern "C" void draw_arc(PlexorGraph *pg, Arc *arc) {
    const Graph *g = pg->graph;
    draw_host::thickness(arc->hilited ? arc_hiwidth(g, arc) : arc_width(g, arc));
    FontSelect(arc_font(g, arc));
    draw_host::pattern(arc->color);
    if (arc->g_type == 0) {
        const double x[2] = {static_cast<double>(arc->x1), static_cast<double>(arc->x2)};
        const double y[2] = {static_cast<double>(arc->y1), static_cast<double>(arc->y2)};
        draw_host::lines(2, x, y, false);
        return;
    }
    const int xs[4] = {arc->x1, arc->cx1, arc->cx2, arc->x2};
    const int ys[4] = {arc->y1, arc->cy1, arc->cy2, arc->y2};
    // Three shapes share the stored points: type 0 is a straight segment, types from ARC_LOOP_TYPE
    // up are a Bezier curve with cx and cy as control points, and the rest are three segments
    // running through those same two points.
    if (arc->g_type >= ARC_LOOP_TYPE) {
        DrawBezier(xs, ys);
        return;
    }
    const double x[4] = {double(xs[0]), double(xs[1]), double(xs[2]), double(xs[3])};
    const double y[4] = {double(ys[0]), double(ys[1]), double(ys[2]), double(ys[3])};
    draw_host::lines(4, x, y, false);
}

// Repeats the first corner as the fourth point to close the triangle.
extern "C" void draw_arc_arrow(PlexorGraph *, Arc *arc) {
    const double x[4] = {double(arc->xa1), double(arc->xa2), double(arc->xa3), double(arc->xa1)};
    const double y[4] = {double(arc->ya1), double(arc->ya2), double(arc->ya3), double(arc->ya1)};
    draw_host::lines(4, x, y, false);
}

extern "C" void DrawArc(PlexorGraph *pg, Arc *arc) {
    if (!drawable(pg, arc))
        return;
    Plex_Draw(pg, arc, whole_arc);
    if (arc->hilited)
        redraw_ends(pg, arc);
}

extern "C" void EraseArc(PlexorGraph *pg, Arc *arc) {
    if (drawable(pg, arc))
        Plex_Clear(pg, arc, whole_arc);
}

extern "C" void DrawMovingArc(PlexorGraph *pg, Arc *arc) {
    if (drawable(pg, arc))
        Plex_DrawXor(pg, arc, line);
}

// Exclusive or undoes itself, so erasing is drawing again; the geometry must be the same both
// times.
extern "C" void EraseMovingArc(PlexorGraph *pg, Arc *arc) { DrawMovingArc(pg, arc); }

extern "C" void HiliteArc(PlexorGraph *pg, Arc *arc) {
    if (!drawable(pg, arc))
        return; // an arc that cannot be drawn cannot be highlighted
    if (!arc->hilited) {
        // The list entry comes first, so a failed allocation leaves flag, count and list in
        // agreement. An arc already highlighted skips this block and is only redrawn, which keeps
        // it from being listed twice.
        if (!push_front(pg->hilited_arcs, arc))
            return; // out of memory: stays plain
        arc->hilited = 1;
        pg->hilited_arc_number += 1;
    }
    DrawArc(pg, arc);
}

// Leaves the list and the count to the caller, because UnhiliteAll calls this while walking that
// list.
extern "C" void UnhiliteArc1(PlexorGraph *pg, Arc *arc) {
    if (!pg || !arc)
        return;
    // The erase must come before the flag is cleared: it then uses the highlighted width, while
    // the plain width could leave the edges of a wider line behind.
    EraseArc(pg, arc);
    arc->hilited = 0;
    DrawArc(pg, arc);
    // DrawArc redraws the ends only for a highlighted arc, and the flag is now 0.
    if (drawable(pg, arc))
        redraw_ends(pg, arc);
}

extern "C" void UnhiliteArc(PlexorGraph *pg, Arc *arc) {
    if (!pg || !arc)
        return;
    // The test keeps the count from falling when the arc was already plain; such an arc is still
    // redrawn.
    if (arc->hilited) {
        pg->hilited_arc_number -= 1;
        RemoveListElement(arc, pg->hilited_arcs);
    }
    UnhiliteArc1(pg, arc);
}

extern "C" void UnhiliteAll(PlexorGraph *pg) {
    if (!pg)
        return;
    for (Mylink *cell = pg->hilited_arcs ? pg->hilited_arcs->head : nullptr; cell; cell = cell->next)
        UnhiliteArc1(pg, static_cast<Arc *>(cell->element));
    // The cells go only after the walk has finished with them, and head is reset so that the list
    // is empty and usable again.
    if (pg->hilited_arcs) {
        DestroyLinks(pg->hilited_arcs->head);
        pg->hilited_arcs->head = nullptr;
    }
    pg->hilited_arc_number = 0;
    for (Mylink *cell = pg->hilited_nodes ? pg->hilited_nodes->head : nullptr; cell; cell = cell->next) {
        Node *node = static_cast<Node *>(cell->element);
        // Cleared before the drawing, so that DrawNode finds the node plain.
        node->hilited = 0;
        DrawNode(pg, node);
    }
    if (pg->hilited_nodes) {
        DestroyLinks(pg->hilited_nodes->head);
        pg->hilited_nodes->head = nullptr;
    }
    pg->hilited_node_number = 0;
}

// Asks for both end nodes and the arc's middle point, so a curve may count as visible although
// part of it leaves the window.
extern "C" int ArcVisible(PlexorGraph *pg, Arc *arc) {
    if (!NodeVisible(pg, arc->tail) || !NodeVisible(pg, arc->head))
        return 0;
    // The sums with width and height are made in 64 bits, so they cannot overflow an int. The
    // borders count as inside: x0 = 100 and width = 400 accept xmid from 100 to 500.
    long long left = pg->x0, bottom = pg->y0;
    return arc->xmid >= left && arc->xmid <= left + pg->width && arc->ymid >= bottom &&
           arc->ymid <= bottom + pg->height;
}
