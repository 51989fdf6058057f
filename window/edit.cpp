// The editing primitives of a window (adding and deleting nodes and arcs,
// drawn as they change) and the "Modify" commands that work on the
// selection: delete, name, colour, loop, sink, source, automatic names,
// and entering and leaving modify mode.
#include "graph/graph_file_lines.h"
#include "host/vembra_graphics.h"
#include "window/dialog.h"
#include "window/draw.h"
#include "window/draw_common.h"
#include "window/modes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Carries out the user's edits on a window's graph. ModifyGraph opens a session by storing a
// duplicate as backup, ModifySelect sends each item to its command, and ModifyQuit ends the
// session, putting the backup in the graph's place when changes are given up. The commands find
// their target through the window's highlight lists and counts, and record changes in
// pg->modified, which ModifyQuit tests. AddNode, AddArc, DeleteNode and DeleteArc leave that flag
// to their callers.
int colour_choice = 1; // offered first by the next colour chooser

Node *only_node(PlexorGraph *pg) {
    // A highlighted arc beside the node also gives null, so only_node and only_arc cannot both
    // find a target.
    if (pg->hilited_node_number != 1 || pg->hilited_arc_number != 0 || !pg->hilited_nodes->head)
        return nullptr;
    return static_cast<Node *>(pg->hilited_nodes->head->element);
}

Arc *only_arc(PlexorGraph *pg) {
    if (pg->hilited_arc_number != 1 || pg->hilited_node_number != 0 || !pg->hilited_arcs->head)
        return nullptr;
    return static_cast<Arc *>(pg->hilited_arcs->head->element);
}

// One highlighted node, whatever arcs are highlighted besides.
Node *one_node(PlexorGraph *pg) {
    if (pg->hilited_node_number != 1 || !pg->hilited_nodes->head)
        return nullptr;
    return static_cast<Node *>(pg->hilited_nodes->head->element);
}

bool has_blank(const char *text) {
    for (const char *c = text; *c; ++c)
        if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '\v' || *c == '\f')
            return true;
    return false;
}

// The name dialog and its checks: true with the new name in answer when
// the name is to change.
bool ask_name(const char *current, const char *prompt_format, const char *blank_message, char *answer) {
    char prompt[GRAPH_NAME_SIZE + 64];
    // prompt_format must hold exactly one %s, for the current name. A prompt that is too long is
    // cut, not overrun.
    std::snprintf(prompt, sizeof prompt, prompt_format, current ? current : "");
    if (PlexorDialog(current ? current : "", answer, prompt) <= 0)
        return false;
    if (has_blank(answer)) {
        PlexorMessage("%s", blank_message);
        PlexorAlert();
        return false;
    }
    if (std::strlen(answer) > GRAPH_NAME_MAX) {
        PlexorMessage("A name holds at most %d characters", GRAPH_NAME_MAX);
        PlexorAlert();
        return false;
    }
    // An unchanged name counts as no change, which spares the caller the search for duplicates and
    // the redraw. An object without a name accepts any answer that passed the checks.
    return !(current && std::strcmp(current, answer) == 0);
}

void leave_list(Graph *g, Node *node) {
    // Reads the node's present type to find its list, so it must run before the type is changed. A
    // node that is neither source nor sink is left alone.
    if (node->type == NODE_SOURCE) {
        RemoveListElement(node, g->sources);
        g->source_number -= 1;
    } else if (node->type == NODE_SINK) {
        RemoveListElement(node, g->sinks);
        g->sink_number -= 1;
    }
}

