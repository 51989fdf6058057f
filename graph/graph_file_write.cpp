// Writing a .graph file ("Save", "Save As"): the lines of the layout in
// order, through the host's safe replacement, so that a failed write
// leaves the old file whole and a planted link or device is refused.
#include "host/vembra_files.h"
#include "host/vembra_graphics.h"
#include "window/dialog.h"
#include "window/draw.h"
#include "window/modes.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char stars[] = "****************************************\n";

// Passing a null pointer to %s is undefined, so a missing name is written as an empty field.
const char *text_of(const char *name) { return name ? name : ""; }

// The arcs and nodes without a name, highlighted while the alert shows.
bool every_object_named(PlexorGraph *pg) {
    // Both lists are gathered before anything is highlighted, so a single alert shows every
    // unnamed object at once. Only a null name counts as missing.
    std::vector<Arc *> arcs;
    std::vector<Node *> nodes;
    for (Mylink *cell = pg->graph->arcs->head; cell; cell = cell->next)
        if (!static_cast<Arc *>(cell->element)->name)
            arcs.push_back(static_cast<Arc *>(cell->element));
    for (Mylink *cell = pg->graph->nodes->head; cell; cell = cell->next)
        if (!static_cast<Node *>(cell->element)->name)
            nodes.push_back(static_cast<Node *>(cell->element));
    if (arcs.empty() && nodes.empty())
        return true;
    for (Arc *arc : arcs)
        HiliteArc(pg, arc);
    for (Node *node : nodes)
        HiliteNode(pg, node);
    PlexorMessage("The highlighted nodes and/or arcs have not been named");
    PlexorAlert();
    UnhiliteAll(pg);
    return false;
}

// Steps shared by "Save" and "Save As" before the file is chosen.
bool ready_to_save(PlexorGraph *pg) {
    if (pg->graph->arc_number <= 0) {
        PlexorMessage("Graph %s must at least have one arc", pg->graph->name);
        PlexorAlert();
        return false;
    }
    // Older highlights are cleared first; otherwise they would look like unnamed objects during
    // the alert that Named may raise.
    if (pg->hilited_arc_number > 0 || pg->hilited_node_number > 0)
        UnhiliteAll(pg);
    return Named(pg) == 1;
}

// The writer asks for arcs and nodes by number from 1 up to the counts and skips a number that
// finds nothing. Renumbering first closes gaps that would leave fewer records than the header
// announces. The arrays are rebuilt after the numbers have changed.
void renumber(PlexorGraph *pg) {
    RenumberGraph(pg->graph);
    char text[GRAPH_NAME_SIZE + 32];
    std::snprintf(text, sizeof text, "Graph %s renumbered\n", pg->graph->name);
    AddMessage(text);
    MakeArraysGraph(pg->graph);
}

// The caller frees the returned path. Null covers a cancelled dialog, an error and an empty choice
// alike, without a message from here.
char *choose_file() {
    char *path = nullptr;
    int error = 0;
    if (!GetFileWindow("*.graph", &path, ".", 0, &error, "Load a graph") || error > 0 || !path) {
        std::free(path);
        return nullptr;
    }
    return path;
}

// When no stripped name comes back, the graph keeps the name it had.
void take_file_name(PlexorGraph *pg, const char *path) {
    if (char *name = MStripGraph(mybasename(path))) {
        vemgraph_copy_utf8(pg->graph->name, sizeof pg->graph->name, name);
        std::free(name);
    }
}

// 1 when the whole graph reached the file; otherwise the old file (if
// any) is kept and the alert names the path (with "Check access" for
// "Save").  With take_name the graph is
// named after the file once the file can be replaced.
int write_file(PlexorGraph *pg, const char *path, bool check_access, bool take_name) {
    char reason[512];
    vembra_replacement *r = vembra_replace_begin(path, reason, sizeof reason);
    if (r) {
        // The name is taken before the commit so that the "saved" message already shows it.
        if (take_name)
            take_file_name(pg, path);
        WriteGraphToGraphFile(vembra_replace_stream(r), pg->graph);
        // WriteGraphToGraphFile returns nothing, so the commit's result is what decides success. A
        // failed begin and a failed commit both fall through to the same alert.
        if (vembra_replace_commit(r, reason, sizeof reason) == 0) {
            char text[GRAPH_NAME_SIZE + 32];
            std::snprintf(text, sizeof text, "Graph %s saved\n", pg->graph->name);
            AddMessage(text);
            return 1;
        }
    }
    if (check_access)
        PlexorMessage("Unable to write file %s\nCheck access", path);
    else
        PlexorMessage("Unable to write file %s", path);
    PlexorAlert();
    return 0;
}

} // namespace

// Writes two lines per arc, tail before head, with the ends given by node name rather than number.
extern "C" void WriteArcToGraphFile(FILE *file, Arc *arc) {
    std::fprintf(file, "%s %s %s %d %d %d %d\n", text_of(arc->name), text_of(arc->tail ? arc->tail->name : nullptr),
                 text_of(arc->head ? arc->head->name : nullptr), arc->color, arc->width, arc->hiwidth,
                 arc->font_size);
    // The %e format keeps seven significant digits: 1234.56789 is written as 1.234568e+03. Length
    // comes fourth here, whereas the handover columns put it first, so the two orders must not be
    // mixed.
    std::fprintf(file, "%e %e %e %e %e %e %e\n", arc->cost, arc->min_cap, arc->max_cap, arc->length,
                 arc->q_weight, arc->q_origin, arc->weight);
}

