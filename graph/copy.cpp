// Deep copy of a graph (the undo backup of modify mode).  Ends and list
// members are resolved by number, so the source must be numbered as
// RenumberGraph leaves it; a source that is not is refused, never copied
// with dangling ends.
#include "graph/vemgraph.h"
#include "graph/internal.h"


namespace {

// A null source text is not a failure: its copy may be null too. False therefore means that a text
// which exists could not be duplicated.
bool copy_texts(char **name, char **label, const char *source_name, const char *source_label) {
    *name = vemgraph_strdup(source_name);
    *label = vemgraph_strdup(source_label);
    return (*name || !source_name) && (*label || !source_label);
}

// Both ends are looked up in the destination by the number of the source's end, so the
// destination's nodes and the arrays that index them must exist before an arc is copied.
bool copy_arc(Arc *source, Graph *destination, Arc *copy) {
    copy->tail = source->tail ? GetNode(source->tail->number, destination) : nullptr;
    copy->head = source->head ? GetNode(source->head->number, destination) : nullptr;
    // An arc needs both ends. With one missing, the copy stops here and its other fields stay as
    // they were.
    if (!copy->tail || !copy->head)
        return false;
    copy->color = source->color;
    copy->width = source->width;
    copy->hiwidth = source->hiwidth;
    copy->font_size = source->font_size;
    copy->cost = source->cost;
    copy->min_cap = source->min_cap;
    copy->max_cap = source->max_cap;
    copy->length = source->length;
    copy->q_weight = source->q_weight;
    copy->q_origin = source->q_origin;
    copy->weight = source->weight;
    copy->g_type = source->g_type;
    copy->x1 = source->x1, copy->y1 = source->y1;
    copy->x2 = source->x2, copy->y2 = source->y2;
    copy->cx1 = source->cx1, copy->cy1 = source->cy1;
    copy->cx2 = source->cx2, copy->cy2 = source->cy2;
    copy->xmid = source->xmid, copy->ymid = source->ymid;
    copy->xa1 = source->xa1, copy->ya1 = source->ya1;
    copy->xa2 = source->xa2, copy->ya2 = source->ya2;
    copy->xa3 = source->xa3, copy->ya3 = source->ya3;
    copy->nx = source->nx;
    copy->ny = source->ny;
    // Highlighting is not carried over: the copy starts plain.
    copy->hilited = 0;
    return copy_texts(&copy->name, &copy->label, source->name, source->label);
}

// The copy's arcs of the same numbers, front-inserted (reverse order).
bool copy_arc_list(const List *source, Graph *destination, List *copy) {
    // Putting each link at the front turns the order round: a source list 7, 4, 2 becomes 2, 4, 7.
    // On failure the links already made stay in the list, for the graph's owner to release.
    for (Mylink *cell = source->head; cell; cell = cell->next) {
        Arc *arc = GetArc(static_cast<Arc *>(cell->element)->number, destination);
        Mylink *link = arc ? MylinkAlloc(arc, copy->head) : nullptr;
        if (!link)
            return false;
        copy->head = link;
    }
    return true;
}

// Needs the destination's arcs to exist under their numbers, because both arc lists of the node
// are rebuilt by lookup.
bool copy_node(Node *source, Graph *destination, Node *copy) {
    if (!copy_texts(&copy->name, &copy->label, source->name, source->label))
        return false;
    if (!copy_arc_list(source->connected_arcs, destination, copy->connected_arcs) ||
        !copy_arc_list(source->loop_arcs, destination, copy->loop_arcs))
        return false;
    copy->demand = source->demand;
    copy->type = source->type;
    // The sources and sinks lists are not copied as lists: each node joins the one its type calls
    // for, and a node of another type joins neither. The counts of the two lists are not touched
    // here; DuplicateGraph sets them.
    List *kind = source->type == NODE_SOURCE ? destination->sources
                 : source->type == NODE_SINK ? destination->sinks
                                              : nullptr;
    if (kind) {
        Mylink *link = MylinkAlloc(copy, kind->head);
        if (!link)
            return false;
        kind->head = link;
    }
    copy->x = source->x;
    copy->y = source->y;
    copy->color = source->color;
    copy->diameter = source->diameter;
    copy->border = source->border;
    copy->font_size = source->font_size;
    copy->hilited = 0;
    return true;
}

// Creates blank arcs and nodes under their final numbers before anything is filled in. Arcs refer
// to nodes and nodes to arcs, so neither kind could be copied completely unless the other were
// already there.
bool make_members(Graph *copy, int arc_count, int node_count) {
    for (int number = 1; number <= arc_count; ++number) {
        Arc *arc = ArcAlloc(number);
        Mylink *link = arc ? MylinkAlloc(arc, copy->arcs->head) : nullptr;
        // An arc without a link is not yet in the graph, so destroying the graph would miss it; it
        // is released here.
        if (!link) {
            if (arc)
                graph_internal::release_arc(arc);
            return false;
        }
        copy->arcs->head = link;
        // Raised after each insertion, so the count matches the list even when a later allocation
        // fails.
        copy->arc_number = number;
    }
    for (int number = 1; number <= node_count; ++number) {
        Node *node = NodeAlloc(number);
        Mylink *link = node ? MylinkAlloc(node, copy->nodes->head) : nullptr;
        if (!link) {
            if (node)
                graph_internal::release_node(node);
            return false;
        }
        copy->nodes->head = link;
        copy->node_number = number;
    }
    // The call returns nothing, so its success is read from the array sizes and pointers.
    MakeArraysGraph(copy);
    return copy->arc_array_size == arc_count && copy->node_array_size == node_count &&
           copy->arc_array && copy->node_array;
}

// Pairs source cells with copies by position: the list must run from the highest number down to 1.
// Ends and list members are resolved by the number field instead, so the two numberings must
// agree.
bool fill_copy(Graph *source, Graph *copy) {
    if (!make_members(copy, source->arc_number, source->node_number))
        return false;
    int number = source->arc_number;
    for (Mylink *cell = source->arcs->head; cell; cell = cell->next, --number) {
        // With an arc count of 3 the cells fill copies 3, 2 and 1. A fourth cell would meet number
        // 0 and be refused here; with only two cells number stops at 1 and the test after the loop
        // refuses the graph.
        if (number < 1 || !copy_arc(static_cast<Arc *>(cell->element), copy, GetArc(number, copy)))
            return false;
    }
    if (number != 0)
        return false;
    number = source->node_number;
    for (Mylink *cell = source->nodes->head; cell; cell = cell->next, --number) {
        if (number < 1 || !copy_node(static_cast<Node *>(cell->element), copy, GetNode(number, copy)))
            return false;
    }
    return number == 0;
}

} // namespace

extern "C" void CopyArcInGraph(Arc *source, Graph *destination, Arc *copy) {
    if (source && destination && copy)
        copy_arc(source, destination, copy);
}

extern "C" void CopyNodeInGraph(Node *source, Graph *destination, Node *copy) {
    if (source && destination && copy)
        copy_node(source, destination, copy);
}

// The caller owns the result. Null means a null source, no memory, or a source whose lists and
// numbers do not fit together.
extern "C" Graph *DuplicateGraph(Graph *source) {
    if (!source)
        return nullptr;
    Graph *copy = GraphAlloc(source->name);
    if (!copy)
        return nullptr;
    copy->directed = source->directed;
    copy->node_diameter = source->node_diameter;
    copy->node_border = source->node_border;
    copy->arc_width = source->arc_width;
    copy->arc_hiwidth = source->arc_hiwidth;
    copy->font_size = source->font_size;
    // A partly filled copy is destroyed whole, so the caller gets a complete graph or none.
    if (!fill_copy(source, copy)) {
        DestroyGraph(copy);
        return nullptr;
    }
    copy->sink_number = source->sink_number;
    copy->source_number = source->source_number;
    return copy;
}
