// The .graph reader and writer through their C exports: a file written and
// read back is the same graph; every fault of a file (early end, long
// lines and names, bad numbers and counts, duplicate and missing nodes)
// gives one alert and no graph; the defaults, the grid placement, the
// drawing slots of parallel arcs and the name functions.
#include "graph_draw_fixture.h"
#include "window/modes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace graph_fixture;

namespace {

const std::string header =
    "GRAPH TYPE (0 = UNDIRECTED, 1 = DIRECTED), DEFAULTS (NODE DIAMETER, NODE BORDER, ARC WIDTH, HILITED ARC "
    "WIDTH, FONTSIZE):\n";
const std::string stars = "****************************************\n";

// A graph file in the writer's own form: arcs e1 (a -> b), e2 (a -> b),
// e3 (b -> c); a a source, c a sink, every field different.
std::string sample() {
    return header + "1 20 2 1 3 12\n" + "NUMBER OF ARCS:\n3\nNUMBER OF NODES:\n3\n" + stars +
           "DESCRIPTION OF ARCS:\n"
           "ARC NAME, TAIL NODE NAME, HEAD NODE NAME, COLOR, WIDTH, HIWIDTH, FONTSIZE\n"
           "COST, MIN CAP, MAX CAP, LENGTH, Q WEIGHT, Q ORIGIN, WEIGHT\n\n"
           "e1 a b 2 3 4 14\n"
           "1.000000e+00 2.000000e+00 3.000000e+00 4.000000e+00 5.000000e+00 6.000000e+00 7.000000e+00\n"
           "e2 a b 1 0 0 0\n"
           "-1.500000e+00 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 1.234568e-01\n"
           "e3 b c 5 0 0 8\n"
           "0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00\n" +
           stars +
           "DESCRIPTION OF NODES:\n"
           "NODE NAME, POSSIBLE TYPE (1 = SINK, 2 = SOURCE)\n"
           "X, Y, COLOR, DIAMETER, BORDER, FONTSIZE \n"
           "DEMAND\n\n"
           "a 2\n100 200 3 30 4 18 \n2.500000e+00\n"
           "b\n300 200 1 0 0 0 \n0.000000e+00\n"
           "c 1\n500 -40 6 0 2 0 \n-1.000000e+00\n";
}

class GraphFile : public GraphWindow {
  protected:
    // Reads a graph straight from memory. The result is null when the reader refused the text;
    // otherwise the caller owns the graph and must end it with DestroyPlexorGraph.
    PlexorGraph *read(const std::string &text) {
        // The stream uses the bytes of the string in place, so the string must outlive it. Mode
        // "r" never writes, which is why the const may be cast away.
        FILE *file = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
        PlexorGraph *read = ReadGraphFile(file);
        std::fclose(file);
        if (read)
            read->window = 0;
        return read;
    }
    // The text the writer gives for a graph, caught in memory so that tests can compare it whole.
    static std::string written(Graph *graph) {
        char *data = nullptr;
        size_t size = 0;
        FILE *file = open_memstream(&data, &size);
        WriteGraphToGraphFile(file, graph);
        // Closing the stream brings data and size up to date; building the string before this
        // could miss bytes still buffered.
        std::fclose(file);
        std::string text(data, size);
        // The buffer of open_memstream belongs to the caller, and the string already holds its own
        // copy.
        std::free(data);
        return text;
    }
    // The titles of the dialogs asked so far, in order. They pile up over a test until
    // dialogs.asked is cleared.
    std::vector<std::string> alerts() const {
        std::vector<std::string> out;
        for (const vg::DialogRequest &r : dialogs.asked)
            out.push_back(r.title);
        return out;
    }
};

// Changes only the first occurrence, so a pattern must be long enough to hit the right place:
// "b\n300" finds the node b, not the b in an arc line. A pattern that is not found fails the test,
// so a case cannot quietly run on the unchanged sample.
std::string replace(std::string text, const std::string &from, const std::string &to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // std::string::replace throws when its position is npos, so the text goes back unchanged
    // instead.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST_F(GraphFile, WrittenFileReadsBackToTheSameFile) {
    // The header line of the node fields is skipped, so the reader does not
    // care that the sample has a blank the writer does not write.
    PlexorGraph *first = read(sample());
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(SetupGraph(first), 1);
    std::string text = written(first->graph);
    EXPECT_EQ(text, replace(sample(), "FONTSIZE \n", "FONTSIZE\n"));
    PlexorGraph *second = read(text);
    ASSERT_NE(second, nullptr);
    // The writer's own output is a fixed point: read and written once more, it does not change by
    // a byte.
    EXPECT_EQ(written(second->graph), text);
    Graph *g2 = second->graph;
    // Arcs and nodes are numbered from 1 in the order of the file, so arc 1 is e1 and node 3 is c.
    Arc *e1 = GetArc(1, g2);
    EXPECT_STREQ(e1->name, "e1");
    EXPECT_STREQ(e1->tail->name, "a");
    EXPECT_STREQ(e1->head->name, "b");
    EXPECT_EQ(e1->color, 2);
    EXPECT_EQ(e1->width, 3);
    EXPECT_EQ(e1->hiwidth, 4);
    EXPECT_EQ(e1->font_size, 14);
    EXPECT_EQ(e1->cost, 1);
    EXPECT_EQ(e1->weight, 7);
    Node *c = GetNode(3, g2);
    EXPECT_EQ(c->type, NODE_SINK);
    EXPECT_EQ(c->y, -40);
    EXPECT_EQ(c->border, 2);
    EXPECT_EQ(c->demand, -1);
    // This graph never went through SetupGraph, so the counts of sources and sinks come from the
    // read itself.
    EXPECT_EQ(g2->source_number, 1);
    EXPECT_EQ(g2->sink_number, 1);
    EXPECT_TRUE(alerts().empty());
    DestroyPlexorGraph(first);
    DestroyPlexorGraph(second);
}

TEST_F(GraphFile, RealsKeepSevenSignificantDigits) {
    PlexorGraph *first = read(sample());
    ASSERT_NE(first, nullptr);
    GetArc(3, first->graph)->cost = 0.12345678;
    PlexorGraph *second = read(written(first->graph));
    ASSERT_NE(second, nullptr);
    // The cost is written as 1.234568e-01, seven digits rounded from 0.12345678. That text and the
    // literal here name the same decimal number and so give the same double, which lets the test
    // compare exactly.
    EXPECT_EQ(GetArc(3, second->graph)->cost, 0.1234568);
    DestroyPlexorGraph(first);
    DestroyPlexorGraph(second);
}

TEST_F(GraphFile, FaultyFilesGiveOneAlertAndNoGraph) {
    std::string sample_text = sample();
    // One byte over the longest name that LimitsThemselvesAreAccepted reads.
    std::string long_name(1024, 'n');
    struct Case {
        const char *what;
        std::string text;
        std::string alert;
    };
    // Each text differs from the sample in one place, or stops early. The last line,
    // "-1.000000e+00" with its line break, is 14 characters, so cutting 14 leaves 31 whole lines.
    // The 5120 stars take the place of the header and are one character over the limit. With both
    // ends of e3 unknown the alert names zz, the head, and there is no second one for yy.
    const Case cases[] = {
        {"ends inside the nodes", sample_text.substr(0, sample_text.size() - 14),
         "Bad graph file. It ends after line 31, before all its arcs and nodes"},
        {"ends in the header", header + "1 20 2 1 3 12\n", "Bad graph file. It ends after line 2, before all its arcs and nodes"},
        {"empty file", "", "Bad graph file. It ends after line 0, before all its arcs and nodes"},
        {"line of 5120 characters", std::string(5120, '*') + "\n" + sample_text.substr(header.size()),
         "Bad graph file. Line 1 is longer than 5119 characters"},
        {"name of 1024 bytes", replace(sample_text, "b\n300", long_name + "\n300"),
         "Bad graph file. Line 27: a name is longer than 1023 characters"},
        {"coordinate with letters", replace(sample_text, "300 200 1", "300 2x0 1"),
         "Bad graph file. Line 28: \"2x0\" is not a whole number"},
        {"missing arc field", replace(sample_text, "e3 b c 5 0 0 8", "e3 b c 5 0 0"),
         "Bad graph file. Line 16: a whole number is missing"},
        {"real that does not parse", replace(sample_text, "-1.500000e+00", "-1.5e+0z"),
         "Bad graph file. Line 15: \"-1.5e+0z\" is not a number"},
        {"negative count", replace(sample_text, "NUMBER OF ARCS:\n3\n", "NUMBER OF ARCS:\n-1\n"),
         "Bad graph file. Line 4: -1 is not a possible number of arcs"},
        {"duplicate node", replace(sample_text, "c 1\n500", "a 1\n500"), "Bad graph file. Node \"a\" is duplicated"},
        {"missing head", replace(sample_text, "e3 b c", "e3 b zz"),
         "Bad graph file. Node \"zz\" referenced by arc \"e3\" not found"},
        {"both ends missing", replace(sample_text, "e3 b c", "e3 yy zz"),
         "Bad graph file. Node \"zz\" referenced by arc \"e3\" not found"},
    };
    for (const Case &c : cases) {
        // Without this the alerts of earlier cases would still be in the list compared below.
        dialogs.asked.clear();
        EXPECT_EQ(read(c.text), nullptr) << c.what;
        // The whole list is compared, so a second alert fails the case just as a wrong text does.
        EXPECT_EQ(alerts(), std::vector<std::string>{c.alert}) << c.what;
        // The name table went with the failed read: the next read works.
        PlexorGraph *good = read(sample_text);
        EXPECT_NE(good, nullptr) << c.what;
        DestroyPlexorGraph(good);
    }
}

TEST_F(GraphFile, LimitsThemselvesAreAccepted) {
    // Exactly at the limit: 1023 characters for a name here, and 5119 for a line further down.
    std::string name(1023, 'n');
    std::string text = replace(sample(), "c 1\n500", name + " 1\n500");
    // The arc e3 has to follow the new name of its head, or the read would end with a node not
    // found.
    text = replace(text, "e3 b c", "e3 b " + name);
    // This heading line is skipped by the reader, so its content is free and only its length
    // counts.
    text = replace(text, "DEMAND\n", std::string(5119, 'D') + "\n");
    PlexorGraph *read_back = read(text);
    ASSERT_NE(read_back, nullptr) << (alerts().empty() ? "" : alerts()[0]);
    EXPECT_EQ(std::strlen(GetNode(3, read_back->graph)->name), 1023u);
    DestroyPlexorGraph(read_back);
}

TEST_F(GraphFile, UndrawableSizesBecomeDefaults) {
    // Each size on this line is unusable: diameter 0, border -5, both widths 0 and font size 9.
    // They come back as 20, 2, 1, 3 and 12.
    std::string text = replace(sample(), "1 20 2 1 3 12\n", "1 0 -5 0 0 9\n");
    // The sizes of a single node fall back to 0, not to the numbers of the graph: -3, -1 and 9 all
    // become 0. The type 2 is dropped as well, which makes a a plain node and leaves the graph
    // without a source.
    text = replace(text, "a 2\n100 200 3 30 4 18", "a\n100 200 3 -3 -1 9");
    PlexorGraph *read_back = read(text);
    ASSERT_NE(read_back, nullptr);
    Graph *g2 = read_back->graph;
    EXPECT_EQ(g2->directed, 1);
    EXPECT_EQ(g2->node_diameter, 20);
    EXPECT_EQ(g2->node_border, 2);
    EXPECT_EQ(g2->arc_width, 1);
    EXPECT_EQ(g2->arc_hiwidth, 3);
    EXPECT_EQ(g2->font_size, 12);
    Node *a = GetNode(1, g2);
    EXPECT_EQ(a->type, NODE_PLAIN);
    EXPECT_EQ(a->diameter, 0);
    EXPECT_EQ(a->border, 0);
    EXPECT_EQ(a->font_size, 0);
    EXPECT_EQ(g2->source_number, 0);
    // A plain node is written with its name alone, a sink with its type.
    std::string out = written(g2);
    // The replaced values are what gets written; the -3, -1 and 9 of the file are gone.
    EXPECT_NE(out.find("\na\n100 200 3 0 0 0 \n"), std::string::npos);
    EXPECT_NE(out.find("\nc 1\n"), std::string::npos);
    DestroyPlexorGraph(read_back);
}

TEST_F(GraphFile, EmptyGraphReads) {
    // The x lines stand where the sample has its headings, as many of them as there, since the
    // reader goes by their number and not their words. Type 0 goes with the word EDGES in place of
    // ARCS.
    std::string text = header + "0 20 2 1 3 12\nNUMBER OF EDGES:\n0\nNUMBER OF NODES:\n0\n" + stars +
                       "DESCRIPTION OF EDGES:\nx\nx\n\n" + stars + "x\nx\nx\nx\n\n";
    PlexorGraph *empty = read(text);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->graph->directed, 0);
    EXPECT_EQ(SetupGraph(empty), 1);
    // A position of 0 means that the written text begins with this; what follows is not compared.
    EXPECT_EQ(written(empty->graph).find(header + "0 20 2 1 3 12\nNUMBER OF EDGES:\n0\nNUMBER OF NODES:\n0\n"), 0u);
    DestroyPlexorGraph(empty);
}

