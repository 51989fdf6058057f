// The attribute dialogs of one node or one arc and the dialog of the
// graph's defaults.  Integer fields show "default" for a stored 0; on
// input that word (or any text that is not a number) keeps the stored
// value, and the range checks then apply.
#include "window/dialog.h"
#include "window/draw.h"
#include "window/draw_common.h"
#include "window/modes.h"
#include "host/vembra_graphics.h"

#include <cstdio>
#include <initializer_list>

namespace {

// Edits one node, one arc or the graph's defaults through a text dialog. Fields carries the texts
// both ways: the initial ones are printed from stored values, PlexorDialogs fills the answers, and
// the read methods store an answer only when it starts with a number. The commands then check
// ranges, set the modified flag and, where sizes changed, recompute arc coordinates before
// redrawing. The index k ties label, text and value together, so all three must keep one order.
// The pointer arrays point into the object itself, so a Fields must not be copied.
struct Fields {
    static constexpr int most = 10;
    char initial_text[most][PLEXOR_FIELD_SIZE];
    char answer_text[most][PLEXOR_FIELD_SIZE];
    char *initial[most];
    char *answers[most];
    Fields() {
        for (int k = 0; k < most; ++k) {
            initial[k] = initial_text[k];
            answers[k] = answer_text[k];
            initial_text[k][0] = answer_text[k][0] = '\0';
        }
    }
    void real(int k, double value) { std::snprintf(initial_text[k], PLEXOR_FIELD_SIZE, "%g", value); }
    void integer(int k, int value) {
        if (value == 0)
            std::snprintf(initial_text[k], PLEXOR_FIELD_SIZE, "default");
        else
            std::snprintf(initial_text[k], PLEXOR_FIELD_SIZE, "%d", value);
    }
    // Single precision, as the dialog's "%g" reads it.
    void read_real(int k, double &stored) const {
        float value = 0;
        if (std::sscanf(answer_text[k], "%g", &value) == 1)
            stored = value;
    }
    // The conversion goes into a local, so stored changes only on success. Text after the number
    // is ignored: "12pt" gives 12 and "3.7" gives 3, while "default" or an empty answer leaves
    // stored as it was.
    void read_int(int k, int &stored) const {
        int value = 0;
        if (std::sscanf(answer_text[k], "%d", &value) == 1)
            stored = value;
    }
};

bool font_known(int size) { return FontSelect(size) >= 0; }

// Loops hang in a list of their own, so both lists are walked. The next cell is read after f
// returns, so f must not free the cell it is called for.
template <typename F> void each_arc_of(Node *node, F f) {
    for (List *list : {node->connected_arcs, node->loop_arcs})
        for (Mylink *cell = list->head; cell; cell = cell->next)
            f(static_cast<Arc *>(cell->element));
}

} // namespace

extern "C" void PrintModifyNode(PlexorGraph *pg, Node *node) {
    const Graph *g = pg->graph;
    char title[GRAPH_NAME_SIZE + 64];
    std::snprintf(title, sizeof title, "Node %s\n  Internal number %d\n", node->name ? node->name : "None",
                  node->number);
    // Same order as the indices 0 to 3 given to Fields below.
    char *labels[] = {const_cast<char *>("Demand: "), const_cast<char *>("Diameter: "),
                      const_cast<char *>("Border width: "), const_cast<char *>("Font size: ")};
    Fields f;
    f.real(0, node->demand);
    f.integer(1, node->diameter);
    f.integer(2, node->border);
    f.integer(3, node->font_size);
    if (!PlexorDialogs(4, f.initial, f.answers, labels, title))
        return;
    // Set once the dialog is accepted, even if the answers equal the old values.
    pg->modified = 1;
    // Taken before the node's fields are overwritten; they serve both as fallback for refused
    // input and as the sizes to compare with.
    int old_diameter = node_diameter(g, node), old_border = node_border(g, node), old_font = node_font(g, node);
    int diameter = node->diameter, border = node->border, font = node->font_size;
    f.read_real(0, node->demand);
    f.read_int(1, diameter);
    f.read_int(2, border);
    f.read_int(3, font);
    // A field left at "default" is still 0 here, so the size node_diameter gave is stored in its
    // place.
    if (diameter < 2)
        diameter = old_diameter;
    // Tested against the diameter settled just above, so that check must come first. The division
    // is whole: with diameter 9 a border of 4 passes and 5 is refused. A border of 0 also passes.
    if (border < 0 || border > diameter / 2)
        border = old_border;
    if (font < 0 || !font_known(font))
        font = old_font;
    bool resized = diameter != old_diameter || border != old_border || font != old_font;
    node->diameter = diameter;
    node->border = border;
    node->font_size = font;
    if (resized) {
        // The ends of the arcs depend on the node's size, so they are recomputed before the redraw
        // draws them.
        each_arc_of(node, [&](Arc *arc) { SetCoordinatesArc(pg, arc); });
        RedrawGraph(pg); // a smaller node uncovers what lay under the larger
    }
}