// The type is added only for a node that is not plain, so a name alone on its line stands for a
// plain node.
extern "C" void WriteNodeToGraphFile(FILE *file, Node *node) {
    if (node->type != NODE_PLAIN)
        std::fprintf(file, "%s %d\n", text_of(node->name), node->type);
    else
        std::fprintf(file, "%s\n", text_of(node->name));
    std::fprintf(file, "%d %d %d %d %d %d \n", node->x, node->y, node->color, node->diameter, node->border,
                 node->font_size);
    std::fprintf(file, "%e\n", node->demand);
}

// Arcs are written before the nodes they name, so a reader meets node names ahead of their
// descriptions. The headings and blank lines are part of the layout.
extern "C" void WriteGraphToGraphFile(FILE *file, Graph *graph) {
    if (!file || !graph)
        return;
    // Any non-zero value selects the headings for directed graphs, while the number itself is
    // written unchanged.
    bool directed = graph->directed != 0;
    std::fputs("GRAPH TYPE (0 = UNDIRECTED, 1 = DIRECTED), DEFAULTS (NODE DIAMETER, NODE BORDER, ARC WIDTH, "
               "HILITED ARC WIDTH, FONTSIZE):\n",
               file);
    std::fprintf(file, "%d %d %d %d %d %d\n", graph->directed, graph->node_diameter, graph->node_border,
                 graph->arc_width, graph->arc_hiwidth, graph->font_size);
    std::fputs(directed ? "NUMBER OF ARCS:\n" : "NUMBER OF EDGES:\n", file);
    std::fprintf(file, "%d\n", graph->arc_number);
    std::fputs("NUMBER OF NODES:\n", file);
    std::fprintf(file, "%d\n", graph->node_number);
    std::fputs(stars, file);
    std::fputs(directed ? "DESCRIPTION OF ARCS:\n" : "DESCRIPTION OF EDGES:\n", file);
    std::fputs(directed ? "ARC NAME, TAIL NODE NAME, HEAD NODE NAME, COLOR, WIDTH, HIWIDTH, FONTSIZE\n"
                        : "EDGE NAME, NODE NAME, NODE NAME, COLOR, WIDTH, HIWIDTH, FONTSIZE\n",
               file);
    std::fputs("COST, MIN CAP, MAX CAP, LENGTH, Q WEIGHT, Q ORIGIN, WEIGHT\n", file);
    std::fputs("\n", file);
    for (int k = 1; k <= graph->arc_number; ++k)
        if (Arc *arc = GetArc(k, graph))
            WriteArcToGraphFile(file, arc);
    std::fputs(stars, file);
    std::fputs("DESCRIPTION OF NODES:\n", file);
    std::fputs("NODE NAME, POSSIBLE TYPE (1 = SINK, 2 = SOURCE)\n", file);
    std::fputs("X, Y, COLOR, DIAMETER, BORDER, FONTSIZE\n", file);
    std::fputs("DEMAND\n", file);
    std::fputs("\n", file);
    for (int k = 1; k <= graph->node_number; ++k)
        if (Node *node = GetNode(k, graph))
            WriteNodeToGraphFile(file, node);
}

// A missing record or graph gives 0 silently; unnamed objects give 0 after the alert.
extern "C" int Named(PlexorGraph *pg) { return pg && pg->graph && every_object_named(pg) ? 1 : 0; }

extern "C" int SaveGraph(PlexorGraph *pg) {
    if (!pg || !pg->graph || !ready_to_save(pg))
        return 0;
    // Here the renumbering precedes the file dialog, so cancelling the dialog still leaves the
    // graph renumbered. RenameSaveGraph waits until a path has been chosen.
    renumber(pg);
    char *path = choose_file();
    if (!path)
        return 0;
    int written = write_file(pg, path, true, true);
    // The path is freed only now because the failure message in write_file still prints it.
    std::free(path);
    if (!written)
        return 0;
    pg->modified = 0;
    // The old backup is destroyed only once the new copy exists. If duplication fails, the save
    // still counts and the earlier backup remains.
    if (Graph *copy = DuplicateGraph(pg->graph)) {
        DestroyGraph(pg->backup);
        pg->backup = copy;
    }
    return 1;
}

// Unlike SaveGraph, this leaves the backup alone and refreshes the window's name and title.
extern "C" int RenameSaveGraph(PlexorGraph *pg) {
    if (!pg || !pg->graph || !ready_to_save(pg))
        return 0;
    char *path = choose_file();
    if (!path)
        return 0;
    // Named once the file can be replaced: a refused path leaves the
    // graph as it was.
    renumber(pg);
    int written = write_file(pg, path, false, true);
    std::free(path);
    if (!written)
        return 0;
    // write_file has renamed the graph after the file, so the window must be given the new name.
    SetGraphWinName(pg->window, pg->graph->name);
    SetTitle(pg->window, pg->mode, " ");
    pg->modified = 0;
    return 1;
}
