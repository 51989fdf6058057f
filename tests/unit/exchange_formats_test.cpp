// The DOT and GraphML readers and writers: round trips of awkward graphs,
// files written by other tools, and a table of faulty texts each refused
// with its reason.
#include "vembra/numerics/exchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace x = vembra::exchange;

namespace {

// Names with quotes, backslashes, markup, a line break and a placeholder
// look-alike; parallel arcs; a loop; a node without a position.
x::Graph awkward() {
    x::Graph g;
    g.name = "line \"A\" <1>";
    // The fifth name is a backslash followed by N, the same text the DOT test below uses as a
    // label placeholder for the node's own name. A writer that let it through unescaped would read
    // back as something else.
    g.node_names = {"a\\b", "q\"x", "c<&>'", "two\nlines", "\\N", "é"};
    // The two 1e8 values sit on the limit: check_graph must accept them, while 2e8 is refused
    // further down. The fifth node has NaN in both coordinates, which stands for no position.
    g.x = {1.5, -20, 0, 1e8, NAN, 3};
    g.y = {2, 0.1, -1e-3, -1e8, NAN, 4};
    // Ends are node numbers counted from 1, so the six arcs are 1-2, 2-3 twice, 3-3, 5-1 and 6-4.
    // Node names are looked up at index number minus 1.
    g.tail = {1, 2, 2, 3, 5, 6};
    g.head = {2, 3, 3, 3, 1, 4};
    g.weight = {3.5, -2, 7, 0.1, 1e300, -0.0};
    g.arc_names = {"e1", "e2", "e2", "self", "far", "z"};
    // Labels disagree with the weights on purpose: "fast" goes with -2 and the empty label with
    // 0.1. A format that stored just one of the two could not restore the other.
    g.arc_labels = {"3.5", "fast", "slow", "", "big \"one\"", "0"};
    return g;
}

void expect_same(const x::Graph &a, const x::Graph &b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.directed, b.directed);
    EXPECT_EQ(a.node_names, b.node_names);
    // The loop below indexes both graphs by this size, so a mismatch has to stop here. ASSERT
    // leaves this helper alone; the calling test carries on with its next check.
    ASSERT_EQ(a.x.size(), b.x.size());
    for (size_t k = 0; k < a.x.size(); ++k) {
        // NaN compares unequal to itself, so a node without a position needs the second half of
        // the condition to count as equal.
        EXPECT_TRUE(a.x[k] == b.x[k] || (std::isnan(a.x[k]) && std::isnan(b.x[k]))) << k;
        EXPECT_TRUE(a.y[k] == b.y[k] || (std::isnan(a.y[k]) && std::isnan(b.y[k]))) << k;
    }
    EXPECT_EQ(a.tail, b.tail);
    EXPECT_EQ(a.head, b.head);
    // The vectors compare with ==, which works because no weight is NaN; under it -0.0 and 0.0 are
    // equal.
    EXPECT_EQ(a.weight, b.weight);
    EXPECT_EQ(a.arc_names, b.arc_names);
    EXPECT_EQ(a.arc_labels, b.arc_labels);
}

TEST(Exchange, RoundTripsKeepEverything) {
    for (bool directed : {true, false}) {
        x::Graph g = awkward();
        g.directed = directed;
        // Establishes that the fixture itself is valid, so that a later failure points at a reader
        // or writer.
        ASSERT_EQ(x::check_graph(g), "");
        x::Graph d, m;
        std::string error;
        ASSERT_TRUE(x::read_dot(x::write_dot(g), d, error)) << error;
        expect_same(g, d);
        ASSERT_TRUE(x::read_graphml(x::write_graphml(g), m, error)) << error;
        expect_same(g, m);
    }
    // A graph with no nodes, arcs or name must still be written as text that its reader accepts.
    x::Graph empty, back;
    std::string error;
    ASSERT_TRUE(x::read_dot(x::write_dot(empty), back, error)) << error;
    expect_same(empty, back);
    ASSERT_TRUE(x::read_graphml(x::write_graphml(empty), back, error)) << error;
    expect_same(empty, back);
}

TEST(Exchange, NumbersReadBackExactly) {
    // Equality is exact, with no tolerance: 1.0 / 3 has no short decimal form, so its text must
    // carry enough digits for strtod to find the same double again.
    for (double v : {0.1, 1.0 / 3, -2.5e-300, 1e15, 123456789012345.0, 10.0, -7.0})
        EXPECT_EQ(std::strtod(x::number_text(v).c_str(), nullptr), v) << x::number_text(v);
    EXPECT_EQ(x::number_text(10), "10");
    EXPECT_EQ(x::number_text(0.1), "0.1"); // the shortest text, not 0.10000000000000001
    EXPECT_EQ(x::number_text(1e20), "1e+20");
}