extern "C" void PrintModifyArc(PlexorGraph *pg, Arc *arc) {
    const Graph *g = pg->graph;
    char title[GRAPH_NAME_SIZE + 64];
    std::snprintf(title, sizeof title, g->directed ? "Arc %s\n  Internal number %d\n" : "Edge %s\n  Internal number %d\n",
                  arc->name ? arc->name : "None", arc->number);
    char *labels[] = {const_cast<char *>("Time:"),   const_cast<char *>("t0:"),
                      const_cast<char *>("ca:"),     const_cast<char *>("Length:"),
                      const_cast<char *>("ma:"),     const_cast<char *>("ba:"),
                      const_cast<char *>("Flow:"),   const_cast<char *>("Arc width: "),
                      const_cast<char *>("Highlighted arc width: "), const_cast<char *>("Font size: ")};
    // Entry k belongs to label k; the texts 7 to 9 are the integer fields, handled separately. The
    // pointers lead into the arc, so reading an answer through them changes it at once.
    double *reals[] = {&arc->cost,     &arc->min_cap,  &arc->max_cap, &arc->length,
                       &arc->q_weight, &arc->q_origin, &arc->weight};
    Fields f;
    for (int k = 0; k < 7; ++k)
        f.real(k, *reals[k]);
    f.integer(7, arc->width);
    f.integer(8, arc->hiwidth);
    f.integer(9, arc->font_size);
    if (!PlexorDialogs(10, f.initial, f.answers, labels, title))
        return;
    pg->modified = 1;
    for (int k = 0; k < 7; ++k)
        f.read_real(k, *reals[k]);
    int old_width = arc_width(g, arc), old_hiwidth = arc_hiwidth(g, arc), old_font = arc_font(g, arc);
    int width = arc->width, hiwidth = arc->hiwidth, font = arc->font_size;
    f.read_int(7, width);
    f.read_int(8, hiwidth);
    f.read_int(9, font);
    // Only negative widths are refused. A width left at "default" is 0, passes, and stays stored
    // as 0.
    if (width < 0)
        width = old_width;
    if (hiwidth < 0)
        hiwidth = old_hiwidth;
    if (font < 0 || !font_known(font))
        font = old_font;
    bool resized = width != old_width || hiwidth != old_hiwidth || font != old_font;
    arc->width = width;
    arc->hiwidth = hiwidth;
    arc->font_size = font;
    if (resized) {
        SetCoordinatesArc(pg, arc);
        RedrawGraph(pg); // a thinner arc uncovers what lay under the wider
    }
}

// Acts only when exactly one object is highlighted, a node or an arc; with none, several or a
// mixture it does nothing. The head test guards the dereference should a count and its list
// disagree.
extern "C" void ObjectAttributes(PlexorGraph *pg) {
    if (pg->hilited_node_number == 1 && pg->hilited_arc_number == 0 && pg->hilited_nodes->head)
        PrintModifyNode(pg, static_cast<Node *>(pg->hilited_nodes->head->element));
    else if (pg->hilited_arc_number == 1 && pg->hilited_node_number == 0 && pg->hilited_arcs->head)
        PrintModifyArc(pg, static_cast<Arc *>(pg->hilited_arcs->head->element));
}

extern "C" void ChooseDefaults(PlexorGraph *pg) {
    Graph *g = pg->graph;
    char *labels[] = {const_cast<char *>("Default font size: "), const_cast<char *>("Default node diameter: "),
                      const_cast<char *>("Default border node width: "), const_cast<char *>("Default arc width: "),
                      const_cast<char *>("Default highlighted arc width: ")};
    // Pointers to the live fields: the answers read below show through them, which is why a copy
    // is taken first.
    int *values[] = {&g->font_size, &g->node_diameter, &g->node_border, &g->arc_width, &g->arc_hiwidth};
    Fields f;
    // Printed directly and not through integer(), so a 0 appears here as "0" and not as "default".
    for (int k = 0; k < 5; ++k)
        std::snprintf(f.initial_text[k], PLEXOR_FIELD_SIZE, "%d", *values[k]);
    if (!PlexorDialogs(5, f.initial, f.answers, labels, "Graphic attributes"))
        return;
    // The font is checked before anything is stored, so a refused size leaves the other defaults
    // untouched as well.
    int font = 0;
    f.read_int(0, font);
    if (!font_known(font)) {
        PlexorMessage("Unknown font size %d\nUse only 8, 10, 12 14, 18 or 24", font);
        PlexorAlert();
        return;
    }
    int before[5];
    for (int k = 0; k < 5; ++k)
        before[k] = *values[k];
    g->font_size = font;
    // Written straight into the graph; a value below 2 is then replaced from the copy. The next
    // fields work the same way.
    f.read_int(1, g->node_diameter);
    if (g->node_diameter < 2)
        g->node_diameter = before[1];
    f.read_int(2, g->node_border);
    // Uses the diameter settled above: with 21 the border may be 1 to 10. Unlike a single node's
    // border, 0 is refused here.
    if (g->node_border < 1 || g->node_border > g->node_diameter / 2)
        g->node_border = before[2];
    f.read_int(3, g->arc_width);
    if (g->arc_width < 1)
        g->arc_width = before[3];
    f.read_int(4, g->arc_hiwidth);
    if (g->arc_hiwidth < 1)
        g->arc_hiwidth = before[4];
    for (int k = 0; k < 5; ++k)
        if (*values[k] != before[k])
            pg->modified = 1;
    // The flag is never cleared here, so a graph with earlier changes goes on to the recomputation
    // even if no default changed.
    if (!pg->modified)
        return;
    // Defaults can affect any arc, so all are recomputed, then the box, and the replay comes last
    // to draw the result.
    for (Mylink *cell = g->arcs->head; cell; cell = cell->next)
        SetCoordinatesArc(pg, static_cast<Arc *>(cell->element));
    ComputeBox(pg);
    vemg_replay(pg->window);
}
