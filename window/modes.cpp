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

const char *shown(const char *text) { return text ? text : "None"; }

// What the usual decimal conversion gives; text that holds no number is
// 0, beyond the int range the nearest end.
int decimal(const char *text) {
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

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
    if (PlexorDialog("", answer, prompt.c_str()) <= 0)
        return;
    Node *found_node = nullptr;
    Arc *found_arc = nullptr;
    if (pg->use_numbers) {
        int number = decimal(answer);
        if (number <= 0 || number > count) {
            PlexorMessage("%d is not an internal %s number", number, kind);
            PlexorAlert();
            return;
        }
        for (Mylink *cell = (nodes ? g->nodes : g->arcs)->head; cell; cell = cell->next) {
            int n = nodes ? static_cast<Node *>(cell->element)->number : static_cast<Arc *>(cell->element)->number;
            if (n == number) {
                if (nodes)
                    found_node = static_cast<Node *>(cell->element);
                else
                    found_arc = static_cast<Arc *>(cell->element);
                break;
            }
        }
        if (!found_node && !found_arc) {
            PlexorMessage("%s is not an internal %s number", answer, kind);
            PlexorAlert();
            return;
        }
    } else {
        for (Mylink *cell = (nodes ? g->nodes : g->arcs)->head; cell; cell = cell->next) {
            const char *name =
                nodes ? static_cast<Node *>(cell->element)->name : static_cast<Arc *>(cell->element)->name;
            if (name && std::strcmp(name, answer) == 0) {
                if (nodes)
                    found_node = static_cast<Node *>(cell->element);
                else
                    found_arc = static_cast<Arc *>(cell->element);
                break;
            }
        }
        if (!found_node && !found_arc) {
            PlexorMessage("%s is not a%s %s name", answer, nodes ? "" : "n", kind);
            PlexorAlert();
            return;
        }
    }
    select_only(pg, found_node, found_arc);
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
