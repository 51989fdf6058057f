// Mouse events of a graph window: the mode dispatch, hit tests, selection
// by highlighting, hovering in study mode, and creating and dragging
// nodes and arcs in modify mode.
#include "host/vembra_graphics.h"
#include "window/draw.h"
#include "window/draw_common.h"
#include "window/draw_host.h"
#include "window/modes.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <new>

namespace {

// Turns pointer events into selection, hovering and editing: click_handler converts pixels to user
// coordinates, and the ActionWhen functions choose the work by mode. Presses and releases record
// their position here, and ActionWhenDownMove3 measures a drag from it, so a press must come
// before the motion that depends on it. Between events a drag lives in moving_node, set by
// WhenDownMove and cleared by StopMoving.
int last_x = 0, last_y = 0; // shared by every graph window

void remember(int x, int y) {
    last_x = x;
    last_y = y;
}

// Casting a NaN or an out-of-range double to int is undefined, so NaN becomes 0 and large values
// stop at the int limits. Truncation goes towards zero: -2.7 gives -2.
int user_int(double value) {
    if (!(value == value))
        return 0;
    if (value >= INT_MAX)
        return INT_MAX;
    if (value <= INT_MIN)
        return INT_MIN;
    return static_cast<int>(std::trunc(value));
}

bool anything_hilited(const PlexorGraph *pg) { return pg->hilited_arc_number > 0 || pg->hilited_node_number > 0; }

// The next cell is read after f returns, so f must not unlink or free the cell it is visiting. A
// null list is skipped.
template <typename F> void each_arc_of(Node *node, F f) {
    for (List *list : {node->connected_arcs, node->loop_arcs})
        for (Mylink *cell = list ? list->head : nullptr; cell; cell = cell->next)
            f(static_cast<Arc *>(cell->element));
}

void hilite(PlexorGraph *pg, void *object, bool node) {
    if (node)
        HiliteNode(pg, static_cast<Node *>(object));
    else
        HiliteArc(pg, static_cast<Arc *>(object));
}

// The common selection rule: pressing the selection clears it, pressing
// anything else selects that instead.
void select_pressed(PlexorGraph *pg, void *object, bool node, int hilited) {
    // The hilited argument was read by the caller before this point, so it still tells whether the
    // pressed object was selected after UnhiliteAll has run.
    if (anything_hilited(pg)) {
        UnhiliteAll(pg);
        if (hilited)
            return;
    }
    hilite(pg, object, node);
}

// The button matters only on a node; an arc reacts alike to both, and a press on empty ground
// clears the selection.
void press(PlexorGraph *pg, int x, int y, bool button1) {
    void *object = nullptr;
    switch (PointerInObject(pg, x, y, &object)) {
    case 2:
        if (button1)
            ActivateWhenPress1Node(pg, static_cast<Node *>(object));
        else
            ActivateWhenPress3Node(pg, static_cast<Node *>(object));
        break;
    case 1: ActivateWhenPressArc(pg, static_cast<Arc *>(object)); break;
    default:
        if (anything_hilited(pg))
            UnhiliteAll(pg);
        break;
    }
}

} // namespace

extern "C" void vemg_last_point(int *x, int *y) {
    *x = last_x;
    *y = last_y;
}

extern "C" int PointerInNode(PlexorGraph *pg, int x, int y, Node **found) {
    for (Mylink *cell = pg->graph->nodes->head; cell; cell = cell->next) {
        Node *node = static_cast<Node *>(cell->element);
        long long h = node_diameter(pg->graph, node) / 2;
        // node->x and node->y are the corner of the node's square, so the centre lies h further
        // along each axis. With diameter 30 at (100, 100) the centre is (115, 115), and a pointer
        // at (130, 115) misses because 225 < 225 is false. The wide types keep the differences and
        // squares from overflowing int.
        long long dx = static_cast<long long>(x) - h - node->x, dy = static_cast<long long>(y) - h - node->y;
        if (static_cast<double>(dx) * dx + static_cast<double>(dy) * dy < static_cast<double>(h) * h) {
            *found = node;
            return 1;
        }
    }
    return 0;
}

extern "C" int PointerInThisArc(PlexorGraph *pg, int x, int y, Arc *arc) {
    if (arc->x1 == ARC_HIDDEN)
        return 0;
    // An arc is hit only near its midpoint, in a square whose side is the drawn width plus 6.
    // Width 1 gives side 7, so with xmid 50 the integer x values 47 to 53 are accepted.
    double e = (arc->hilited ? arc_hiwidth(pg->graph, arc) : arc_width(pg->graph, arc)) + 6.0;
    return arc->xmid - e / 2 < x && x < arc->xmid + e / 2 && arc->ymid - e / 2 < y && y < arc->ymid + e / 2;
}

extern "C" int PointerInArrow(PlexorGraph *pg, int x, int y, Arc *arc) { return PointerInThisArc(pg, x, y, arc); }