// Makes the one highlighted node a source or a sink.
void mark_node(PlexorGraph *pg, int type) {
    Node *node = one_node(pg);
    // A node that already has the type stops here, which keeps it from being listed and counted
    // twice.
    if (!node || node->type == type)
        return;
    Graph *g = pg->graph;
    // The new list is joined before the old one is left, so if memory runs out while a source is
    // made a sink, the node simply stays a source.
    if (!push_front_checked(type == NODE_SOURCE ? g->sources : g->sinks, node))
        return;
    leave_list(g, node);
    (type == NODE_SOURCE ? g->source_number : g->sink_number) += 1;
    node->type = type;
    RedrawGraph(pg); // the old shape may cover less than the new
    pg->modified = 1;
}

// Returns a heap copy that the caller must free, or null when memory runs out. The longest int,
// -2147483648, takes 12 bytes with its end, so 16 are enough.
char *number_name(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    return vemgraph_strdup(text);
}

} // namespace

extern "C" Node *AddNode(PlexorGraph *pg, int x, int y) {
    Graph *g = pg->graph;
    Node *node = NodeAlloc(g->node_number + 1);
    if (!node)
        return nullptr;
    if (!push_front_checked(g->nodes, node)) {
        // The node is in no graph list yet, so it is taken apart by hand: its two arc lists, then
        // the node itself.
        DestroyList(node->connected_arcs);
        DestroyList(node->loop_arcs);
        std::free(node);
        return nullptr;
    }
    g->node_number += 1;
    // The caller gives the centre, while a node stores its low corner: x = 100 with a default
    // diameter of 30 stores 85. The subtraction is done in double so that it cannot overflow near
    // the ends of int.
    node->x = draw_int(static_cast<double>(x) - g->node_diameter / 2);
    node->y = draw_int(static_cast<double>(y) - g->node_diameter / 2);
    return node;
}

extern "C" Arc *AddArc(PlexorGraph *pg, Node *tail, Node *head) {
    Graph *g = pg->graph;
    Arc *arc = ArcAlloc(g->arc_number + 1);
    if (!arc)
        return nullptr;
    arc->tail = tail;
    arc->head = head;
    arc->g_type = ComputeNewType(tail, head);
    // Nothing refers to the arc yet, so freeing it is all the undoing needed.
    if (arc->g_type == ARC_NO_SLOT) {
        std::free(arc);
        return nullptr;
    }
    // Needs tail, head and g_type, because they decide between loop and chord and how far the arc
    // bends.
    SetCoordinatesArc(pg, arc);
    if (!push_front_checked(g->arcs, arc)) {
        std::free(arc);
        return nullptr;
    }
    g->arc_number += 1;
    // A loop is listed once, in its node's loop_arcs; any other arc goes into connected_arcs of
    // both ends. The second insertion is not tried if the first fails.
    bool linked = tail == head ? push_front_checked(tail->loop_arcs, arc)
                               : push_front_checked(tail->connected_arcs, arc) &&
                                     push_front_checked(head->connected_arcs, arc);
    if (!linked) {
        DestroyArc(g, arc); // unlinks whatever was linked
        return nullptr;
    }
    return arc;
}

extern "C" void DeleteArc(PlexorGraph *pg, Arc *arc, Graph *graph) {
    // Takes the arc out of the selection first, or the highlight list would keep a pointer to
    // freed memory.
    if (arc->hilited)
        UnhiliteArc(pg, arc);
    EraseArc(pg, arc);
    // Erasing the arc can cut into the circles at its ends, so both nodes are drawn again, a
    // loop's single node only once. The ends are read before the arc is destroyed.
    Node *tail = arc->tail, *head = arc->head;
    if (tail)
        DrawNode(pg, tail);
    if (head && head != tail)
        DrawNode(pg, head);
    DestroyArc(graph, arc);
}

extern "C" void DeleteNode(PlexorGraph *pg, Node *node, Graph *graph) {
    // Starts from the list's head each time, because DeleteArc removes the very cell that a walk
    // would stand on. The arcs go before the node, so none is left pointing at freed memory.
    for (List *list : {node->connected_arcs, node->loop_arcs})
        while (list->head)
            DeleteArc(pg, static_cast<Arc *>(list->head->element), graph);
    if (node->hilited)
        UnhiliteNode(pg, node);
    EraseNode(pg, node);
    // A drag in progress must not keep a pointer to the node that is about to be destroyed.
    if (pg->moving_node == node)
        pg->moving_node = nullptr;
    DestroyNode(graph, node);
}

