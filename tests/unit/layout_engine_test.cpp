// vembra_graph_layout: Graphviz's engines place the nodes inside the
// rectangle asked for, a chain goes down rank by rank under dot, and bad
// calls are refused with a message and leave the positions alone.
#include "host/vembra_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(Layout, FitsTheRectangle) {
    // A cycle with a chord, a loop and a parallel arc.
    std::vector<int> tail = {1, 2, 3, 4, 1, 4, 2}, head = {2, 3, 4, 1, 3, 4, 3};
    // The cast gives the braced list a single element type, since a bare nullptr would not deduce
    // as const char *. The empty and the null name must succeed just as "dot" does.
    for (const char *engine : {"dot", "", static_cast<const char *>(nullptr)}) {
        // Starting from NAN exposes a coordinate that was never written: each comparison below is
        // false for NAN, so the expectation fails.
        std::vector<double> x(4, NAN), y(4, NAN);
        char err[256];
        ASSERT_EQ(vembra_graph_layout(4, int(tail.size()), tail.data(), head.data(), engine, 40, 60, 960, 900,
                                      x.data(), y.data(), err, sizeof err),
                  0)
            << err;
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(x[size_t(k)], 40 - 1e-9);
            EXPECT_LE(x[size_t(k)], 960 + 1e-9);
            EXPECT_GE(y[size_t(k)], 60 - 1e-9);
            EXPECT_LE(y[size_t(k)], 900 + 1e-9);
            // Each node is compared with the earlier ones, six pairs in all, so nodes stacked on
            // one point fail even inside the rectangle.
            for (int j = 0; j < k; ++j)
                EXPECT_GT(std::hypot(x[size_t(k)] - x[size_t(j)], y[size_t(k)] - y[size_t(j)]), 10);
        }
    }
}

TEST(Layout, DotPutsAChainDownRankByRank) {
    // Arc ends count from 1 but coordinates are indexed from 0: node 1 is y[0] and node 4 is y[3].
    std::vector<int> tail = {1, 2, 3}, head = {2, 3, 4};
    std::vector<double> x(4), y(4);
    char err[256];
    ASSERT_EQ(vembra_graph_layout(4, 3, tail.data(), head.data(), "dot", 0, 0, 100, 300, x.data(), y.data(), err,
                                  sizeof err),
              0)
        << err;
    // y grows upwards, so the head of the chain touches the top edge, 300, and its last node the
    // bottom edge, 0.
    EXPECT_NEAR(y[0], 300, 1e-9);
    EXPECT_NEAR(y[3], 0, 1e-9);
    EXPECT_GT(y[1], y[2]);
    EXPECT_NEAR(x[0], x[3], 1e-9);

    // One node lands in the middle.
    ASSERT_EQ(vembra_graph_layout(1, 0, nullptr, nullptr, "dot", 0, 0, 100, 300, x.data(), y.data(), err, sizeof err), 0);
    // The middle of 0..100 by 0..300 is (50, 150).
    EXPECT_NEAR(x[0], 50, 1e-9);
    EXPECT_NEAR(y[0], 150, 1e-9);
    EXPECT_EQ(vembra_graph_layout(0, 0, nullptr, nullptr, nullptr, 0, 0, 1, 1, nullptr, nullptr, err, sizeof err), 0);
}

TEST(Layout, BadCallsAreRefused) {
    // The oversized counts below are passed with these two-entry arrays, so they must be refused
    // before any arc is read.
    int tail[] = {1, 2}, head[] = {2, 3};
    int far_head[] = {2, 9};
    struct Case {
        int n, m;
        const int *tail, *head;
        const char *engine;
        double xmax;
        const char *reason;
    } cases[] = {
        {3, 2, tail, head, "dot; rm -rf /", 1, "unknown layout engine"},
        {3, 2, tail, head, "neato", 1, "unknown layout engine"},
        {3, 2, tail, far_head, "dot", 1, "has an end that is no node"},
        {3, 2, nullptr, head, "dot", 1, "bad arguments"},
        {-1, 0, tail, head, "dot", 1, "bad arguments"},
        {VEMBRA_LAYOUT_MAX_NODES + 1, 0, tail, head, "dot", 1, "too large"},
        {3, VEMBRA_LAYOUT_MAX_ARCS + 1, tail, head, "dot", 1, "too large"},
        {3, 2, tail, head, "dot", NAN, "finite"},
        {3, 2, tail, head, "dot", -5, "not reversed"},
    };
    for (const Case &c : cases) {
        std::vector<double> x(3, 7), y(3, 7);
        char err[256];
        // Only xmax varies in the rectangle: with xmin 0, -5 is reversed.
        EXPECT_EQ(vembra_graph_layout(c.n, c.m, c.tail, c.head, c.engine, 0, 0, c.xmax, 1, x.data(), y.data(), err,
                                      sizeof err),
                  -1)
            << c.reason;
        EXPECT_NE(std::string(err).find(c.reason), std::string::npos) << err;
        // The fill value 7 must survive a refusal exactly.
        EXPECT_EQ(x, std::vector<double>(3, 7));
        EXPECT_EQ(y, std::vector<double>(3, 7));
    }
}

} // namespace