TEST(Exchange, DotOfOtherTools) {
    const char *text = R"(/* made elsewhere */
strict digraph G {
  # a preprocessor line
  graph [rankdir=LR]; rankdir = LR
  node [shape=box, label="\N"];
  edge [weight=2];
  a -> b -> c [label="4"];   // a chain: two arcs
  b:p1:n -> a [cost=-1.5, label=slow]
  c [pos="3,4!", label="C" + " node"];
  "d" ; 12 -> -3.5
  b -> c
}
)";
    x::Graph g;
    std::string error;
    ASSERT_TRUE(x::read_dot(text, g, error)) << error;
    EXPECT_EQ(g.name, "G");
    // Nodes are numbered by first appearance, with arc ends creating them. The default label \N
    // gives a and b their own names, c gets its two joined strings, and the rankdir assignment
    // creates no node.
    EXPECT_EQ(g.node_names, (std::vector<std::string>{"a", "b", "C node", "d", "12", "-3.5"}));
    // The chain gives arcs 1-2 and 2-3, and the port on b is dropped. The last statement repeats
    // 2-3 and is kept as a fifth arc even though the graph is declared strict.
    EXPECT_EQ(g.tail, (std::vector<int>{1, 2, 2, 5, 2}));
    EXPECT_EQ(g.head, (std::vector<int>{2, 3, 1, 6, 3}));
    // cost before weight, the edge default's weight otherwise.
    EXPECT_EQ(g.weight, (std::vector<double>{2, 2, -1.5, 2, 2}));
    // This label is numeric, yet the arc's weight above is 2: a weight attribute, even one from
    // the edge defaults, comes before the label.
    EXPECT_EQ(g.arc_labels[0], "4");
    EXPECT_EQ(g.arc_labels[2], "slow");
    // The exclamation mark after the coordinates in pos is accepted and does not disturb the
    // numbers.
    EXPECT_EQ(g.x[2], 3);
    EXPECT_EQ(g.y[2], 4);
    EXPECT_TRUE(std::isnan(g.x[0]));

    // Without cost or weight a numeric label is the weight, else 0.
    ASSERT_TRUE(x::read_dot("graph { a -- b [label=\"2.5\"]; b -- a [label=x] }", g, error)) << error;
    EXPECT_FALSE(g.directed);
    // The first label parses as 2.5 and the second, x, does not, giving 0. Exactly two entries
    // also shows that the five arcs read earlier into g were replaced, not extended.
    EXPECT_EQ(g.weight, (std::vector<double>{2.5, 0}));
}

TEST(Exchange, GraphmlOfOtherTools) {
    const char *text = R"(<?xml version="1.0"?>
<!-- made elsewhere -->
<graphml xmlns="http://graphml.graphdrawing.org/xmlns" xmlns:y="http://www.yworks.com/xml/graphml">
  <key id="d0" for="node" attr.name="label" attr.type="string"/>
  <key id="d1" for="edge" attr.name="cost" attr.type="double"><default>1.25</default></key>
  <key id="x" for="node"/>
  <key id="y" for="node"/>
  <graph edgedefault="undirected">
    <edge id="late" source="b" target="a"/>
    <node id="a"><data key="d0"><![CDATA[A & <a>]]></data><data key="x"> 5 </data><data key="y">-6</data></node>
    <node id='b'><data key="d0">&#x42;&#66;&amp;</data><y:Stuff>ignored</y:Stuff></node>
    <edge source="a" target="a"><data key="d1">-3</data></edge>
  </graph>
</graphml>)";
    x::Graph g;
    std::string error;
    ASSERT_TRUE(x::read_graphml(text, g, error)) << error;
    EXPECT_FALSE(g.directed);
    // The label data replaces the id as the node's name. CDATA text is taken literally, while the
    // hexadecimal and decimal references 42 and 66 both decode to B; the foreign element beside
    // them adds nothing.
    EXPECT_EQ(g.node_names, (std::vector<std::string>{"A & <a>", "BB&"}));
    // The x and y keys have no attr.name and are recognised by their ids; the blanks around 5 are
    // tolerated.
    EXPECT_EQ(g.x[0], 5);
    EXPECT_EQ(g.y[0], -6);
    EXPECT_TRUE(std::isnan(g.x[1]));
    // The first edge stands before both nodes in the text, so its ends can be resolved only once
    // the nodes are known: b is 2 and a is 1.
    EXPECT_EQ(g.tail, (std::vector<int>{2, 1}));
    EXPECT_EQ(g.head, (std::vector<int>{1, 1}));
    EXPECT_EQ(g.weight, (std::vector<double>{1.25, -3})); // the key's default, then the data
    // An edge without an id is named by its position counted from 1, here the second.
    EXPECT_EQ(g.arc_names, (std::vector<std::string>{"late", "2"}));
}

