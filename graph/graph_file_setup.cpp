// After a read: grid placement of nodes the file left at the origin, the
// drawing slots, geometry and adjacency of every arc; and the "New" and
// "Load" items that make a window's record from nothing or from a file.
#include "graph/graph_file_lines.h"
#include "host/vembra_files.h"
#include "host/vembra_graphics.h"
#include "window/dialog.h"
#include "window/draw.h"
#include "window/modes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double coordinate_limit = 1 << 28; // as the drawing keeps them

// NaN is the one value unequal to itself and becomes 0. Clamping comes before the cast because
// converting a double outside the range of int is undefined.
int coordinate(double value) {
    if (!(value == value))
        return 0;
    return static_cast<int>(std::clamp(value, -coordinate_limit, coordinate_limit));
}

// One node off the origin is enough to keep the whole layout as read. An empty list gives true,
// and the caller's loop then has nothing to place.
bool all_at_origin(const Graph *g) {
    for (Mylink *cell = g->nodes->head; cell; cell = cell->next) {
        const Node *node = static_cast<Node *>(cell->element);
        if (node->x != 0 || node->y != 0)
            return false;
    }
    return true;
}

} // namespace

// Places one node from its number, which counts from 1, and the total count. The result does not
// depend on the other nodes, so they can be placed in any order.
extern "C" void GridPlaceNode(PlexorGraph *pg, Node *node, int count) {
    if (!pg || !node || count < 1)
        return;
    double d = node->diameter ? node->diameter : pg->graph->node_diameter;
    if (count == 1) {
        node->x = node->y = coordinate(2 * d);
        return;
    }
    // A margin of two diameters is kept on each side. With width 500, height 400 and d 20, g is
    // 420 and h is 320.
    double g = pg->width - 4 * d, h = pg->height - 4 * d;
    long long index = node->number - 1;
    if (!(g > d && h > d)) {
        // No room for a grid: one row, one diameter apart.
        node->x = coordinate(static_cast<double>(index) * 2 * d + 2 * d);
        node->y = coordinate(2 * d);
        return;
    }
    // Columns c and rows count / c are chosen so that the gaps across and down come out equal,
    // which gives (h - d)c² + (g - h)c = count(g - d). The test above keeps h - d positive, so
    // there is one positive root. For 10 nodes in the 420 by 320 area, s is about 2193, the root
    // about 3.49, and columns becomes 4.
    double s = std::sqrt((g - h) * (g - h) + 4.0 * count * (g * h + d * (d - g - h)));
    long long columns = static_cast<long long>(std::trunc((g - h - s) / (d - h) / 2)) + 1;
    columns = std::max(columns, 1LL);
    long long rows = count / columns + 1;
    long long gi = static_cast<long long>(std::trunc(g)), hi = static_cast<long long>(std::trunc(h));
    long long di = static_cast<long long>(d);
    // LLONG_MAX means no limit yet. A single column or row has no gap, and skipping it avoids a
    // division by zero. With 4 columns and 3 rows the limits are 340 / 3 = 113 and 260 / 2 = 130;
    // the smaller fits both ways, so the step is 133.
    long long gap = LLONG_MAX;
    if (columns > 1)
        gap = (gi - di * columns) / (columns - 1);
    if (rows > 1)
        gap = std::min(gap, (hi - di * rows) / (rows - 1));
    if (gap == LLONG_MAX)
        gap = di;
    double step = static_cast<double>(di + gap);
    // Rows fill from the left: node 6 has index 5, so column 1 and row 1, and lands at 173, 173.
    node->x = coordinate(static_cast<double>(index % columns) * step + 2 * d);
    node->y = coordinate(static_cast<double>(index / columns) * step + 2 * d);
}