extern "C" void XplexDelObject(PlexorGraph *pg) {
    if (Arc *arc = only_arc(pg))
        DeleteArc(pg, arc, pg->graph);
    else if (Node *node = only_node(pg))
        DeleteNode(pg, node, pg->graph);
    else
        return;
    pg->modified = 1;
    // AddNode and AddArc number a new object as the count plus one, which is unique only while the
    // numbers have no gaps: with nodes 1 and 3 left and a count of 2, the next would be 3 again.
    // The arrays are rebuilt after the numbering, as in ModifyGraph and AutomaticName.
    RenumberGraph(pg->graph);
    MakeArraysGraph(pg->graph);
    RedrawGraph(pg); // what passed under the deleted objects shows again
}

extern "C" void ChangeNodeName(PlexorGraph *pg, Node *node, const char *name) {
    for (Mylink *cell = pg->graph->nodes->head; cell; cell = cell->next) {
        Node *other = static_cast<Node *>(cell->element);
        // The node itself is skipped, as are nodes without a name; the first match ends the call
        // with the old name kept.
        if (other != node && other->name && std::strcmp(other->name, name) == 0) {
            // Highlighted only while the message is up, to show which node has the name. Under
            // NameObject the node being renamed is the only one selected, so this highlight is new
            // and can be dropped again.
            HiliteNode(pg, other);
            PlexorMessage("%s is already the name of another highlighted node", name);
            PlexorAlert();
            UnhiliteNode(pg, other);
            return;
        }
    }
    // The copy is made before the old name is freed, so the node keeps its name if memory runs
    // out, and name may even point to the old text.
    char *copy = vemgraph_strdup(name);
    if (!copy)
        return;
    // Drawn plain while the old name still exists, then highlighted again under the new one, so
    // the next command finds the same node selected.
    UnhiliteNode(pg, node);
    std::free(node->name);
    node->name = copy;
    HiliteNode(pg, node);
    RedrawGraph(pg); // the old name may reach further than the new
}

extern "C" void ChangeArcName(PlexorGraph *pg, Arc *arc, const char *name) {
    // Arc names are compared with arc names only, so a node and an arc may share one.
    for (Mylink *cell = pg->graph->arcs->head; cell; cell = cell->next) {
        Arc *other = static_cast<Arc *>(cell->element);
        if (other != arc && other->name && std::strcmp(other->name, name) == 0) {
            HiliteArc(pg, other);
            PlexorMessage("%s is already the name of another highlighted arc", name);
            PlexorAlert();
            UnhiliteArc(pg, other);
            return;
        }
    }
    // As for nodes, the old name is freed only once its replacement exists.
    char *copy = vemgraph_strdup(name);
    if (!copy)
        return;
    UnhiliteArc(pg, arc);
    std::free(arc->name);
    arc->name = copy;
    HiliteArc(pg, arc);
    RedrawGraph(pg); // the old name may reach further than the new
}

extern "C" void NameNode(PlexorGraph *pg, Node *node) {
    char answer[PLEXOR_ANSWER_SIZE];
    if (ask_name(node->name, "New name for highlighted node %s", "New node name must not contain white space",
                 answer))
        ChangeNodeName(pg, node, answer);
}

extern "C" void NameArc(PlexorGraph *pg, Arc *arc) {
    char answer[PLEXOR_ANSWER_SIZE];
    if (ask_name(arc->name, "New name for highlighted arc %s", "New arc name must not contain white space",
                 answer))
        ChangeArcName(pg, arc, answer);
}

