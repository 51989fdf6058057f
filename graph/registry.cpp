// The registry of graph windows: window number -> PlexorGraph.  It owns
// the records it holds.
#include "graph/vemgraph.h"
#include "host/libvembra.h"

#include <cstdlib>

namespace {

// A window has at most one cell, because set_graph_win searches before it appends.
struct Cell {
    PlexorGraph *record;
    int window;
    Cell *next;
};

Cell *first = nullptr;

Cell *find(int window) {
    for (Cell *cell = first; cell; cell = cell->next)
        if (cell->window == window)
            return cell;
    return nullptr;
}

} // namespace

extern "C" PlexorGraph *get_graph_win(int window) {
    // Negative windows are read as 0, matching the way set_graph_win stores them.
    Cell *cell = find(window < 0 ? 0 : window);
    return cell ? cell->record : nullptr;
}

// On success the registry takes over pg and destroys the record it replaces. On a 0 return pg has
// not been stored and still belongs to the caller.
extern "C" int set_graph_win(int window, PlexorGraph *pg) {
    if (window < 0)
        window = 0;
    if (Cell *cell = find(window)) {
        // Setting the same record again must not destroy it.
        if (cell->record != pg) {
            DestroyPlexorGraph(cell->record);
            cell->record = pg;
        }
        return 1;
    }
    Cell *cell = static_cast<Cell *>(vemgraph_malloc(sizeof(Cell)));
    if (!cell) {
        Vemstring("AddWindowPlexor_ memory exhausted\n");
        return 0;
    }
    *cell = {pg, window, nullptr};
    // Starting from the address of first makes appending to an empty registry need no special
    // case.
    Cell **end = &first;
    while (*end)
        end = &(*end)->next;
    *end = cell;
    return 1;
}

extern "C" void delete_graph_win(int window) {
    for (Cell **link = &first; *link; link = &(*link)->next) {
        if ((*link)->window == window) {
            Cell *cell = *link;
            *link = cell->next;
            // The cell is unlinked first, so a lookup during the destruction no longer finds this
            // window.
            DestroyPlexorGraph(cell->record);
            std::free(cell);
            return;
        }
    }
}

extern "C" int check_graph_win(void) {
    // Stays -1 when no window is registered; windows 0 and 3 give 3.
    int highest = -1;
    for (Cell *cell = first; cell; cell = cell->next)
        if (cell->window > highest)
            highest = cell->window;
    return highest;
}