// Nodes all at the origin are placed on the grid of the visible square.
TEST_F(GraphFile, GridPlacement) {
    struct Case {
        int count, diameter;
        std::vector<std::pair<int, int>> at;
    };
    // The first node sits two diameters from each edge, 2 * 20 = 40. Three nodes take two columns
    // 900 apart and five take three columns 450 apart, over the same span from 40 to 940, filled
    // row by row. With diameter 250 the row starts at 2 * 250 = 500 and steps by 500 between
    // centres, which leaves one diameter free between neighbours.
    const Case cases[] = {
        {1, 20, {{40, 40}}},
        {3, 20, {{40, 40}, {940, 40}, {40, 940}}},
        {5, 20, {{40, 40}, {490, 40}, {940, 40}, {40, 490}, {490, 490}}},
        // No room for a grid: one row, a diameter apart.
        {3, 250, {{500, 500}, {1000, 500}, {1500, 500}}},
    };
    for (const Case &c : cases) {
        PlexorGraph *grid = AllocPlexorGraph("grid");
        grid->graph->node_diameter = c.diameter;
        std::vector<Node *> nodes;
        for (int k = 1; k <= c.count; ++k) {
            // No coordinates are set here, so the placement depends on NodeAlloc leaving x and y
            // at 0.
            Node *node = NodeAlloc(k);
            AddListElement(node, grid->graph->nodes);
            nodes.push_back(node);
        }
        // AddListElement is given only the list, so the count of the graph has to be set by hand.
        grid->graph->node_number = c.count;
        ASSERT_EQ(SetupGraph(grid), 1);
        for (int k = 0; k < c.count; ++k) {
            EXPECT_EQ(nodes[size_t(k)]->x, c.at[size_t(k)].first) << c.count << " node " << k + 1;
            EXPECT_EQ(nodes[size_t(k)]->y, c.at[size_t(k)].second) << c.count << " node " << k + 1;
        }
        // One node elsewhere: nobody moves.
        for (Node *node : nodes)
            node->x = node->y = 0;
        nodes[0]->x = 5;
        ASSERT_EQ(SetupGraph(grid), 1);
        // With one node the last is also the one moved to x = 5; with more, the last must still be
        // at the origin.
        EXPECT_EQ(nodes.back()->x + nodes.back()->y, c.count == 1 ? 5 : 0);
        DestroyPlexorGraph(grid);
    }
}