TEST(Exchange, FaultyTextsAreRefusedWithTheirReason) {
    // The flag picks the reader, and reason is a fragment to be found in the message, so the full
    // wording may change around it.
    struct Case {
        bool dot;
        const char *text, *reason;
    } cases[] = {
        {true, "", "starts with graph or digraph"},
        {true, "digraph { a -> b", "does not end with '}'"},
        {true, "digraph { a -- b }", "'--' in a digraph"},
        {true, "graph { a -> b }", "'->' in a graph"},
        {true, "digraph { subgraph s { a } }", "subgraphs are not read"},
        {true, "digraph { a -> { b c } }", "subgraphs are not read"},
        {true, "digraph { a [label=\"x }", "quoted string does not end"},
        {true, "digraph { a [pos=\"1,y\"] }", "pos must be"},
        {true, "digraph { a [pos=\"1e9,0\"] }", "within 1e8"},
        {true, "digraph { a -> b [cost=abc] }", "no finite number"},
        {true, "digraph { a -> b [weight=inf] }", "no finite number"},
        {true, "digraph { a -> b [cost=nan] }", "no finite number"},
        {true, "digraph { a } digraph { b }", "text after"},
        {true, "digraph { a [label=<b>] ; @ }", "unexpected character '@'"},
        {true, "digraph { a [label=<b ] }", "HTML string does not end"},
        {false, "", "no <graph> element"},
        {false, "<graphml><graph><node id=\"a\"/>", "is not closed"},
        {false, "<graphml><graph></node></graph></graphml>", "closes no open"},
        {false, "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><graphml/>", "document type declarations"},
        {false, "<graphml><graph><node id=\"a\"/><node id=\"a\"/></graph></graphml>", "used twice"},
        {false, "<graphml><graph><node/></graph></graphml>", "without an id"},
        {false, "<graphml><graph><edge source=\"a\" target=\"b\"/></graph></graphml>", "unknown node \"a\""},
        {false, "<graphml><graph><node id=\"a\"><graph/></node></graph></graphml>", "nested graphs"},
        {false, "<graphml><graph/><graph/></graphml>", "a second <graph>"},
        {false, "<graphml><graph><node id=\"a\"><data key=\"k\">1</data></node></graph></graphml>", "unknown key"},
        {false, "<graphml><graph id=\"&bogus;\"/></graphml>", "unknown entity"},
        {false, "<graphml><graph id=\"&#0;\"/></graphml>", "is no character"},
        {false, "<graphml><graph id=\"&#xD800;\"/></graphml>", "is no character"},
        {false, "<graphml><graph id=noquote/></graphml>", "is not quoted"},
        {false, "<graphml><graph edgedefault=\"sideways\"/></graphml>", "edgedefault"},
        {false, "<graphml><!-- open", "comment does not end"},
        {false, "<graphml><graph><node id=\"a\"><port name=\"p\"/></node></graph></graphml>", "<port> is not read"},
        {false,
         "<graphml><key id=\"w\" for=\"edge\" attr.name=\"weight\"/><graph><node id=\"a\"/>"
         "<edge source=\"a\" target=\"a\"><data key=\"w\">1e999</data></edge></graph></graphml>",
         "no finite weight"},
        {false,
         "<graphml><key id=\"x\" for=\"node\"/><key id=\"y\" for=\"node\"/><graph><node id=\"a\">"
         "<data key=\"x\">1</data><data key=\"y\">2e8</data></node></graph></graphml>",
         "within 1e8"},
    };
    for (const Case &c : cases) {
        x::Graph g;
        // Put there so that the node count check below fails if a reader returns an error without
        // clearing what the caller's graph held.
        g.node_names = {"stale"};
        std::string error;
        bool ok = c.dot ? x::read_dot(c.text, g, error) : x::read_graphml(c.text, g, error);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
        // Searching backwards from position 0 can match only at the start, so this demands that
        // the message begin with "line ".
        EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
        EXPECT_EQ(g.node_count(), 0u) << c.text; // nothing half-read is left
    }
    // Elements nested past the limit.
    std::string deep = "<graphml><graph>";
    // None of these elements is closed, so the depth limit has to be reported before the reader
    // gets to the end of the text and complains about that instead.
    for (int k = 0; k < 100; ++k) deep += "<a>";
    x::Graph g;
    std::string error;
    EXPECT_FALSE(x::read_graphml(deep, g, error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

TEST(Exchange, CheckGraphCatchesWhatWritersCannotWrite) {
    struct Case {
        // A plain function pointer suffices because the lambdas below capture nothing. With six
        // nodes numbered from 1, the ends 7 and 0 are the nearest invalid values on either side.
        void (*spoil)(x::Graph &);
        const char *reason;
    } cases[] = {
        {[](x::Graph &g) { g.head[0] = 7; }, "no node"},
        {[](x::Graph &g) { g.tail[1] = 0; }, "no node"},
        {[](x::Graph &g) { g.weight[2] = INFINITY; }, "no finite weight"},
        {[](x::Graph &g) { g.x[0] = 2e8; }, "too far away"},
        {[](x::Graph &g) { g.arc_labels.pop_back(); }, "do not match"},
        {[](x::Graph &g) { g.y.pop_back(); }, "do not match"},
    };
    for (const Case &c : cases) {
        // Each case damages a fresh copy, so the reason found belongs to that one change.
        x::Graph g = awkward();
        c.spoil(g);
        // A graph wrongly accepted gives an empty string, in which no reason can be found, so that
        // fails here as well.
        EXPECT_NE(x::check_graph(g).find(c.reason), std::string::npos) << c.reason;
    }
}

} // namespace
