// The graph model through its C exports: lists, records, numbering and
// arrays, removal, deep copy, drawing slots, allocation failures.
#include "graph/vemgraph.h"
#include "graph_model_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace graph_fixture;

namespace {

// Lets unique_ptr free a graph through DestroyGraph, so a test that leaves early on a failed
// ASSERT still releases it.
struct GraphDeleter {
    void operator()(Graph *g) const { DestroyGraph(g); }
};
using GraphPtr = std::unique_ptr<Graph, GraphDeleter>;

// Copies the element pointers from head to tail, so a front-inserted list comes out newest first.
// The tests compare addresses, and the vector owns nothing it holds.
std::vector<void *> elements(const List *list) {
    std::vector<void *> out;
    for (Mylink *cell = list->head; cell; cell = cell->next)
        out.push_back(cell->element);
    return out;
}

TEST(GraphLists, FrontInsertionRemovalOfTheFirstMatchAndStringArrays) {
    List *list = ListAlloc();
    int a = 0, b = 0, c = 0;
    AddListElement(&a, list);
    AddListElement(&b, list);
    AddListElement(&a, list);
    AddListElement(&c, list);
    // Each insertion goes in front: a, then b a, then a b a, then c a b a. The same pointer may
    // stand in the list twice.
    EXPECT_EQ(elements(list), (std::vector<void *>{&c, &a, &b, &a}));
    RemoveListElement(&a, list); // only the first (newest) cell holding &a
    EXPECT_EQ(elements(list), (std::vector<void *>{&c, &b, &a}));
    int absent = 0;
    // Removing an element that no cell holds leaves all three cells in place.
    RemoveListElement(&absent, list);
    EXPECT_EQ(elements(list).size(), 3u);
    DestroyList(list);
    DestroyList(nullptr);

    char s1[] = "beta", s2[] = "Alpha", s3[] = "\xc3\xa9t\xc3\xa9", s4[] = "alpha";
    char *array[] = {s1, s2, s3, s4, nullptr};
    // The result is a position counted from 1, which leaves 0 free to mean absent: "Alpha" has
    // index 1 and gives 2. The array carries no length, so the closing nullptr marks its end.
    EXPECT_EQ(FindInLarray("Alpha", array), 2);
    EXPECT_EQ(FindInLarray("gamma", array), 0);
    SortLarray(array);
    // Byte-wise: upper case before lower case, bytes above 127 last.
    EXPECT_STREQ(array[0], "Alpha");
    EXPECT_STREQ(array[1], "alpha");
    EXPECT_STREQ(array[2], "beta");
    // The first byte 0xC3 counts as 195 here, after 'b' at 98. Read as a signed char it would be
    // -61 and this text would come first.
    EXPECT_STREQ(array[3], "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(array[4], nullptr);
}

TEST(GraphRecords, AllocationDefaults) {
    GraphPtr g(GraphAlloc("net"));
    EXPECT_STREQ(g->name, "net");
    EXPECT_EQ(g->directed, 1);
    EXPECT_EQ(g->node_number + g->arc_number + g->sink_number + g->source_number, 0);
    EXPECT_EQ(g->node_diameter, 20);
    EXPECT_EQ(g->node_border, 2);
    EXPECT_EQ(g->arc_width, 1);
    EXPECT_EQ(g->arc_hiwidth, 3);
    EXPECT_EQ(g->font_size, 12);
    EXPECT_EQ(g->arc_array, nullptr);
    EXPECT_EQ(g->arcs->head, nullptr);

    PlexorGraph *pg = AllocPlexorGraph("w");
    ASSERT_NE(pg, nullptr);
    EXPECT_STREQ(pg->graph->name, "w");
    EXPECT_EQ(pg->mode, MODE_STUDY);
    EXPECT_EQ(pg->arc_display, 999);
    EXPECT_EQ(pg->node_display, 999);
    EXPECT_EQ(pg->width, 1000);
    EXPECT_EQ(pg->height, 1000);
    EXPECT_EQ(pg->x0 + pg->y0 + pg->use_numbers + pg->button3_down + pg->modified, 0);
    EXPECT_EQ(pg->backup, nullptr);
    ASSERT_NE(pg->hilited_arcs, nullptr);
    ASSERT_NE(pg->hilited_nodes, nullptr);
    // The record itself serves as a handy element: the list only stores the address. ClearGG has
    // to drop the cell without releasing what it points to, since pg is still used below.
    AddListElement(pg, pg->hilited_nodes);
    pg->hilited_node_number = 1;
    pg->modified = 1;
    ClearGG(pg);
    EXPECT_EQ(pg->hilited_nodes->head, nullptr);
    EXPECT_EQ(pg->hilited_node_number + pg->modified, 0);
    pg->backup = DuplicateGraph(pg->graph); // released with the record
    DestroyPlexorGraph(pg);
    DestroyPlexorGraph(nullptr);
    DestroyGraph(nullptr);
}

TEST(GraphRecords, LongGraphNamesAreCutAtAWholeCharacter) {
    const std::string e_acute = "\xc3\xa9";
    // kept counts bytes, not characters. A character that would cross the limit of 1023 bytes is
    // dropped whole, so the result can be shorter than the limit but never ends in half a
    // character.
    struct Case {
        std::string name;
        size_t kept;
    } cases[] = {
        {std::string(1023, 'a'), 1023},
        {std::string(1024, 'a'), 1023},
        {std::string(5000, 'a'), 1023},
        {std::string(1022, 'a') + e_acute, 1022},       // é would end at byte 1024
        {std::string(1021, 'a') + e_acute + "b", 1023}, // é ends at 1023
        {std::string(1020, 'a') + "\xe2\x82\xac" + "b", 1023}, // € ends at 1023
        {std::string(1021, 'a') + "\xe2\x82\xac", 1021},       // € would end at 1024
    };
    for (const Case &c : cases) {
        // Comparing with the same prefix of the input checks the text as well as its length. With
        // 1022 letters and a two-byte é the name has 1024 bytes, so both bytes of é go and 1022
        // remain.
        GraphPtr g(GraphAlloc(c.name.c_str()));
        EXPECT_EQ(std::string(g->name), c.name.substr(0, c.kept)) << c.name.size();
    }
}

TEST(GraphNumbers, RenumberingFollowsCreationOrderAndArraysIndexFromOne) {
    GraphPtr g(GraphAlloc("g"));
    Node *a = add_node(g.get(), 0, 0, "a");
    Node *b = add_node(g.get(), 100, 0, "b");
    Node *c = add_node(g.get(), 200, 0, "c");
    Arc *ab = add_arc(g.get(), a, b);
    Arc *bc = add_arc(g.get(), b, c);
    // add_node and add_arc have already given the right numbers, so they are spoiled first;
    // otherwise the checks would pass even if RenumberGraph did nothing. The lists are newest
    // first, so number 1 has to go to the last cell.
    a->number = b->number = c->number = ab->number = bc->number = 77;
    finish(g.get());
    EXPECT_EQ(a->number, 1);
    EXPECT_EQ(b->number, 2);
    EXPECT_EQ(c->number, 3);
    EXPECT_EQ(ab->number, 1);
    EXPECT_EQ(bc->number, 2);
    EXPECT_EQ(g->arc_array_size, 2);
    EXPECT_EQ(g->node_array_size, 3);
    EXPECT_EQ(GetNode(1, g.get()), a);
    EXPECT_EQ(GetNode(3, g.get()), c);
    EXPECT_EQ(GetArc(2, g.get()), bc);
    // With two arcs the valid indexes are 1 and 2. Zero, a negative index, the first one past the
    // end and a huge one must all be refused before the array is read.
    for (int index : {0, -1, 3, 1 << 30})
        EXPECT_EQ(GetArc(index, g.get()), nullptr) << index;
    for (int index : {0, 4})
        EXPECT_EQ(GetNode(index, g.get()), nullptr) << index;
    EXPECT_EQ(GetArc(1, nullptr), nullptr);
}

TEST(GraphSlots, ParallelArcsTakeTheSlotsInOrderWhateverTheirDirection) {
    GraphPtr g(GraphAlloc("g"));
    Node *a = add_node(g.get(), 0, 0);
    Node *b = add_node(g.get(), 100, 0);
    Node *other = add_node(g.get(), 0, 100);
    add_arc(g.get(), a, other); // arcs to a third node mark nothing
    // After slot 0 the slots alternate outwards, negative side first: an odd k gives -(k + 1) / 2
    // and an even k gives k / 2. So k = 19 takes -10, k = 20 takes 10, and the 21 slots from -10
    // to 10 are used up.
    const int expected[] = {0, -1, 1, -2, 2, -3, 3, -4, 4, -5, 5, -6, 6, -7, 7, -8, 8, -9, 9, -10, 10};
    std::vector<Arc *> arcs;
    for (int k = 0; k < 21; ++k) {
        // Every second arc runs from b to a. Both directions draw on one set of slots, so the
        // sequence goes on without a break.
        Arc *arc = k % 2 ? add_arc(g.get(), b, a) : add_arc(g.get(), a, b);
        ASSERT_NE(arc, nullptr);
        EXPECT_EQ(arc->g_type, expected[k]) << k;
        arcs.push_back(arc);
    }
    EXPECT_EQ(ComputeNewType(a, b), ARC_NO_SLOT); // the 22nd (alert checked in graph_dialog_test)
    DestroyArc(g.get(), arcs[0]);
    EXPECT_EQ(ComputeNewType(b, a), 0); // slot 0 free again
    // arcs[3] held slot -2. Now 0 and -2 are both free, and the one that comes first in the order,
    // 0, is offered.
    DestroyArc(g.get(), arcs[3]);
    EXPECT_EQ(ComputeNewType(a, b), 0);
    // This pair has a single arc, in slot 0, so the next is -1; the arcs between a and b do not
    // count here.
    EXPECT_EQ(ComputeNewType(a, other), -1);
}

TEST(GraphSlots, LoopsCountUpFromTheLargestOnly) {
    GraphPtr g(GraphAlloc("g"));
    Node *a = add_node(g.get(), 0, 0);
    Arc *first = add_arc(g.get(), a, a);
    Arc *second = add_arc(g.get(), a, a);
    Arc *third = add_arc(g.get(), a, a);
    EXPECT_EQ(first->g_type, 1000);
    EXPECT_EQ(second->g_type, 1001);
    EXPECT_EQ(third->g_type, 1002);
    EXPECT_EQ(list_length(a->loop_arcs), 3);
    // A loop stands only in loop_arcs. Code that needs everything attached to a node has to walk
    // both lists.
    EXPECT_EQ(list_length(a->connected_arcs), 0);
    DestroyArc(g.get(), first);
    // Loops 1001 and 1002 remain, so the next type is 1002 + 1 = 1003. The gap at 1000 is not
    // filled, unlike a freed slot between two nodes.
    EXPECT_EQ(ComputeNewType(a, a), 1003);
}

TEST(GraphRemoval, ASourceTakesItsArcsAndLoopWithIt) {
    GraphPtr g(GraphAlloc("g"));
    Node *s = add_node(g.get(), 0, 0, "s", NODE_SOURCE);
    Node *b = add_node(g.get(), 100, 0, "b");
    Node *c = add_node(g.get(), 0, 100, "c", NODE_SINK);
    // Created first, this arc gets number 1 and is the only one that does not touch s.
    Arc *kept = add_arc(g.get(), b, c, "kept");
    add_arc(g.get(), s, b, "sb");
    add_arc(g.get(), c, s, "cs");
    add_arc(g.get(), s, s, "loop");
    finish(g.get());
    DestroyNode(g.get(), s);
    EXPECT_EQ(g->node_number, 2);
    EXPECT_EQ(g->arc_number, 1);
    EXPECT_EQ(g->source_number, 0);
    EXPECT_EQ(g->sink_number, 1);
    EXPECT_EQ(g->sources->head, nullptr);
    EXPECT_EQ(elements(g->arcs), std::vector<void *>{kept});
    EXPECT_EQ(elements(b->connected_arcs), std::vector<void *>{kept});
    EXPECT_EQ(elements(c->connected_arcs), std::vector<void *>{kept});
    // The arrays never hand out a released record.
    EXPECT_EQ(g->arc_array_size, 1);
    // finish has not been called again, so DestroyNode itself has to bring the arrays into step
    // with the lists.
    EXPECT_EQ(GetArc(1, g.get()), kept);
    EXPECT_EQ(GetNode(3, g.get()), nullptr);
    // s was number 1, so b and c move from 2 and 3 to 1 and 2. The lookups below must agree with
    // the new numbers without another MakeArraysGraph.
    RenumberGraph(g.get());
    EXPECT_EQ(GetNode(b->number, g.get()), b);
    EXPECT_EQ(GetNode(c->number, g.get()), c);

    DestroyArcs(g.get());
    EXPECT_EQ(g->arc_number, 0);
    EXPECT_EQ(b->connected_arcs->head, nullptr);
    EXPECT_EQ(g->node_number, 2);
    // An arc and a loop are put back so that DestroyNodes has arcs to take away along with the
    // nodes.
    add_arc(g.get(), b, c);
    add_arc(g.get(), c, c);
    DestroyNodes(g.get());
    EXPECT_EQ(g->node_number + g->arc_number + g->sink_number + g->source_number, 0);
    EXPECT_EQ(g->nodes->head, nullptr);
    EXPECT_EQ(g->arcs->head, nullptr);
    EXPECT_EQ(g->sinks->head, nullptr);
    EXPECT_EQ(GetNode(1, g.get()), nullptr);
}

// A small graph with sinks, a source, parallel arcs, a loop, names,
// labels and geometry, numbered as after reading.
Graph *sample_graph() {
    Graph *g = GraphAlloc("sample");
    g->directed = 0;
    g->node_diameter = 30;
    Node *a = add_node(g, 0, 0, "a", NODE_SOURCE);
    Node *b = add_node(g, 100, 0, "b", NODE_SINK);
    Node *c = add_node(g, 0, 100, "c", NODE_SINK);
    a->label = vemgraph_strdup("label of a");
    a->demand = 2.5;
    b->color = 4;
    Arc *ab = add_arc(g, a, b, "ab");
    add_arc(g, b, a, "ba");
    add_arc(g, b, c, "bc");
    add_arc(g, c, c, "cc");
    ab->cost = 1.5;
    ab->weight = -3;
    ab->x1 = 11;
    ab->ya3 = 12;
    ab->nx = 0.6;
    // Set so that the copy test can tell that highlighting is not carried over: there the field
    // must be 0.
    ab->hilited = 1;
    ab->label = vemgraph_strdup("label of ab");
    // The tests below rely on the resulting numbers: nodes a, b, c are 1 to 3 and arcs ab, ba, bc,
    // cc are 1 to 4. Numbering is also what DuplicateGraph needs to match arc ends. The caller
    // owns the returned graph.
    finish(g);
    return g;
}

TEST(GraphCopy, DeepCopyKeepsOrderEndsKindsAndTexts) {
    GraphPtr source(sample_graph());
    GraphPtr copy(DuplicateGraph(source.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name, "sample");
    EXPECT_EQ(copy->directed, 0);
    EXPECT_EQ(copy->node_diameter, 30);
    EXPECT_EQ(copy->sink_number, 2);
    EXPECT_EQ(copy->source_number, 1);
    ASSERT_EQ(list_length(copy->sinks), 2);
    for (Mylink *cell = copy->sinks->head; cell; cell = cell->next) {
        EXPECT_TRUE(listed(copy->nodes, cell->element));
        EXPECT_EQ(static_cast<Node *>(cell->element)->type, NODE_SINK);
    }
    // Same order, fresh records, ends inside the copy.
    Mylink *s = source->arcs->head, *d = copy->arcs->head;
    // The loop stops at the end of the shorter list. The two nullptr checks after it then show
    // that both lists ended together.
    for (; s && d; s = s->next, d = d->next) {
        Arc *sa = static_cast<Arc *>(s->element), *da = static_cast<Arc *>(d->element);
        EXPECT_NE(sa, da);
        EXPECT_EQ(da->number, sa->number);
        EXPECT_STREQ(da->name, sa->name);
        // Equal text in separate storage: each graph releases its own names, so a shared pointer
        // would be freed twice.
        EXPECT_NE(da->name, sa->name);
        EXPECT_EQ(da->g_type, sa->g_type);
        // An end still pointing into the source would pass the number checks below, yet dangle
        // once the source is destroyed.
        EXPECT_TRUE(listed(copy->nodes, da->tail));
        EXPECT_TRUE(listed(copy->nodes, da->head));
        EXPECT_EQ(da->tail->number, sa->tail->number);
        EXPECT_EQ(da->head->number, sa->head->number);
        EXPECT_EQ(da->hilited, 0);
    }
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(d, nullptr);
    Arc *ab = GetArc(1, copy.get());
    EXPECT_STREQ(ab->label, "label of ab");
    EXPECT_EQ(ab->cost, 1.5);
    EXPECT_EQ(ab->weight, -3);
    EXPECT_EQ(ab->x1, 11);
    EXPECT_EQ(ab->ya3, 12);
    EXPECT_EQ(ab->nx, 0.6);
    Node *a = GetNode(1, copy.get());
    EXPECT_STREQ(a->label, "label of a");
    EXPECT_EQ(a->demand, 2.5);
    EXPECT_EQ(GetNode(2, copy.get())->color, 4);
    // Node lists hold the copy's arcs, in reverse order.
    Node *b = GetNode(2, copy.get()), *source_b = GetNode(2, source.get());
    std::vector<int> copied, original;
    for (Mylink *cell = b->connected_arcs->head; cell; cell = cell->next)
        copied.push_back(static_cast<Arc *>(cell->element)->number);
    for (Mylink *cell = source_b->connected_arcs->head; cell; cell = cell->next)
        original.push_back(static_cast<Arc *>(cell->element)->number);
    // In the source the list of b is newest first, 3, 2, 1 for bc, ba, ab; in the copy it reads 1,
    // 2, 3. Code must not rely on the order of a node's arc list surviving a copy.
    EXPECT_EQ(copied, std::vector<int>(original.rbegin(), original.rend()));
    EXPECT_EQ(list_length(GetNode(3, copy.get())->loop_arcs), 1);
    EXPECT_TRUE(listed(copy->arcs, GetNode(3, copy.get())->loop_arcs->head->element));
}

TEST(GraphCopy, ASourceWhoseNumbersDoNotFollowItsListsIsRefused) {
    GraphPtr source(sample_graph());
    // The graph has three nodes, so 9 lies outside 1 to 3, and arcs 1 and 2 both end at this node.
    // The copy is refused as a whole instead of being returned with missing ends.
    GetNode(1, source.get())->number = 9; // an arc end now names no node
    MakeArraysGraph(source.get());
    EXPECT_EQ(DuplicateGraph(source.get()), nullptr);
}

// Every allocation in turn fails: the operation gives a complete result or
// nothing, reports the failure, and leaks nothing (checked by the
// sanitizer build).
TEST(GraphMemory, EachAllocationFailingInTurnGivesAllOrNothing) {
    GraphPtr source(sample_graph());
    bool completed = false;
    // n is how many allocations succeed before they start to fail, so each round gets one step
    // further. The limit of 1000 keeps the test from running forever if completion never comes.
    for (long n = 0; n < 1000 && !completed; ++n) {
        testing::internal::CaptureStderr();
        vemgraph_fail_after(n);
        Graph *copy = DuplicateGraph(source.get());
        // Both operations share one count: a small n stops the copy, a larger one lets the copy
        // finish and stops the record. Only a round in which both succeed ends the loop.
        PlexorGraph *pg = AllocPlexorGraph("x");
        // Failure lasts until it is switched off with -1, so this has to come before the checks
        // and the next round.
        vemgraph_fail_after(-1);
        std::string err = testing::internal::GetCapturedStderr();
        completed = copy && pg;
        if (!completed) {
            EXPECT_NE(err.find("Running out of memory\n"), std::string::npos) << n;
        }
        if (copy) {
            EXPECT_EQ(copy->arc_number, 4);
            EXPECT_EQ(list_length(copy->arcs), 4);
            EXPECT_EQ(list_length(copy->sinks), 2);
        }
        if (pg) {
            EXPECT_NE(pg->graph, nullptr);
            EXPECT_NE(pg->hilited_arcs, nullptr);
        }
        // Either pointer may be null here; both release functions accept that.
        DestroyGraph(copy);
        DestroyPlexorGraph(pg);
    }
    EXPECT_TRUE(completed);

    testing::internal::CaptureStderr();
    vemgraph_fail_after(0);
    List *list = ListAlloc();
    vemgraph_fail_after(-1);
    EXPECT_EQ(list, nullptr);
    list = ListAlloc();
    vemgraph_fail_after(0);
    int element = 0;
    AddListElement(&element, list); // the list stays as it was
    Graph *g = GraphAlloc("g");
    vemgraph_fail_after(-1);
    // One line each from ListAlloc, AddListElement and GraphAlloc. The last two fail under a
    // single vemgraph_fail_after(0), and GraphAlloc gives up at its first failure, so it reports
    // once.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Running out of memory\nRunning out of memory\nRunning out of memory\n");
    EXPECT_EQ(list->head, nullptr);
    EXPECT_EQ(g, nullptr);
    DestroyList(list);

    GraphPtr arrays(sample_graph());
    testing::internal::CaptureStderr();
    vemgraph_fail_after(0);
    MakeArraysGraph(arrays.get());
    vemgraph_fail_after(-1);
    testing::internal::GetCapturedStderr();
    // The sample had arrays for four arcs. After the failed rebuild the size is 0, so lookups
    // answer nullptr instead of reading an old or partial array.
    EXPECT_EQ(arrays->arc_array_size, 0);
    EXPECT_EQ(GetArc(1, arrays.get()), nullptr);
}

// The invariants of a graph: counts equal list lengths, sources and sinks
// hold exactly their kind, each non-loop arc stands in both ends' lists
// and each loop in its node's loop list only, the slots between two nodes
// differ and lie in -10..10, loops are 1000 and up.
void expect_invariants(Graph *g, const std::string &when) {
    // The ASSERT macros return only from this function, so a caller goes on after a failure.
    // Counts are checked first because the later sums rest on them.
    ASSERT_EQ(list_length(g->nodes), g->node_number) << when;
    ASSERT_EQ(list_length(g->arcs), g->arc_number) << when;
    ASSERT_EQ(list_length(g->sources), g->source_number) << when;
    ASSERT_EQ(list_length(g->sinks), g->sink_number) << when;
    int sources = 0, sinks = 0, listed_arcs = 0;
    for (Mylink *cell = g->nodes->head; cell; cell = cell->next) {
        Node *n = static_cast<Node *>(cell->element);
        sources += n->type == NODE_SOURCE;
        sinks += n->type == NODE_SINK;
        // Compared as two truth values, so both a missing entry and one of the wrong kind fail.
        ASSERT_EQ(listed(g->sources, n), n->type == NODE_SOURCE) << when;
        ASSERT_EQ(listed(g->sinks, n), n->type == NODE_SINK) << when;
        for (Mylink *c = n->connected_arcs->head; c; c = c->next) {
            Arc *a = static_cast<Arc *>(c->element);
            ASSERT_TRUE(listed(g->arcs, a)) << when;
            ASSERT_TRUE(a->tail == n || a->head == n) << when;
            ASSERT_NE(a->tail, a->head) << when;
            ++listed_arcs;
        }
        for (Mylink *c = n->loop_arcs->head; c; c = c->next) {
            Arc *a = static_cast<Arc *>(c->element);
            ASSERT_TRUE(listed(g->arcs, a) && a->tail == n && a->head == n) << when;
            ASSERT_GE(a->g_type, ARC_LOOP_TYPE) << when;
            // A loop has both ends at this node but is listed once, so it counts twice. One plain
            // arc and one loop give 1 + 1 + 2 = 4, which is twice the two arcs.
            listed_arcs += 2;
        }
    }
    ASSERT_EQ(sources, g->source_number) << when;
    ASSERT_EQ(sinks, g->sink_number) << when;
    ASSERT_EQ(listed_arcs, 2 * g->arc_number) << when; // each arc listed at both ends
    for (Mylink *x = g->arcs->head; x; x = x->next) {
        Arc *a = static_cast<Arc *>(x->element);
        if (a->tail == a->head)
            continue;
        ASSERT_TRUE(a->g_type >= -10 && a->g_type <= 10) << when;
        // Starting after x compares each pair of arcs once and never an arc with itself.
        for (Mylink *y = x->next; y; y = y->next) {
            Arc *b = static_cast<Arc *>(y->element);
            // Direction is ignored, since arcs from a to b and from b to a share the same slots.
            bool same_pair = (a->tail == b->tail && a->head == b->head) || (a->tail == b->head && a->head == b->tail);
            ASSERT_FALSE(same_pair && a->g_type == b->g_type) << when;
        }
    }
}

// Random additions and removals of nodes (of every kind), arcs, parallel
// arcs and loops on a few nodes, with renumbering, arrays and deep copies
// along the way.  Fixed seed: a failure always repeats.
TEST(GraphModel, RandomEditsKeepEveryInvariant) {
    GraphPtr g(GraphAlloc("random"));
    std::srand(2026);
    std::vector<Node *> nodes;
    // Needs at least one node, or the remainder divides by zero. The first branch below guarantees
    // this by adding a node whenever fewer than two are left.
    auto pick = [&]() { return nodes[static_cast<size_t>(std::rand()) % nodes.size()]; };
    for (int step = 0; step < 3000; ++step) {
        int what = std::rand() % 10;
        std::string when = "step " + std::to_string(step);
        if (nodes.size() < 2 || what < 2) {
            nodes.push_back(add_node(g.get(), 0, 0, nullptr, std::rand() % 3));
        } else if (what < 7) {
            // One draw in eight forces a loop; the second pick may also hit t by chance.
            Node *t = pick(), *h = std::rand() % 8 ? pick() : t;
            // Asked before the arc is added, because adding it changes the answer. add_arc must
            // refuse exactly when no slot is left.
            bool full = ComputeNewType(t, h) == ARC_NO_SLOT;
            Arc *a = add_arc(g.get(), t, h);
            ASSERT_EQ(a == nullptr, full) << when;
        } else if (what < 9 && g->arcs->head) {
            // k runs from 0 to arc_number - 1, so the walk stays inside the list as long as the
            // count equals its length. When there are no arcs, the draw falls through to removing
            // a node.
            int k = std::rand() % g->arc_number;
            Mylink *cell = g->arcs->head;
            while (k--)
                cell = cell->next;
            DestroyArc(g.get(), static_cast<Arc *>(cell->element));
        } else {
            size_t k = static_cast<size_t>(std::rand()) % nodes.size();
            DestroyNode(g.get(), nodes[k]);
            // The node has been released, so its pointer must leave the vector too, or a later
            // pick could hand it out.
            nodes.erase(nodes.begin() + static_cast<long>(k));
        }
        if (what >= 7 || step % 10 == 0) // after every removal, and now and then
            expect_invariants(g.get(), when);
        if (step % 500 == 499) {
            // Edits leave gaps in the numbers, and DuplicateGraph refuses a graph whose numbers do
            // not follow its lists. This runs at steps 499, 999 and so on up to 2999, six times in
            // all.
            finish(g.get());
            GraphPtr copy(DuplicateGraph(g.get()));
            ASSERT_NE(copy, nullptr) << when;
            expect_invariants(copy.get(), when + " (copy)");
            ASSERT_EQ(copy->arc_number, g->arc_number);
            // After finish the numbers run from 1 to arc_number without gaps, so equal numbers
            // name matching arcs in both graphs.
            for (int n = 1; n <= g->arc_number; ++n) {
                Arc *a = GetArc(n, g.get()), *b = GetArc(n, copy.get());
                ASSERT_EQ(a->g_type, b->g_type);
                ASSERT_EQ(a->tail->number, b->tail->number);
                ASSERT_EQ(a->head->number, b->head->number);
            }
        }
    }
    EXPECT_GT(g->arc_number, 50); // the walk built a real graph
    // From here the pointers in nodes are stale; nothing below uses them. The empty graph has to
    // pass the same checks, with every count at zero.
    DestroyNodes(g.get());
    expect_invariants(g.get(), "after DestroyNodes");
}

} // namespace
