// Helpers shared by the drawing files: sizes with their graph defaults and
// the conversion of computed reals to integer coordinates.
#pragma once

#include "graph/vemgraph.h"

#include <cmath>

// Coordinates stay well inside int so that sums of a few of them cannot
// overflow; a NaN (never produced from finite input) becomes 0.
constexpr double draw_coordinate_limit = 1 << 28;

inline int draw_int(double value) {
    if (!(value == value))
        return 0;
    if (value > draw_coordinate_limit)
        return static_cast<int>(draw_coordinate_limit);
    if (value < -draw_coordinate_limit)
        return -static_cast<int>(draw_coordinate_limit);
    return static_cast<int>(value); // truncates toward zero
}

inline int node_diameter(const Graph *g, const Node *node) {
    return node->diameter ? node->diameter : g->node_diameter;
}
inline int node_border(const Graph *g, const Node *node) {
    return node->border ? node->border : g->node_border;
}
inline int node_font(const Graph *g, const Node *node) {
    return node->font_size ? node->font_size : g->font_size;
}
inline int arc_width(const Graph *g, const Arc *arc) { return arc->width ? arc->width : g->arc_width; }
inline int arc_hiwidth(const Graph *g, const Arc *arc) {
    return arc->hiwidth ? arc->hiwidth : g->arc_hiwidth;
}
inline int arc_font(const Graph *g, const Arc *arc) {
    return arc->font_size ? arc->font_size : g->font_size;
}

// An arc's text keeps this far from the arc's middle (the arrow's half
// base is 6), plus half the arc's width.
constexpr double arc_text_clearance = 8;

// The unit vector from an arc's middle toward its text: the chord's
// normal (outward of a loop), turned to the side a bent arc bends to.  A
// straight arc's text goes to the side the first arc added beside it
// does not bend to: the chord's normal seen from the end of lower number
// (as draw_geometry.cpp bends), reversed.
inline void arc_text_side(const Arc *arc, double &sx, double &sy) {
    sx = arc->nx;
    sy = arc->ny;
    if (arc->g_type == 0) {
        if (arc->tail && arc->head && arc->head->number > arc->tail->number)
            sx = -sx, sy = -sy;
    } else if (arc->g_type < ARC_LOOP_TYPE) {
        double bend = (arc->xmid - (static_cast<double>(arc->x1) + arc->x2) / 2) * sx +
                      (arc->ymid - (static_cast<double>(arc->y1) + arc->y2) / 2) * sy;
        if (bend < 0)
            sx = -sx, sy = -sy;
    }
}

// AddListElement that says whether the element was added.
inline bool push_front(List *list, void *element) {
    if (!list)
        return false;
    Mylink *before = list->head;
    AddListElement(element, list);
    return list->head != before;
}