TEST_F(GraphFile, ParallelArcsTakeSlotsFromTheHighestNumber) {
    PlexorGraph *read_back = read(sample());
    ASSERT_NE(read_back, nullptr);
    ASSERT_EQ(SetupGraph(read_back), 1);
    // e1 and e2 both run from a to b. Arc 2, the higher number, takes slot 0 and arc 1 the next
    // one, -1.
    EXPECT_EQ(GetArc(2, read_back->graph)->g_type, 0);
    EXPECT_EQ(GetArc(1, read_back->graph)->g_type, -1);
    DestroyPlexorGraph(read_back);
}

TEST_F(GraphFile, TwentySecondParallelArcFailsTheSetUp) {
    std::string arcs, text = sample();
    // The 21 arcs x4 to x24 join e3 between b and c, which makes 22 parallel arcs out of 24 in
    // all.
    for (int k = 4; k <= 24; ++k)
        arcs += "x" + std::to_string(k) + " b c 1 0 0 0\n0 0 0 0 0 0 0\n";
    text = replace(text, "NUMBER OF ARCS:\n3\n", "NUMBER OF ARCS:\n24\n");
    // The star at the end of the pattern ties it to the reals of e3, the last line before the
    // separator. The new arcs go in after that line and the star is put back.
    text = replace(text, "0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00\n*",
                   "0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00 0.000000e+00\n" +
                       arcs + "*");
    PlexorGraph *read_back = read(text);
    ASSERT_NE(read_back, nullptr);
    // The file itself is sound and reads; only the set-up fails, and the graph is still the
    // caller's to destroy.
    EXPECT_EQ(SetupGraph(read_back), 0);
    EXPECT_EQ(alerts(), std::vector<std::string>{"Too many arcs between two nodes\r\n"});
    DestroyPlexorGraph(read_back);
}

