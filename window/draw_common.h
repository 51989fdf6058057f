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

// AddListElement that says whether the element was added.
inline bool push_front(List *list, void *element) {
    if (!list)
        return false;
    Mylink *before = list->head;
    AddListElement(element, list);
    return list->head != before;
}