extern "C" void NameObject(PlexorGraph *pg) {
    if (Arc *arc = only_arc(pg))
        NameArc(pg, arc);
    else if (Node *node = only_node(pg))
        NameNode(pg, node);
    else
        return;
    pg->modified = 1;
}

namespace {

int choose_colour() {
    // The row label "colors" and the items "1" to "29".
    static char texts[30][8];
    // Holds one entry more than there are labels; the last is never assigned and stays null after
    // the final item.
    static char *items[31];
    if (!items[0]) {
        std::snprintf(texts[0], sizeof texts[0], "colors");
        for (int k = 0; k < 30; ++k) {
            // Entry 0 is the row label, so an item's index equals its colour number and choice
            // needs no conversion.
            if (k > 0)
                std::snprintf(texts[k], sizeof texts[k], "%d", k);
            items[k] = texts[k];
        }
    }
    // Works on a copy, so a cancelled or out-of-range choice leaves the remembered colour as it
    // was.
    int choice = colour_choice;
    if (VemChoice("Choose a color", items, &choice, 1) < 0 || choice < 1 || choice > 29)
        return -1;
    colour_choice = choice;
    return choice;
}

} // namespace

extern "C" void ColorNode(PlexorGraph *pg, Node *node) {
    int colour = choose_colour();
    if (colour < 0)
        return;
    node->color = colour;
    DrawNode(pg, node);
}

extern "C" void ColorArc(PlexorGraph *pg, Arc *arc) {
    int colour = choose_colour();
    if (colour < 0)
        return;
    arc->color = colour;
    DrawArc(pg, arc);
}

extern "C" void ColorObject(PlexorGraph *pg) {
    if (Arc *arc = only_arc(pg))
        ColorArc(pg, arc);
    else if (Node *node = only_node(pg))
        ColorNode(pg, node);
    else
        return;
    pg->modified = 1;
}

extern "C" void CreateLoop(PlexorGraph *pg) {
    Node *node = one_node(pg);
    if (!node)
        return;
    // A null result, for want of a slot or of memory, leaves the graph unmodified. The node is
    // drawn after the arc so that its circle lies over the loop's ends.
    if (Arc *arc = AddArc(pg, node, node)) {
        DrawArc(pg, arc);
        DrawNode(pg, node);
        pg->modified = 1;
    }
}

extern "C" void CreateSource(PlexorGraph *pg) { mark_node(pg, NODE_SOURCE); }
extern "C" void CreateSink(PlexorGraph *pg) { mark_node(pg, NODE_SINK); }

extern "C" void RemoveSourceSink(PlexorGraph *pg) {
    Node *node = one_node(pg);
    if (!node || (node->type != NODE_SOURCE && node->type != NODE_SINK))
        return;
    // Must come before the type is reset below, since the type tells which list and count the node
    // leaves.
    leave_list(pg->graph, node);
    UnhiliteNode(pg, node);
    node->type = NODE_PLAIN;
    RedrawGraph(pg); // what lay under the mark shows again
    pg->modified = 1;
}

extern "C" void AutomaticName(PlexorGraph *pg) {
    PlexorMessage("Do you REALLY want to use internal numbers for nodes and arcs names ?");
    // Nothing has changed until both questions are answered with yes.
    if (!PlexorYesOrNo())
        return;
    PlexorMessage("Possibly old existing names will be DEFINITIVELY lost. Ok ?");
    if (!PlexorYesOrNo())
        return;
    Graph *g = pg->graph;
    // The names are made from the numbers, so numbering has to be finished before the loops below.
    RenumberGraph(g);
    char text[GRAPH_NAME_SIZE + 32];
    std::snprintf(text, sizeof text, "Graph %s renumbered\n", g->name);
    AddMessage(text);
    MakeArraysGraph(g);
    for (Mylink *cell = g->arcs->head; cell; cell = cell->next) {
        Arc *arc = static_cast<Arc *>(cell->element);
        // Each name is replaced only if its copy could be made; an arc for which memory runs out
        // keeps its old name and the loop goes on.
        if (char *name = number_name(arc->number)) {
            std::free(arc->name);
            arc->name = name;
        }
    }
    for (Mylink *cell = g->nodes->head; cell; cell = cell->next) {
        Node *node = static_cast<Node *>(cell->element);
        if (char *name = number_name(node->number)) {
            std::free(node->name);
            node->name = name;
        }
    }
    pg->modified = 1;
}

