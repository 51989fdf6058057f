// Allocation and release of graphs, nodes, arcs and window records, and
// the numbered arrays that index a graph between edits.
#include "graph/vemgraph.h"
#include "graph/internal.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

using graph_internal::release_arc;
using graph_internal::release_node;

// Only the cells of the two lists are freed, so arcs still listed there survive. Null members are
// accepted, which lets NodeAlloc pass a half-built node.
void graph_internal::release_node(Node *node) {
    std::free(node->name);
    std::free(node->label);
    DestroyList(node->connected_arcs);
    DestroyList(node->loop_arcs);
    std::free(node);
}

void graph_internal::release_arc(Arc *arc) {
    std::free(arc->name);
    std::free(arc->label);
    std::free(arc);
}

namespace {

// Array of count + 1 entries filled from a newest-first list, so that entry
// k holds the element numbered k; entry 0 stays empty.
template <typename T> T **numbered_array(List *list, int count) {
    // A negative count is treated as 0, which still yields a one-entry array, so a null result
    // means only that the allocation failed.
    if (count < 0)
        count = 0;
    T **array = static_cast<T **>(vemgraph_malloc((static_cast<size_t>(count) + 1) * sizeof(T *)));
    if (!array)
        return nullptr;
    // Clearing first matters when the list is shorter than count: with count 3 and two cells,
    // entries 3 and 2 are filled and entry 1 stays null.
    std::memset(array, 0, (static_cast<size_t>(count) + 1) * sizeof(T *));
    int index = count;
    // The newest element gets the highest index. The test on index keeps a list longer than count
    // from writing over entry 0 or before the array.
    for (Mylink *cell = list ? list->head : nullptr; cell && index >= 1; cell = cell->next)
        array[index--] = static_cast<T *>(cell->element);
    return array;
}

// Numbers by position from the head: with count 3 the cells get 3, 2, 1. The count must equal the
// list length for the oldest element to end up as 1.
void number_from_back(List *list, int count, bool arcs) {
    int number = count;
    for (Mylink *cell = list ? list->head : nullptr; cell; cell = cell->next, --number) {
        if (arcs)
            static_cast<Arc *>(cell->element)->number = number;
        else
            static_cast<Node *>(cell->element)->number = number;
    }
}

} // namespace

extern "C" Node *NodeAlloc(int number) {
    Node *node = static_cast<Node *>(vemgraph_malloc(sizeof(Node)));
    if (!node)
        return nullptr;
    // Zeroing makes every pointer null before the first step that can fail, so release_node can be
    // called at any point after it.
    std::memset(node, 0, sizeof(Node));
    node->number = number;
    node->connected_arcs = ListAlloc();
    node->loop_arcs = ListAlloc();
    if (!node->connected_arcs || !node->loop_arcs) {
        release_node(node);
        return nullptr;
    }
    return node;
}

extern "C" Arc *ArcAlloc(int number) {
    Arc *arc = static_cast<Arc *>(vemgraph_malloc(sizeof(Arc)));
    if (!arc)
        return nullptr;
    std::memset(arc, 0, sizeof(Arc));
    arc->number = number;
    return arc;
}

extern "C" Graph *GraphAlloc(const char *name) {
    Graph *graph = static_cast<Graph *>(vemgraph_malloc(sizeof(Graph)));
    if (!graph)
        return nullptr;
    std::memset(graph, 0, sizeof(Graph));
    // A name too long for the field is cut at a character boundary; a null name becomes an empty
    // one.
    vemgraph_copy_utf8(graph->name, sizeof graph->name, name ? name : "");
    graph->directed = 1;
    graph->sinks = ListAlloc();
    graph->sources = ListAlloc();
    graph->arcs = ListAlloc();
    graph->nodes = ListAlloc();
    graph->node_diameter = 20;
    graph->node_border = 2;
    graph->arc_width = 1;
    graph->arc_hiwidth = 3;
    graph->font_size = 12;
    // DestroyGraph copes with whichever of the four lists is missing, so one call undoes any
    // partial allocation.
    if (!graph->sinks || !graph->sources || !graph->arcs || !graph->nodes) {
        DestroyGraph(graph);
        return nullptr;
    }
    return graph;
}

