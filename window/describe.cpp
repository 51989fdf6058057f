// Descriptions of the graph, of one node and of one arc, appended to the
// text window; detail 0 gives names only.
#include "window/dialog.h"
#include "window/modes.h"

#include <cstdio>
#include <string>

namespace {

// Stands in for a missing name, because add needs a non-null text to build its line.
const char *shown(const char *text) { return text ? text : "None"; }

// Replaces the first "%s" by string substitution instead of printf, so a text of any length goes
// in uncut and a percent sign inside a name is copied as it is.
void add(const char *format, const char *text) {
    std::string line(format);
    std::string::size_type at = line.find("%s");
    if (at != std::string::npos)
        line.replace(at, 2, text);
    AddText(line.c_str());
}

// The format must hold exactly one conversion for a double; a line beyond 127 bytes would be cut.
void addf(const char *format, double value) {
    char line[128];
    std::snprintf(line, sizeof line, format, value);
    AddText(line);
}

void addi(const char *format, int value) {
    char line[64];
    std::snprintf(line, sizeof line, format, value);
    AddText(line);
}

// Puts the names on one line and ends it even when the list is empty. The list itself must exist,
// since its head is read without a check.
void names_of_arcs(List *list) {
    for (Mylink *cell = list->head; cell; cell = cell->next) {
        add("%s ", shown(static_cast<Arc *>(cell->element)->name));
    }
    AddText("\n");
}

} // namespace

// Detail 0 writes the name and a space with no line end, so that a list of nodes runs along one
// line; the list printer ends that line.
extern "C" void PrintNode(PlexorGraph *pg, Node *node, int detail) {
    if (detail == 0) {
        add("%s ", shown(node->name));
        return;
    }
    bool directed = pg->graph->directed != 0;
    add("Node name %s\n", shown(node->name));
    add("  Node label %s\n", shown(node->label));
    addi("  Internal number %d\n", node->number);
    AddText(directed ? "  Connected Arcs : " : "  Connected Edges : ");
    names_of_arcs(node->connected_arcs);
    AddText(directed ? "  Loop Arcs : " : "  Loop Edges : ");
    names_of_arcs(node->loop_arcs);
    if (detail > 1)
        addi("  Type : %d\n", node->type);
    char line[96];
    // Two ints take at most 11 characters each, so the line fits in 96 bytes.
    std::snprintf(line, sizeof line, "  X : %d, Y : %d  \n", node->x, node->y);
    AddText(line);
    addf("  Demand : %g  \n", node->demand);
}

extern "C" void PrintArc(PlexorGraph *pg, Arc *arc, int detail) {
    if (detail == 0) {
        add("%s ", shown(arc->name));
        return;
    }
    add(pg->graph->directed ? "Arc %s :\n" : "Edge %s :\n", shown(arc->name));
    addi("  Internal number %d\n", arc->number);
    // An arc may lack an end; it then shows "None" like an unnamed node.
    add("  Tail node %s\n", shown(arc->tail ? arc->tail->name : nullptr));
    add("  Head node %s\n", shown(arc->head ? arc->head->name : nullptr));
    if (detail > 1)
        addi("  G_type %d\n", arc->g_type);
    // The printed labels differ from the field names: Time is cost, "to" and "ca" are the
    // capacities, "ma" and "ba" the q_ pair, and Flow is weight.
    addf("   Time   : %g\n", arc->cost);
    addf("   to     : %g\n", arc->min_cap);
    addf("   ca     : %g\n", arc->max_cap);
    addf("   Length : %g\n", arc->length);
    addf("   ma     : %g\n", arc->q_weight);
    addf("   ba     : %g\n", arc->q_origin);
    addf("   Flow   : %g\n", arc->weight);
}

// A missing list and an empty one both print "nil". Otherwise the closing newline ends the row of
// names at detail 0 and leaves a blank line at higher detail.
extern "C" void PrintArcList(PlexorGraph *pg, List *list, int detail) {
    if (!list || !list->head) {
        AddText("nil\n");
        return;
    }
    for (Mylink *cell = list->head; cell; cell = cell->next)
        PrintArc(pg, static_cast<Arc *>(cell->element), detail);
    AddText("\n");
}

extern "C" void PrintNodeList(PlexorGraph *pg, List *list, int detail) {
    if (!list || !list->head) {
        AddText("nil\n");
        return;
    }
    for (Mylink *cell = list->head; cell; cell = cell->next)
        PrintNode(pg, static_cast<Node *>(cell->element), detail);
    AddText("\n");
}

// Only appends: emptying the text window before and showing it after are left to the caller. The
// same detail goes to all four lists, so at detail 1 a node that is also a source is described in
// full twice.
extern "C" void PrintGraph(PlexorGraph *pg, int detail) {
    Graph *g = pg->graph;
    add("Graph %s :\n", g->name);
    AddText(g->directed ? "  Arcs : \n" : "  Edges : \n");
    PrintArcList(pg, g->arcs, detail);
    AddText("  Nodes : \n");
    PrintNodeList(pg, g->nodes, detail);
    AddText("  Sources : \n");
    PrintNodeList(pg, g->sources, detail);
    AddText("  Sinks : \n");
    PrintNodeList(pg, g->sinks, detail);
    AddText("\n");
}
