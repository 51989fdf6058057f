// Fonts and the texts drawn beside nodes and arcs.
#include "window/draw.h"
#include "window/draw_common.h"
#include "window/draw_host.h"

#include <cstdio>

namespace {
// Numbers formatted for display; shown_text may point here.
char node_text[64];
char arc_text[64];

constexpr int font_sizes[] = {8, 10, 12, 14, 18, 24};
} // namespace

extern "C" int FontSelect(int size) {
    for (int index = 0; index < 6; ++index) {
        if (font_sizes[index] == size) {
            draw_host::font(index);
            return index;
        }
    }
    draw_host::font(1);
    return -1;
}

extern "C" void SetNodeShownText(PlexorGraph *pg, Node *node) {
    switch (pg->node_display) {
    case 0:
        std::snprintf(node_text, sizeof node_text, "%d", node->number);
        node->shown_text = node_text;
        break;
    case 1: node->shown_text = node->name; break;
    case 2:
        std::snprintf(node_text, sizeof node_text, "%g", node->demand);
        node->shown_text = node_text;
        break;
    case 3: node->shown_text = node->label; break;
    default: node->shown_text = nullptr;
    }
}

extern "C" void SetArcShownText(PlexorGraph *pg, Arc *arc) {
    const double reals[] = {arc->cost, arc->min_cap, arc->max_cap, arc->length,
                            arc->q_weight, arc->q_origin, arc->weight};
    int display = pg->arc_display;
    if (display == 0) {
        std::snprintf(arc_text, sizeof arc_text, "%d", arc->number);
        arc->shown_text = arc_text;
    } else if (display == 1) {
        arc->shown_text = arc->name;
    } else if (display >= 2 && display <= 8) {
        std::snprintf(arc_text, sizeof arc_text, "%g", reals[display - 2]);
        arc->shown_text = arc_text;
    } else if (display == 9) {
        arc->shown_text = arc->label;
    } else {
        arc->shown_text = nullptr;
    }
}

extern "C" void draw_node_name(PlexorGraph *pg, Node *node) {
    SetNodeShownText(pg, node);
    if (!node->shown_text)
        return;
    double d = node_diameter(pg->graph, node);
    FontSelect(node_font(pg->graph, node)); // measured and drawn in the node's font
    double box[4];
    draw_host::text_box(node->shown_text, node->x, node->y, box);
    draw_host::pattern(node->hilited ? DRAW_BACKGROUND : node->color);
    draw_host::text(node->shown_text, node->x + (d - box[2]) / 2, node->y + (d - box[3]) / 2);
}

extern "C" void draw_arc_name(PlexorGraph *pg, Arc *arc) {
    SetArcShownText(pg, arc);
    if (!arc->shown_text)
        return;
    const Graph *g = pg->graph;
    draw_host::thickness(arc->hilited ? arc_hiwidth(g, arc) : arc_width(g, arc));
    FontSelect(arc_font(g, arc));
    double ax = arc->xmid, ay = arc->ymid;
    if (arc->g_type == 0) { // a third of the way, clear of the arrow
        ax = arc->x1 + (static_cast<double>(arc->x2) - arc->x1) / 3;
        ay = arc->y1 + (static_cast<double>(arc->y2) - arc->y1) / 3;
    }
    double x = ax + 2, y = ay - 2;
    if (arc->hilited) {
        double box[4];
        draw_host::text_box(arc->shown_text, x, y, box);
        draw_host::pattern(arc->color);
        draw_host::filled_rect(box[0], box[1], box[2], box[3]);
        draw_host::pattern(DRAW_BACKGROUND);
    } else {
        draw_host::pattern(arc->color);
    }
    draw_host::text(arc->shown_text, x, y);
}