extern "C" void DestroyGraph(Graph *graph) {
    if (!graph)
        return;
    std::free(graph->arc_array);
    std::free(graph->node_array);
    // Arcs and nodes are released through these two lists alone. The node lists, sinks and sources
    // hold further pointers to the same records, so only their cells are freed. The cells must
    // outlive both walks, hence DestroyList comes after.
    for (Mylink *cell = graph->arcs ? graph->arcs->head : nullptr; cell; cell = cell->next)
        release_arc(static_cast<Arc *>(cell->element));
    for (Mylink *cell = graph->nodes ? graph->nodes->head : nullptr; cell; cell = cell->next)
        release_node(static_cast<Node *>(cell->element));
    DestroyList(graph->arcs);
    DestroyList(graph->nodes);
    DestroyList(graph->sinks);
    DestroyList(graph->sources);
    std::free(graph);
}

// Overwrites both list pointers without freeing them, so it is for a record that has no lists yet;
// ClearGG empties existing ones.
extern "C" int AllocGG(PlexorGraph *pg) {
    pg->hilited_arc_number = 0;
    pg->hilited_node_number = 0;
    pg->hilited_arcs = ListAlloc();
    pg->hilited_nodes = ListAlloc();
    pg->moving_node = nullptr;
    pg->modified = 0;
    if (pg->hilited_arcs && pg->hilited_nodes)
        return 1;
    DestroyList(pg->hilited_arcs);
    DestroyList(pg->hilited_nodes);
    // Cleared so that a later DestroyPlexorGraph would not free the lists a second time.
    pg->hilited_arcs = pg->hilited_nodes = nullptr;
    return 0;
}

extern "C" void ClearGG(PlexorGraph *pg) {
    pg->hilited_arc_number = 0;
    pg->hilited_node_number = 0;
    // The List headers are kept and only their cells go, so highlighting can add to them again
    // without a new allocation.
    for (List *list : {pg->hilited_arcs, pg->hilited_nodes}) {
        if (list) {
            DestroyLinks(list->head);
            list->head = nullptr;
        }
    }
    pg->moving_node = nullptr;
    pg->modified = 0;
}

extern "C" PlexorGraph *AllocPlexorGraph(const char *name) {
    PlexorGraph *pg = static_cast<PlexorGraph *>(vemgraph_malloc(sizeof(PlexorGraph)));
    if (!pg)
        return nullptr;
    std::memset(pg, 0, sizeof(PlexorGraph));
    if (!AllocGG(pg)) {
        // A plain free is enough: AllocGG has already released its lists, and no graph exists yet.
        std::free(pg);
        return nullptr;
    }
    pg->graph = GraphAlloc(name);
    if (!pg->graph) {
        DestroyPlexorGraph(pg);
        return nullptr;
    }
    pg->height = pg->width = 1000;
    pg->arc_display = pg->node_display = DISPLAY_NOTHING;
    pg->mode = MODE_STUDY;
    return pg;
}

extern "C" void DestroyPlexorGraph(PlexorGraph *pg) {
    if (!pg)
        return;
    // backup may point to the graph itself, and destroying both would then free it twice. When
    // both are null they also compare equal, and DestroyGraph ignores null.
    if (pg->backup != pg->graph)
        DestroyGraph(pg->backup);
    DestroyGraph(pg->graph);
    DestroyList(pg->hilited_arcs);
    DestroyList(pg->hilited_nodes);
    std::free(pg);
}

// Valid indexes run from 1 to the size recorded when the array was built. The array is a snapshot:
// an arc added later is not found until MakeArraysGraph runs again.
extern "C" Arc *GetArc(int index, Graph *graph) {
    if (!graph || !graph->arc_array || index < 1 || index > graph->arc_array_size)
        return nullptr;
    return graph->arc_array[index];
}

extern "C" Node *GetNode(int index, Graph *graph) {
    if (!graph || !graph->node_array || index < 1 || index > graph->node_array_size)
        return nullptr;
    return graph->node_array[index];
}

extern "C" void MakeArraysGraph(Graph *graph) {
    if (!graph)
        return;
    std::free(graph->arc_array);
    graph->arc_array = numbered_array<Arc>(graph->arcs, graph->arc_number);
    // The size stays 0 for an empty graph although its array has one entry, so GetArc rejects
    // every index.
    graph->arc_array_size = graph->arc_array && graph->arc_number > 0 ? graph->arc_number : 0;
    if (!graph->arc_array)
        return;
    std::free(graph->node_array);
    graph->node_array = numbered_array<Node>(graph->nodes, graph->node_number);
    graph->node_array_size = graph->node_array && graph->node_number > 0 ? graph->node_number : 0;
}

// Array indexes and number fields both come from list position, but are set separately. After a
// removal, MakeArraysGraph and this function must both run before entry k again holds the element
// numbered k.
extern "C" void RenumberGraph(Graph *graph) {
    if (!graph)
        return;
    number_from_back(graph->arcs, graph->arc_number, true);
    number_from_back(graph->nodes, graph->node_number, false);
}
