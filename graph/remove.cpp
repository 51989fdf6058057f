// Removal of nodes and arcs from a graph (no drawing) and the drawing slot
// of a new arc between two nodes.
#include "graph/vemgraph.h"
#include "graph/internal.h"
#include "window/dialog.h"

#include <climits>
#include <cstdlib>
#include <initializer_list>

using graph_internal::release_arc;
using graph_internal::release_node;
using graph_internal::unlink_element;

namespace {

void destroy_arc(Graph *graph, Arc *arc) {
    if (unlink_element(arc, graph->arcs))
        graph->arc_number -= 1;
    if (arc->tail && arc->tail == arc->head) {
        unlink_element(arc, arc->tail->loop_arcs);
    } else {
        if (arc->tail)
            unlink_element(arc, arc->tail->connected_arcs);
        if (arc->head)
            unlink_element(arc, arc->head->connected_arcs);
    }
    release_arc(arc);
}

// Destroys every arc of the list; an arc whose ends do not name this node
// would stay listed, so it is unlinked here to end the walk in any case.
void destroy_arcs_of(Graph *graph, List *list) {
    while (list->head) {
        Mylink *front = list->head;
        Arc *arc = static_cast<Arc *>(front->element);
        destroy_arc(graph, arc);
        if (list->head == front) {
            list->head = front->next;
            std::free(front);
        }
    }
}

// The arrays must never hand out a released record: when a graph has
// them, they are rebuilt over what is left (numbers follow once the caller
// renumbers).  On failure both are dropped rather than left stale.
void refresh_arrays(Graph *graph) {
    if (!graph->arc_array && !graph->node_array)
        return;
    std::free(graph->arc_array);
    std::free(graph->node_array);
    graph->arc_array = nullptr;
    graph->node_array = nullptr;
    graph->arc_array_size = graph->node_array_size = 0;
    MakeArraysGraph(graph);
}

void release_everything(Graph *graph, bool nodes_too) {
    for (Mylink *cell = graph->arcs->head; cell; cell = cell->next)
        release_arc(static_cast<Arc *>(cell->element));
    DestroyLinks(graph->arcs->head);
    graph->arcs->head = nullptr;
    graph->arc_number = 0;
    for (Mylink *cell = graph->nodes->head; cell; cell = cell->next) {
        Node *node = static_cast<Node *>(cell->element);
        DestroyLinks(node->connected_arcs->head);
        DestroyLinks(node->loop_arcs->head);
        node->connected_arcs->head = node->loop_arcs->head = nullptr;
    }
    if (!nodes_too)
        return;
    for (Mylink *cell = graph->nodes->head; cell; cell = cell->next)
        release_node(static_cast<Node *>(cell->element));
    for (List *list : {graph->nodes, graph->sinks, graph->sources}) {
        DestroyLinks(list->head);
        list->head = nullptr;
    }
    graph->node_number = graph->sink_number = graph->source_number = 0;
}

// Slot i of the 21 has type i/2 for even i, -(i+1)/2 for odd i.
int slot_type(int slot) { return slot % 2 == 0 ? slot / 2 : -(slot + 1) / 2; }
int type_slot(int type) { return type >= 0 ? 2 * type : -2 * type - 1; }
constexpr int slot_count = 21;

int too_many_arcs() {
    PlexorMessage("Too many arcs between two nodes\n");
    PlexorAlert();
    return ARC_NO_SLOT;
}

} // namespace

extern "C" void DestroyArc(Graph *graph, Arc *arc) {
    if (!graph || !arc)
        return;
    destroy_arc(graph, arc);
    refresh_arrays(graph);
}

extern "C" void DestroyNode(Graph *graph, Node *node) {
    if (!graph || !node)
        return;
    if (unlink_element(node, graph->nodes))
        graph->node_number -= 1;
    destroy_arcs_of(graph, node->connected_arcs);
    destroy_arcs_of(graph, node->loop_arcs);
    if (node->type == NODE_SOURCE && unlink_element(node, graph->sources))
        graph->source_number -= 1;
    if (node->type == NODE_SINK && unlink_element(node, graph->sinks))
        graph->sink_number -= 1;
    release_node(node);
    refresh_arrays(graph);
}

// Removing every node removes every arc; done in one pass instead of
// node by node, which would walk the arc list once per arc.
extern "C" void DestroyNodes(Graph *graph) {
    if (!graph)
        return;
    release_everything(graph, true);
    refresh_arrays(graph);
}

extern "C" void DestroyArcs(Graph *graph) {
    if (!graph)
        return;
    release_everything(graph, false);
    refresh_arrays(graph);
}

extern "C" int ComputeNewType(Node *tail, Node *head) {
    if (!tail || !head)
        return ARC_NO_SLOT;
    if (tail == head) {
        int largest = ARC_LOOP_TYPE - 1;
        for (Mylink *cell = tail->loop_arcs->head; cell; cell = cell->next) {
            int type = static_cast<Arc *>(cell->element)->g_type;
            if (type > largest)
                largest = type;
        }
        return largest == INT_MAX ? too_many_arcs() : largest + 1;
    }
    bool marked[slot_count] = {};
    bool found = false;
    for (Mylink *cell = tail->connected_arcs->head; cell; cell = cell->next) {
        Arc *arc = static_cast<Arc *>(cell->element);
        bool between = (arc->tail == tail && arc->head == head) ||
                       (arc->tail == head && arc->head == tail);
        if (!between)
            continue;
        found = true;
        if (arc->g_type >= -10 && arc->g_type <= 10)
            marked[type_slot(arc->g_type)] = true;
    }
    if (!found)
        return 0;
    for (int slot = 0; slot < slot_count; ++slot)
        if (!marked[slot])
            return slot_type(slot);
    return too_many_arcs();
}