// Memory running out at any allocation of a read: no graph (or, when only
// a node's name could not be copied, a graph with that node unnamed), no
// leak, and the next read works.
TEST_F(GraphFile, EveryAllocationMayFail) {
    bool whole = false;
    // Each round lets the failure come one step later, until a read gives a graph with all three
    // nodes named. The bound of 1000 only keeps the loop from running for ever.
    for (long n = 0; n < 1000 && !whole; ++n) {
        testing::internal::CaptureStderr(); // the memory texts
        vemgraph_fail_after(n);
        PlexorGraph *partial = read(sample());
        if (partial)
            SetupGraph(partial);
        // Switched off before the checks and the clean-up, so that the failure hits only the read
        // and the set-up.
        vemgraph_fail_after(-1);
        // Ends the capture; googletest allows one at a time, so the next round could not start its
        // own.
        testing::internal::GetCapturedStderr();
        if (partial) {
            whole = true;
            // A graph with an unnamed node sets whole back to false, and the loop goes on.
            for (int k = 1; k <= 3; ++k)
                whole = whole && GetNode(k, partial->graph) && GetNode(k, partial->graph)->name;
        }
        DestroyPlexorGraph(partial);
    }
    EXPECT_TRUE(whole);
    PlexorGraph *again = read(sample());
    EXPECT_NE(again, nullptr);
    DestroyPlexorGraph(again);
}