// The selection is dropped before the copy, so a restored backup carries
// no highlight that the window's lists do not know.
extern "C" void ModifyGraph(PlexorGraph *pg) {
    UnhiliteAll(pg);
    RenumberGraph(pg->graph);
    MakeArraysGraph(pg->graph);
    // Duplicated before the earlier backup is destroyed, so on failure that backup survives and
    // the window stays in its present mode.
    Graph *copy = DuplicateGraph(pg->graph);
    if (!copy) {
        PlexorMessage("Running out of memory\ngraph allocation failed");
        PlexorAlert();
        return;
    }
    DestroyGraph(pg->backup);
    pg->backup = copy;
    DisplayMenu(pg->window, MODE_MODIFY);
    pg->mode = MODE_MODIFY;
}

extern "C" int ModifyQuit(PlexorGraph *pg, int force) {
    int window = pg->window;
    // With nothing modified the graph stays in place and no question is asked. The result is 1
    // when modify mode is left and 0 when the user chooses to stay.
    if (!pg->modified) {
        DisplayMenu(window, MODE_STUDY);
        pg->mode = MODE_STUDY;
        return 1;
    }
    if (!force) {
        PlexorMessage("Graph \"%s\" has been modified and not saved.\nQuit Modify Mode anyway?", pg->graph->name);
        if (!PlexorYesOrNo())
            return 0;
    }
    // The selection and moving_node point into the graph that may be destroyed below, so they are
    // dropped while it still exists.
    UnhiliteAll(pg);
    pg->moving_node = nullptr;
    if (pg->backup) {
        DestroyGraph(pg->graph);
        // Ownership passes from backup to graph; clearing backup keeps the next ModifyGraph from
        // destroying the graph in use.
        pg->graph = pg->backup;
        pg->backup = nullptr;
        // Must follow the exchange, because SetCoordinatesArc reads the default sizes from
        // pg->graph.
        for (Mylink *cell = pg->graph->arcs->head; cell; cell = cell->next)
            SetCoordinatesArc(pg, static_cast<Arc *>(cell->element));
    }
    pg->modified = 0;
    // A graph without nodes goes back to the begin mode with a cleared window. Otherwise the box
    // is computed again before the replay, since the restored graph may extend differently from
    // the edited one.
    if (pg->graph->nodes->head) {
        DisplayMenu(window, MODE_STUDY);
        pg->mode = MODE_STUDY;
        ComputeBox(pg);
        vemg_replay(window);
    } else {
        DisplayMenu(window, MODE_BEGIN);
        pg->mode = MODE_BEGIN;
        ClearDraw(window);
    }
    return 1;
}

extern "C" void ModifySelect(int window, int item) {
    PlexorGraph *pg = get_graph_win(window);
    if (!pg || !pg->graph)
        return;
    switch (item) {
    case 0: ObjectAttributes(pg); break;
    case 1: XplexDelObject(pg); break;
    case 2: NameObject(pg); break;
    case 3: ColorObject(pg); break;
    case 4: CreateLoop(pg); break;
    case 5: CreateSink(pg); break;
    case 6: CreateSource(pg); break;
    case 7: RemoveSourceSink(pg); break;
    case 8: AutomaticName(pg); break;
    case 9: ChooseDefaults(pg); break;
    // Passing 0 for force makes ModifyQuit ask before unsaved changes are dropped.
    case 10: ModifyQuit(pg, 0); break;
    default: break;
    }
}
