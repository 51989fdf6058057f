// Node shapes (circle, source and sink marks) and the node family of
// drawing, erasing, dragging and highlighting.
#include "window/draw.h"
#include "window/draw_common.h"
#include "window/draw_host.h"

namespace {

// A ten-point arrow pointing up with its tip at (cx, tip): under a source,
// pointing at it; above a sink, pointing away.
void draw_mark(const Node *node, int d) {
    // s is half the shaft's width and also the thickness of the head's edges. For a node at (0, 0)
    // with d = 30, cx is 15 and s is 10; a source's mark runs from -1 down to -61, and a sink's
    // from 91 down to 31, one unit clear of the circle on either side.
    double cx = node->x + d / 2.0, s = d / 3.0;
    double tip = node->type == NODE_SOURCE ? node->y - 1.0 : node->y + 1.0 + 3.0 * d;
    const double x[10] = {cx, cx + d, cx + d - s, cx + s, cx + s, cx - s, cx - s, cx - d + s, cx - d, cx};
    const double y[10] = {tip, tip - d, tip - d, tip - 2 * s, tip - 2.0 * d,
                          tip - 2.0 * d, tip - 2 * s, tip - d, tip - d, tip};
    // The background fill hides whatever lies under the mark before its outline is drawn. The
    // tenth point repeats the first, so the line closes without the closed flag.
    draw_host::pattern(DRAW_BACKGROUND);
    draw_host::area(10, x, y);
    draw_host::pattern(node->color);
    draw_host::lines(10, x, y, false);
}

void shape(PlexorGraph *pg, void *object) { draw_plain_node(pg, static_cast<Node *>(object)); }

void shape_and_text(PlexorGraph *pg, void *object) {
    Node *node = static_cast<Node *>(object);
    draw_plain_node(pg, node);
    draw_node_name(pg, node);
}

} // namespace

// Uses pg, its graph and the node without testing them; DrawNode, EraseNode and DrawMovingNode
// make those tests first.
extern "C" void draw_plain_node(PlexorGraph *pg, Node *node) {
    const Graph *g = pg->graph;
    int d = node_diameter(g, node);
    draw_host::thickness(node_border(g, node));
    FontSelect(node_font(g, node));
    // The circle call wants the upper edge, and y grows upward: y = 100 with d = 20 gives 120.
    double upper = static_cast<double>(node->y) + d;
    if (node->hilited) {
        draw_host::pattern(node->color);
        draw_host::circle(node->x, upper, d, true);
    } else {
        draw_host::pattern(DRAW_BACKGROUND);
        draw_host::circle(node->x, upper, d, true);
        draw_host::pattern(node->color);
        draw_host::circle(node->x, upper, d, false);
    }
    if (node->type == NODE_SOURCE || node->type == NODE_SINK)
        draw_mark(node, d);
}

extern "C" void DrawNode(PlexorGraph *pg, Node *node) {
    if (pg && pg->graph && node)
        Plex_Draw(pg, node, shape_and_text);
}

extern "C" void EraseNode(PlexorGraph *pg, Node *node) {
    // Clears with the same callback that DrawNode draws with, so the name and any mark go together
    // with the circle.
    if (pg && pg->graph && node)
        Plex_Clear(pg, node, shape_and_text);
}

extern "C" void DrawMovingNode(PlexorGraph *pg, Node *node) {
    if (pg && pg->graph && node)
        Plex_DrawXor(pg, node, shape);
}

// Exclusive-or drawing undoes itself when repeated, so this works only if the node has not moved
// or changed its look since it was drawn.
extern "C" void EraseMovingNode(PlexorGraph *pg, Node *node) { DrawMovingNode(pg, node); }

// The selection list and its count follow the flag: highlighting a node
// twice lists it once.
extern "C" void HiliteNode(PlexorGraph *pg, Node *node) {
    if (!pg || !node)
        return;
    if (!node->hilited) {
        if (!push_front(pg->hilited_nodes, node))
            return; // out of memory: stays plain
        node->hilited = 1;
        pg->hilited_node_number += 1;
    }
    DrawNode(pg, node);
}

// Redraws by the node's present flag; the flag, the selection list and its count stay as they are.
extern "C" void HiliteNode1(PlexorGraph *pg, Node *node) { DrawNode(pg, node); }
extern "C" void UnhiliteNode1(PlexorGraph *pg, Node *node) { DrawNode(pg, node); }

extern "C" void UnhiliteNode(PlexorGraph *pg, Node *node) {
    if (!pg || !node)
        return;
    if (node->hilited) {
        pg->hilited_node_number -= 1;
        RemoveListElement(node, pg->hilited_nodes);
        // Cleared before DrawNode below, which chooses between the filled and the outlined circle
        // by this flag.
        node->hilited = 0;
    }
    DrawNode(pg, node);
}

extern "C" int NodeVisible(PlexorGraph *pg, Node *node) {
    // The whole bounding square must lie inside the window's box, edges included: with x0 = 0,
    // width 100 and d = 20, x = 80 passes and 81 does not. The sums are done in long long so that
    // large coordinates cannot overflow.
    long long d = node_diameter(pg->graph, node);
    long long left = pg->x0, bottom = pg->y0;
    long long right = left + pg->width, top = bottom + pg->height;
    return node->x >= left && node->x + d <= right && node->y >= bottom && node->y + d <= top;
}