extern "C" int PointerInArc(PlexorGraph *pg, int x, int y, Arc **found) {
    for (Mylink *cell = pg->graph->arcs->head; cell; cell = cell->next) {
        Arc *arc = static_cast<Arc *>(cell->element);
        if (PointerInThisArc(pg, x, y, arc)) {
            *found = arc;
            return 1;
        }
    }
    return 0;
}

// Nodes are tested before arcs, so a node wins where the two overlap. The result 2 means a node, 1
// an arc and 0 nothing; with 0, *object is left untouched, and callers rely on the code to cast
// the pointer correctly.
extern "C" int PointerInObject(PlexorGraph *pg, int x, int y, void **object) {
    Node *node = nullptr;
    Arc *arc = nullptr;
    if (PointerInNode(pg, x, y, &node)) {
        *object = node;
        return 2;
    }
    if (PointerInArc(pg, x, y, &arc)) {
        *object = arc;
        return 1;
    }
    return 0;
}

extern "C" void ActivateWhenPressArc(PlexorGraph *pg, Arc *arc) { select_pressed(pg, arc, false, arc->hilited); }

extern "C" void ActivateWhenPress1Node(PlexorGraph *pg, Node *node) {
    select_pressed(pg, node, true, node->hilited);
}

extern "C" void ActivateWhenPress3Node(PlexorGraph *pg, Node *node) {
    // With exactly one node selected and no arc, pressing a different node joins the two, from the
    // selected node to the pressed one. Pressing the selected node itself falls through to the
    // ordinary rule and only deselects it.
    if (pg->mode == MODE_MODIFY && pg->hilited_node_number == 1 && pg->hilited_arc_number == 0 &&
        !node->hilited) {
        // The tail is taken from the selection before UnhiliteAll ends that selection.
        Node *tail = static_cast<Node *>(pg->hilited_nodes->head->element);
        UnhiliteAll(pg);
        if (Arc *arc = AddArc(pg, tail, node)) {
            // The nodes are drawn after the arc so that they lie over its ends. If AddArc returns
            // null, nothing is drawn or marked modified, but the selection is already gone.
            DrawArc(pg, arc);
            DrawNode(pg, tail);
            DrawNode(pg, node);
            pg->modified = 1;
        }
        return;
    }
    select_pressed(pg, node, true, node->hilited);
}

extern "C" void WhenPress1(PlexorGraph *pg, int x, int y) { press(pg, x, y, true); }
extern "C" void WhenPress3(PlexorGraph *pg, int x, int y) { press(pg, x, y, false); }

extern "C" void WhenRelease3(PlexorGraph *pg, int x, int y) {
    // A release during a drag only drops the node. Otherwise it creates a node, provided the
    // pointer is over neither a node nor an arc.
    if (pg->moving_node) {
        StopMoving(pg, x, y);
        return;
    }
    void *object = nullptr;
    if (PointerInObject(pg, x, y, &object))
        return;
    if (Node *node = AddNode(pg, x, y)) {
        DrawNode(pg, node);
        pg->modified = 1;
    }
}

extern "C" void WhenOnStudyMove(PlexorGraph *pg, int x, int y) {
    void *object = nullptr;
    int kind = PointerInObject(pg, x, y, &object);
    // Moving over empty ground keeps the last highlight and its information.
    if (kind == 0)
        return;
    bool node = kind == 2;
    int hilited = node ? static_cast<Node *>(object)->hilited : static_cast<Arc *>(object)->hilited;
    // Highlighting is redone only when the pointer reaches another object, while the information
    // below is refreshed on every move.
    if (!(anything_hilited(pg) && hilited)) {
        UnhiliteAll(pg);
        hilite(pg, object, node);
    }
    if (node)
        InfoNode(pg, static_cast<Node *>(object));
    else
        InfoArc(pg, static_cast<Arc *>(object));
}

// Expects the exclusive-or images of the node and its arcs to be on screen already, as
// WhenDownMove leaves them. Drawing an image a second time at the same place removes it, so each
// old image must be redrawn before its coordinates change.
extern "C" void MoveNode(PlexorGraph *pg, int x, int y, Node *node) {
    DrawMovingNode(pg, node); // removes the exclusive-or image
    int half = node_diameter(pg->graph, node) / 2;
    node->x = user_int(static_cast<double>(x) - half);
    node->y = user_int(static_cast<double>(y) - half);
    each_arc_of(node, [&](Arc *arc) {
        // The arc still holds its old coordinates here, so this call removes the old image; the
        // one after SetCoordinatesArc shows the new one.
        DrawMovingArc(pg, arc);
        SetCoordinatesArc(pg, arc);
        DrawMovingArc(pg, arc);
    });
    DrawMovingNode(pg, node);
}

