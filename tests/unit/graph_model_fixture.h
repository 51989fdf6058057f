// Small graphs built through the model's own functions, as the readers and
// editors build them: nodes and arcs front-inserted, slots from
// ComputeNewType, numbers and arrays rebuilt at the end.
#pragma once

#include "graph/vemgraph.h"

#include <cstring>

namespace graph_fixture {

inline Node *add_node(Graph *g, int x, int y, const char *name = nullptr, int type = NODE_PLAIN) {
    Node *node = NodeAlloc(g->node_number + 1);
    node->x = x;
    node->y = y;
    node->name = vemgraph_strdup(name);
    node->type = type;
    AddListElement(node, g->nodes);
    g->node_number += 1;
    if (type == NODE_SOURCE) {
        AddListElement(node, g->sources);
        g->source_number += 1;
    } else if (type == NODE_SINK) {
        AddListElement(node, g->sinks);
        g->sink_number += 1;
    }
    return node;
}

// nullptr when ComputeNewType refuses the arc.
inline Arc *add_arc(Graph *g, Node *tail, Node *head, const char *name = nullptr) {
    int type = ComputeNewType(tail, head);
    if (type == ARC_NO_SLOT)
        return nullptr;
    Arc *arc = ArcAlloc(g->arc_number + 1);
    arc->tail = tail;
    arc->head = head;
    arc->g_type = type;
    arc->name = vemgraph_strdup(name);
    AddListElement(arc, g->arcs);
    g->arc_number += 1;
    if (tail == head) {
        AddListElement(arc, tail->loop_arcs);
    } else {
        AddListElement(arc, tail->connected_arcs);
        AddListElement(arc, head->connected_arcs);
    }
    return arc;
}

inline void finish(Graph *g) {
    RenumberGraph(g);
    MakeArraysGraph(g);
}

inline int list_length(const List *list) {
    int n = 0;
    for (Mylink *cell = list->head; cell; cell = cell->next)
        ++n;
    return n;
}

inline bool listed(const List *list, const void *element) {
    for (Mylink *cell = list->head; cell; cell = cell->next)
        if (cell->element == element)
            return true;
    return false;
}

} // namespace graph_fixture
