// Howard and Semi_Howard on arc lists with weights of minus infinity (no
// arc) and very negative finite weights (forbidden arcs): such weights
// must neither switch the bias improvement off nor hide a better cycle
// time, which Karp's formula gives independently.
#include "howard_fixtures.h"
#include "tavolib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using howardfix::Graph;
using howardfix::Result;

// Semi_Howard with every duration 1 must give Howard's results.
Graph with_unit_durations(Graph g)
{
    g.tau.assign(g.A.size(), 1.0);
    return g;
}

TEST(HowardForbiddenWeights, ImprovementsAreNotHidden)
{
    struct Case {
        const char *name;
        Graph g;
        std::vector<double> chi, v;
        std::vector<int> pi;
    };
    // Three nodes: node 0 must leave its arc to node 2 for the heavier
    // circuit 1->1 through its arc to node 1; the weight of arc 2->0 only
    // sets the tolerance.
    auto three = [](double forbidden) {
        return Graph{3, {0, 1, 0, 2, 1, 1, 1, 2, 2, 2, 2, 0}, {0, 1, 10, 20, 10, forbidden}};
    };
    // Two nodes on a circuit of mean 0; node 0's self-loop of weight 1 is
    // the better cycle time, found only by the bias step (one component).
    auto two = [](double forbidden) {
        return Graph{2, {0, 1, 1, 0, 0, 0, 1, 1}, {5, -5, 1, forbidden}};
    };
    const Case cases[] = {
        {"three, -Inf", three(-INFINITY), {10, 10, 10}, {10, 20, 10}, {1, 2, 2}},
        {"three, -1e6", three(-1e6), {10, 10, 10}, {10, 20, 10}, {1, 2, 2}},
        {"three, -1e12", three(-1e12), {10, 10, 10}, {10, 20, 10}, {1, 2, 2}},
        {"two, -Inf", two(-INFINITY), {1, 1}, {0, -6}, {0, 0}},
        {"two, -1e12", two(-1e12), {1, 1}, {0, -6}, {0, 0}},
        {"two, -1e300", two(-1e300), {1, 1}, {0, -6}, {0, 0}},
        // Node 1 reaches the self-loop of node 2 (mean 3) only through an
        // arc of weight minus infinity, which is no arc: it keeps its own
        // circuit of mean 1 (two components, so the cycle-time step is
        // where that arc must not win).
        {"no arc to the better circuit", Graph{3, {0, 1, 1, 0, 1, 2, 2, 2}, {1, 1, -INFINITY, 3}},
         {1, 1, 3}, {1, 1, 3}, {1, 0, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (bool semi : {false, true}) {
            SCOPED_TRACE(semi ? "Semi_Howard" : "Howard");
            const Result r = semi ? howardfix::run_semi(with_unit_durations(c.g))
                                  : howardfix::run_howard(c.g);
            ASSERT_EQ(r.code, HOWARD_OK);
            EXPECT_EQ(r.chi, c.chi);
            EXPECT_EQ(r.v, c.v);
            EXPECT_EQ(r.pi, c.pi);
        }
    }
}

// Small random digraphs, integer weights of which a few are minus infinity
// or -1e12; every node's first arc is finite, so that every node has an
// arc in the max-plus sense (a row of minus infinity only is an empty
// row, which the algorithms do not test for).
Graph random_graph(std::mt19937 &gen, int n, int extra)
{
    Graph g{n, {}, {}};
    std::uniform_int_distribution<int> node(0, n - 1);
    std::uniform_int_distribution<int> small(-9, 9);
    std::uniform_int_distribution<int> kind(0, 9);
    auto add = [&](int i, bool finite) {
        g.ij.push_back(i);
        g.ij.push_back(node(gen));
        const int k = kind(gen);
        g.A.push_back(k == 0 && !finite ? -INFINITY : k == 1 ? -1e12 : small(gen));
    };
    for (int i = 0; i < n; ++i)
        add(i, true);
    for (int e = 0; e < extra; ++e)
        add(node(gen), false);
    return g;
}

TEST(HowardForbiddenWeights, CycleTimesAgreeWithKarp)
{
    std::mt19937 gen(1512);
    int forbidden_means = 0;
    for (int trial = 0; trial < 600; ++trial) {
        const int n = 1 + trial % 10;
        const Graph g = random_graph(gen, n, (trial * 5) % (3 * n + 1));
        const bool semi = trial % 2 == 1;
        SCOPED_TRACE("trial " + std::to_string(trial) + (semi ? " (Semi_Howard)" : ""));
        const Result r =
            semi ? howardfix::run_semi(with_unit_durations(g)) : howardfix::run_howard(g);
        ASSERT_EQ(r.code, HOWARD_OK);
        for (int x = 0; x < n; ++x) {
            double want = NAN;
            ASSERT_EQ(Karp_Checked(g.ij.data(), g.A.data(), n, g.narcs(), x, &want),
                      TAVOLIB_PATH_OK);
            forbidden_means += want < -1e9;
            if (std::isinf(want))
                EXPECT_EQ(r.chi[x], want) << "node " << x;
            else
                EXPECT_NEAR(r.chi[x], want, 1e-9 * (1 + std::fabs(want))) << "node " << x;
        }
    }
    // The sample holds nodes whose best circuit is itself forbidden.
    EXPECT_GT(forbidden_means, 50);
}

} // namespace