extern "C" void WhenDownMove(PlexorGraph *pg, int lx, int ly, int x, int y) {
    if (!pg->moving_node) {
        Node *node = nullptr;
        // The node is sought at the earlier point, since the pointer may already have left it.
        // This first call only swaps the normal drawing for exclusive-or images; the node starts
        // to follow the pointer at the next call.
        if (!PointerInNode(pg, lx, ly, &node))
            return;
        pg->moving_node = node;
        if (node->hilited)
            UnhiliteNode(pg, node);
        EraseNode(pg, node);
        pg->modified = 1;
        each_arc_of(node, [&](Arc *arc) {
            EraseArc(pg, arc);
            DrawMovingArc(pg, arc);
        });
        DrawMovingNode(pg, node);
        return;
    }
    MoveNode(pg, x, y, pg->moving_node);
}

// The drag began by erasing the node and its arcs, which also cut what
// passed under them: the window is drawn afresh, which takes the
// exclusive-or images away too, so it keeps no trace of the drag.
extern "C" void StopMoving(PlexorGraph *pg, int x, int y) {
    Node *node = pg->moving_node;
    if (!node)
        return;
    // The pointer marks the centre, while the node stores its corner: a drop at x = 200 with
    // diameter 30 stores 185.
    int half = node_diameter(pg->graph, node) / 2;
    MoveNodeTo(pg, node, user_int(static_cast<double>(x) - half), user_int(static_cast<double>(y) - half));
    pg->moving_node = nullptr;
    RedrawGraph(pg);
}

extern "C" void ActionWhenPress1(PlexorGraph *pg, int x, int y) {
    remember(x, y);
    // ObjectCharacteristics receives no position, but remember has already stored it for
    // vemg_last_point.
    if (pg->mode == MODE_STUDY)
        ObjectCharacteristics(pg);
    else if (pg->mode == MODE_MODIFY)
        WhenPress1(pg, x, y);
}

extern "C" void ActionWhenPress3(PlexorGraph *pg, int x, int y) {
    remember(x, y);
    if (pg->mode == MODE_STUDY || pg->mode == MODE_MODIFY)
        WhenPress3(pg, x, y);
}

extern "C" void ActionWhenRelease3(PlexorGraph *pg, int x, int y) {
    remember(x, y);
    if (pg->mode == MODE_MODIFY)
        WhenRelease3(pg, x, y);
}

extern "C" void ActionWhenMove(PlexorGraph *pg, int x, int y) {
    if (pg->mode == MODE_STUDY)
        WhenOnStudyMove(pg, x, y);
}

extern "C" void ActionWhenDownMove3(PlexorGraph *pg, int x, int y) {
    if (pg->mode != MODE_MODIFY)
        return;
    double dx = static_cast<double>(last_x) - x, dy = static_cast<double>(last_y) - y;
    double wx = pg->width / 100.0, wy = pg->height / 100.0;
    // Motion within one hundredth of the view on both axes is ignored: at width 500 a step of 5 is
    // dropped and 6 counts. The remembered point stays put meanwhile, so small steps add up.
    if (dx * dx <= wx * wx && dy * dy <= wy * wy)
        return;
    WhenDownMove(pg, last_x, last_y, x, y);
    remember(x, y);
}

extern "C" void ActionWhenExpose(PlexorGraph *pg) {
    if (pg->mode == MODE_STUDY) {
        // The view is fitted to the graph before drawing, because the drawing depends on the
        // scale.
        ComputeBox(pg);
        DrawGraph(pg);
    } else if (pg->mode == MODE_MODIFY) {
        ComputeBox(pg);
        vemg_replay(pg->window);
    }
}

namespace {

// Returns 0 when the event is not for a graph window, or has code -100, and 1 when it has been
// taken, even if the window has no graph.
int handle_click(int window, int px, int py, int code) {
    if (code == -100)
        return 0;
    PlexorGraph *pg = get_graph_win(window);
    if (!pg)
        return 0;
    if (!pg->graph)
        return 1;
    draw_host::DriverSwitch driver;
    // The window and its scale must be current before echelle2d_ converts the pixels, or the
    // result would belong to another view.
    SetPlexorWin(window);
    SetMGScales(pg);
    double ux = 0, uy = 0;
    int one = 1;
    // Arguments go by address in the Fortran manner, and the final 3 is the length of "i2f".
    echelle2d_(&ux, &uy, &px, &py, &one, &one, "i2f", 3);
    int x = user_int(ux), y = user_int(uy);
    switch (code) {
    case 0: ActionWhenPress1(pg, x, y); break;
    case 2:
        ActionWhenPress3(pg, x, y);
        pg->button3_down = 1;
        break;
    case -3:
        ActionWhenRelease3(pg, x, y);
        pg->button3_down = 0;
        break;
    case -1:
        // The same motion code serves dragging and hovering; the flag kept since the press of
        // button 3 tells them apart.
        if (pg->button3_down)
            ActionWhenDownMove3(pg, x, y);
        else
            ActionWhenMove(pg, x, y);
        break;
    default: break;
    }
    return 1;
}

} // namespace

// Memory running out in the host's services ends the event here: an
// exception never leaves the library.
extern "C" int click_handler(int window, int px, int py, int code) {
    try {
        return handle_click(window, px, py, code);
    } catch (const std::bad_alloc &) {
        std::fputs("Running out of memory\n", stderr);
        return 1;
    }
}
