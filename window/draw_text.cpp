// Fonts and the texts drawn beside nodes and arcs.
#include "window/draw.h"
#include "window/draw_common.h"
#include "window/draw_host.h"

#include <cmath>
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

// Beside the arc's middle, where its arrowhead sits: the text's box is
// centred on the line through the middle along the side vector (the
// left of a straight arc, the outside of a bend or a loop) and starts
// arc_text_clearance beyond the middle, past the arrow's half base.
extern "C" void draw_arc_name(PlexorGraph *pg, Arc *arc) {
    SetArcShownText(pg, arc);
    if (!arc->shown_text)
        return;
    const Graph *g = pg->graph;
    int width = arc->hilited ? arc_hiwidth(g, arc) : arc_width(g, arc);
    draw_host::thickness(width);
    FontSelect(arc_font(g, arc));
    double sx = 0, sy = 0;
    arc_text_side(arc, sx, sy);
    double box[4];
    draw_host::text_box(arc->shown_text, 0, 0, box);
    double w = box[2], h = box[3];
    double reach = arc_text_clearance + width / 2.0 + (std::fabs(sx) * w + std::fabs(sy) * h) / 2;
    double x = arc->xmid + sx * reach - (box[0] + w / 2), y = arc->ymid + sy * reach - (box[1] - h / 2);
    if (arc->hilited) {
        draw_host::text_box(arc->shown_text, x, y, box);
        draw_host::pattern(arc->color);
        draw_host::filled_rect(box[0], box[1], box[2], box[3]);
        draw_host::pattern(DRAW_BACKGROUND);
    } else {
        draw_host::pattern(arc->color);
    }
    draw_host::text(arc->shown_text, x, y);
}