// Returns 0 at the first arc that fails, leaving the earlier arcs linked; the callers answer by
// destroying the whole record.
extern "C" int SetupGraph(PlexorGraph *pg) {
    if (!pg || !pg->graph)
        return 0;
    Graph *g = pg->graph;
    if (all_at_origin(g))
        for (Mylink *cell = g->nodes->head; cell; cell = cell->next)
            GridPlaceNode(pg, static_cast<Node *>(cell->element), g->node_number);
    for (Mylink *cell = g->arcs->head; cell; cell = cell->next) {
        Arc *arc = static_cast<Arc *>(cell->element);
        // The slot is chosen while this arc is still outside the adjacency lists, and the arc's
        // coordinates are set before it joins them.
        arc->g_type = ComputeNewType(arc->tail, arc->head);
        if (arc->g_type == ARC_NO_SLOT)
            return 0;
        SetCoordinatesArc(pg, arc);
        // A loop is listed once at its node, any other arc at both of its ends.
        bool linked = arc->tail == arc->head
                          ? push_front_checked(arc->tail->loop_arcs, arc)
                          : push_front_checked(arc->tail->connected_arcs, arc) &&
                                push_front_checked(arc->head->connected_arcs, arc);
        if (!linked)
            return 0; // out of memory, already said
    }
    return 1;
}

// The record only notes its window number here; registering it with set_graph_win and drawing it
// are left to the callers.
extern "C" PlexorGraph *ReadComputeGraph(int window, const char *path) {
    char reason[512];
    FILE *file = vembra_open_regular(path, reason, sizeof reason);
    if (!file) {
        PlexorMessage("File \"%s\" cannot be opened for read operation", path ? path : "");
        PlexorAlert();
        return nullptr;
    }
    PlexorGraph *pg = ReadGraphFile(file);
    std::fclose(file);
    if (!pg)
        return nullptr;
    pg->window = window;
    // The file name replaces the name the record was made with; if no stripped name comes back,
    // the earlier one stays.
    if (char *name = MStripGraph(mybasename(path))) {
        vemgraph_copy_utf8(pg->graph->name, sizeof pg->graph->name, name);
        std::free(name);
    }
    if (!SetupGraph(pg)) {
        DestroyPlexorGraph(pg);
        return nullptr;
    }
    pg->mode = MODE_STUDY;
    return pg;
}

extern "C" void ShowComputedGraph(int window, PlexorGraph *pg) {
    ClearDraw(window);
    DisplayMenu(window, MODE_STUDY);
    ComputeBox(pg);
    DrawGraph(pg);
    SetGraphWinName(window, pg->graph->name);
}

extern "C" PlexorGraph *LoadComputeGraph(int window, const char *path) {
    PlexorGraph *pg = ReadComputeGraph(window, path);
    if (pg)
        ShowComputedGraph(window, pg);
    return pg;
}

extern "C" PlexorGraph *LoadGraph(int window) {
    char *chosen = nullptr;
    int error = 0;
    if (!GetFileWindow("*.graph", &chosen, ".", 0, &error, "Load a graph") || error > 0 || !chosen) {
        std::free(chosen);
        return nullptr;
    }
    char *path = vemgraph_strdup(chosen);
    std::free(chosen);
    if (!path)
        return nullptr;
    PlexorGraph *pg = LoadComputeGraph(window, path);
    std::free(path);
    // Registration comes after the drawing. If it fails, the record still belongs to this function
    // and is destroyed here.
    if (pg && !set_graph_win(window, pg)) {
        DestroyPlexorGraph(pg);
        return nullptr;
    }
    if (pg)
        DisplayMenu(window, MODE_STUDY); // the menus now follow the new record
    return pg;
}

extern "C" PlexorGraph *NewGraph(int window) {
    char name[PLEXOR_ANSWER_SIZE];
    if (PlexorDialog("", name, "Graph name : ") <= 0)
        return nullptr;
    PlexorGraph *pg = AllocPlexorGraph(name);
    if (!pg) {
        PlexorMessage("Running out of memory\ngraph allocation failed");
        PlexorAlert();
        return nullptr;
    }
    PlexorMessage("Is the graph directed ?");
    pg->graph->directed = PlexorYesOrNo() ? 1 : 0;
    pg->window = window;
    // The record is registered before editing starts, so a failure can still end with a plain
    // destroy.
    if (!set_graph_win(window, pg)) {
        DestroyPlexorGraph(pg);
        return nullptr;
    }
    ClearDraw(window);
    SetGraphWinName(window, pg->graph->name);
    ModifyGraph(pg);
    return pg;
}
