// Study-mode commands that read the graph: the information line about one
// object, the Find commands and the description of the selection.
#include "window/dialog.h"
#include "window/draw.h"
#include "window/modes.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Answers questions about the graph without changing its data: one-line descriptions, searches and
// the description of the selection. FindNode and FindArc share find, which asks for a name or an
// internal number, depending on use_numbers, and makes the match the only highlighted object.
// ObjectCharacteristics then describes whatever is highlighted, so a search followed by it
// describes the object found.
const char *shown(const char *text) { return text ? text : "None"; }

// What the usual decimal conversion gives; text that holds no number is
// 0, beyond the int range the nearest end.
int decimal(const char *text) {
    long long value = std::strtoll(text, nullptr, 10);
    // Without the limits a plain cast could turn a huge entry into a valid number: with a 32-bit
    // int, 4294967297 would typically become 1.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Clears the old selection first; either object may be null and is then skipped.
void select_only(PlexorGraph *pg, Node *node, Arc *arc) {
    UnhiliteAll(pg);
    if (node)
        HiliteNode(pg, node);
    if (arc)
        HiliteArc(pg, arc);
}

// The Find dialogs share their steps; nodes is the kind looked for.
void find(PlexorGraph *pg, bool nodes) {
    Graph *g = pg->graph;
    int count = nodes ? g->node_number : g->arc_number;
    if (count <= 0 || !(nodes ? g->nodes->head : g->arcs->head))
        return;
    const char *kind = nodes ? "node" : "arc";
    char answer[PLEXOR_ANSWER_SIZE];
    std::string prompt = pg->use_numbers ? std::string(nodes ? "Node" : "Arc") + " internal number"
                                         : std::string(nodes ? "Node" : "Arc") + " name";
    // A result of 0 or less ends the search silently, leaving the selection as it was.
    if (PlexorDialog("", answer, prompt.c_str()) <= 0)
        return;
    int number = 0;
    if (pg->use_numbers) {
        number = decimal(answer);
        // Internal numbers run from 1 to count, so 0, which is also what text without a number
        // gives, is refused here.
        if (number <= 0 || number > count) {
            PlexorMessage("%d is not an internal %s number", number, kind);
            PlexorAlert();
            return;
        }
    }
    void *found = nullptr;
    // Stops at the first match, so of several objects with the same name the earliest in the list
    // is taken.
    for (Mylink *cell = (nodes ? g->nodes : g->arcs)->head; cell && !found; cell = cell->next) {
        // Both casts are made, but only the pointer of the kind selected by nodes is dereferenced.
        const Node *node = static_cast<Node *>(cell->element);
        const Arc *arc = static_cast<Arc *>(cell->element);
        const char *name = nodes ? node->name : arc->name;
        // Objects without a name never match a name search.
        if (pg->use_numbers ? (nodes ? node->number : arc->number) == number
                            : name && std::strcmp(name, answer) == 0)
            found = cell->element;
    }
    // With numbers this is reached when the value is in range but no element carries it.
    if (!found) {
        if (pg->use_numbers)
            PlexorMessage("%s is not an internal %s number", answer, kind);
        else
            PlexorMessage("%s is not a%s %s name", answer, nodes ? "" : "n", kind);
        PlexorAlert();
        return;
    }
    select_only(pg, nodes ? static_cast<Node *>(found) : nullptr,
                nodes ? nullptr : static_cast<Arc *>(found));
}

} // namespace

extern "C" void InfoNode(PlexorGraph *pg, Node *node) {
    char text[3 * GRAPH_NAME_SIZE];
    std::snprintf(text, sizeof text, "Node [Name %s, Int.N. %d, label %s, demand: %g]", shown(node->name),
                  node->number, shown(node->label), node->demand);
    SetTitle(pg->window, pg->mode, text);
}

extern "C" void InfoArc(PlexorGraph *pg, Arc *arc) {
    char text[3 * GRAPH_NAME_SIZE];
    std::snprintf(text, sizeof text, pg->graph->directed ? "Arc [Name %s, Int.N. %d, label %s]"
                                                         : "Edge [Name %s, Int.N. %d, label %s]",
                  shown(arc->name), arc->number, shown(arc->label));
    SetTitle(pg->window, pg->mode, text);
}

extern "C" void FindNode(PlexorGraph *pg) { find(pg, true); }
extern "C" void FindArc(PlexorGraph *pg) { find(pg, false); }

// The description must be written between StartAddText and EndAddText. Unless exactly one object
// is highlighted, the graph itself is described, with detail 0 instead of 1.
extern "C" void ObjectCharacteristics(PlexorGraph *pg) {
    StartAddText();
    if (pg->hilited_node_number == 1 && pg->hilited_arc_number == 0 && pg->hilited_nodes->head)
        PrintNode(pg, static_cast<Node *>(pg->hilited_nodes->head->element), 1);
    else if (pg->hilited_arc_number == 1 && pg->hilited_node_number == 0 && pg->hilited_arcs->head)
        PrintArc(pg, static_cast<Arc *>(pg->hilited_arcs->head->element), 1);
    else
        PrintGraph(pg, 0);
    EndAddText();
}