TEST(GraphFileNames, SuffixBaseAndDirectory) {
    struct Case {
        const char *path, *stripped, *base, *dir;
        int suffix;
    };
    // MStripGraph takes off one ".graph", and only at the very end: "x.graph.graph" keeps its
    // first and "x.graphs" stays whole, though check_graph_sufix answers 1 for it. The directory
    // is "." for a path without a slash and "/" for a file in the root, and it loses both slashes
    // of "/d//net".
    const Case cases[] = {
        {"net.graph", "net", "net.graph", ".", 1},
        {"x.graph.graph", "x.graph", "x.graph.graph", ".", 1},
        {"x.graphs", "x.graphs", "x.graphs", ".", 1},
        {"/d/net.graph", "/d/net", "net.graph", "/d", 1},
        {"/d//net", "/d//net", "net", "/d", 0},
        {"/net", "/net", "net", "/", 0},
        {"a/", "a/", "", "a", 0},
        {"", "", "", ".", 0},
    };
    for (const Case &c : cases) {
        // This string and the one from plexordirname are the caller's to free; the result of
        // mybasename is not freed.
        char *stripped = MStripGraph(c.path);
        EXPECT_STREQ(stripped, c.stripped) << c.path;
        std::free(stripped);
        EXPECT_STREQ(mybasename(c.path), c.base) << c.path;
        char *dir = plexordirname(c.path);
        EXPECT_STREQ(dir, c.dir) << c.path;
        std::free(dir);
        EXPECT_EQ(check_graph_sufix(c.path), c.suffix) << c.path;
    }
}

} // namespace
