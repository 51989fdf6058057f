// Fuzz target: the .graph reader on arbitrary bytes.  A refused file gives
// NULL; an accepted one must be a consistent graph: as many nodes and arcs
// in the lists as the counts say, every arc's ends among the nodes, and a
// copy of it has the same counts.  Refusals are reported on stderr: run
// with -close_fd_mask=2 for a quiet fuzzer.
#include "graph/vemgraph.h"
#include "window/modes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

int list_length(const List *list) {
    int n = 0;
    for (const Mylink *l = list ? list->head : nullptr; l != nullptr; l = l->next) ++n;
    return n;
}

void check_graph(Graph *g) {
    if (g->node_number < 0 || g->arc_number < 0) std::abort();
    if (list_length(g->nodes) != g->node_number || list_length(g->arcs) != g->arc_number)
        std::abort();
    for (int k = 1; k <= g->arc_number; ++k) {
        Arc *a = GetArc(k, g);
        if (a == nullptr || a->head == nullptr || a->tail == nullptr) std::abort();
        if (GetNode(a->head->number, g) != a->head || GetNode(a->tail->number, g) != a->tail)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FILE *f = fmemopen(const_cast<std::uint8_t *>(data), size, "r");
    if (f == nullptr) return 0;
    PlexorGraph *pg = ReadGraphFile(f);
    std::fclose(f);
    if (pg == nullptr) return 0;
    check_graph(pg->graph);
    Graph *copy = DuplicateGraph(pg->graph);
    if (copy == nullptr) std::abort();
    check_graph(copy);
    if (copy->node_number != pg->graph->node_number || copy->arc_number != pg->graph->arc_number)
        std::abort();
    DestroyGraph(copy);
    DestroyPlexorGraph(pg);
    return 0;
}
