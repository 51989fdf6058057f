// Howard through its exported C function: the worked examples, the edge
// cases of the checks, ties, and a property test on random graphs whose
// certificates are an independent maximal cycle mean and the eigen-equation.
#include "howard_fixtures.h"
#include "stdout_capture.h"
#include "tavolib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using howardfix::Graph;
using howardfix::Result;
using howardfix::run_howard;

using capture::printed;

// Independent reference: the greatest circuit mean reachable from each
// node, by Karp's formula on each node's reachable subgraph (small n).
std::vector<double> reference_cycle_times(const Graph &g)
{
    const int n = g.nnodes;
    std::vector<double> result(n, -INFINITY);
    // Karp on the whole graph, from each strongly connected piece, is the
    // textbook way; for the small graphs of the tests, run Karp's
    // recurrence from every node x: the max cycle mean among cycles
    // reachable from x equals the best of Karp's value over each source
    // in the set reachable from x.  Simplest sound form: for each node y,
    // the maximal mean of a circuit through y's strongly connected
    // component, then take the best over the nodes that x reaches.
    std::vector<std::vector<bool>> reach(n, std::vector<bool>(n, false));
    for (int x = 0; x < n; ++x) {
        reach[x][x] = true;
        bool grew = true;
        while (grew) {
            grew = false;
            for (int k = 0; k < g.narcs(); ++k)
                if (reach[x][g.ij[2 * k]] && !reach[x][g.ij[2 * k + 1]])
                    reach[x][g.ij[2 * k + 1]] = grew = true;
        }
    }
    // Max circuit mean through node y: D_k(y, y) / k over walks of length
    // k <= n from y back to y (a closed walk of maximal mean contains a
    // simple circuit of at least that mean, and simple circuits are walks).
    std::vector<double> through(n, -INFINITY);
    for (int y = 0; y < n; ++y) {
        std::vector<double> d(n, -INFINITY), next(n);
        d[y] = 0;
        for (int len = 1; len <= n; ++len) {
            std::fill(next.begin(), next.end(), -INFINITY);
            for (int k = 0; k < g.narcs(); ++k) {
                const int i = g.ij[2 * k], j = g.ij[2 * k + 1];
                if (d[i] > -INFINITY)
                    next[j] = std::max(next[j], d[i] + g.A[k]);
            }
            d.swap(next);
            if (d[y] > -INFINITY)
                through[y] = std::max(through[y], d[y] / len);
        }
    }
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (reach[x][y])
                result[x] = std::max(result[x], through[y]);
    return result;
}

Graph one_based(int nnodes, std::vector<int> ij1, std::vector<double> A)
{
    for (int &x : ij1)
        x -= 1;
    return Graph{nnodes, ij1, A};
}

TEST(HowardExamples, WorkedExamplesAndSelfLoop)
{
    struct Case {
        const char *name;
        Graph g;
        std::vector<double> chi, v;
        std::vector<int> pi;
        int components, iterations;
    };
    const Case cases[] = {
        {"self-loop", Graph{1, {0, 0}, {2.5}}, {2.5}, {2.5}, {0}, 1, 1},
        // Two circuits joined by 2->3: the first iteration sees two
        // components and moves node 2 to the heavier circuit.
        {"two circuits", one_based(4, {1, 2, 2, 1, 3, 4, 4, 3, 2, 3}, {1, 1, 2, 2, 0}),
         {2, 2, 2, 2}, {-1, 0, 2, 2}, {1, 2, 3, 2}, 1, 2},
        {"three nodes", one_based(3, {1, 2, 2, 3, 3, 1, 1, 3, 2, 1}, {3, 1, 2, 0, 5}),
         {4, 4, 4}, {4, 5, 2}, {1, 0, 0}, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run_howard(c.g);
        ASSERT_EQ(r.code, HOWARD_OK);
        EXPECT_EQ(r.chi, c.chi);
        EXPECT_EQ(r.v, c.v);
        EXPECT_EQ(r.pi, c.pi);
        EXPECT_EQ(r.components, c.components);
        EXPECT_EQ(r.iterations, c.iterations);
    }
}

TEST(HowardChecks, CodesInOrderAndOutputsUntouched)
{
    struct Case {
        const char *name;
        Graph g;
        int code;
    };
    const Case cases[] = {
        // Nodes are tested before arcs.
        {"no nodes and no arcs", Graph{0, {}, {}}, HOWARD_BAD_NNODES},
        {"negative nodes", Graph{-3, {0, 0}, {1}}, HOWARD_BAD_NNODES},
        {"no arcs", Graph{2, {}, {}}, HOWARD_BAD_NARCS},
        {"empty row", Graph{3, {0, 1, 1, 0, 2, 2}, {1, 1, 1}}, HOWARD_OK},
        {"node 2 has no successor", Graph{3, {0, 1, 1, 0, 0, 2}, {1, 1, 1}}, HOWARD_EMPTY_ROW},
        {"head too large", Graph{2, {0, 1, 1, 2}, {1, 1}}, HOWARD_ARC_OUT_OF_RANGE},
        {"negative tail", Graph{2, {0, 1, -1, 0}, {1, 1}}, HOWARD_ARC_OUT_OF_RANGE},
        // The node check comes before the successor check.
        {"bad node and empty row", Graph{3, {0, 5}, {1}}, HOWARD_ARC_OUT_OF_RANGE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run_howard(c.g);
        EXPECT_EQ(r.code, c.code);
        if (c.code != HOWARD_OK) {
            EXPECT_EQ(r.iterations, 0);
            EXPECT_EQ(r.components, -7);
            for (size_t i = 0; i < r.chi.size(); ++i) {
                EXPECT_EQ(r.chi[i], 12345.0);
                EXPECT_EQ(r.v[i], 12345.0);
                EXPECT_EQ(r.pi[i], 12345);
            }
        }
    }
}

TEST(HowardChecks, ErrorTextsUnderVerbosemode)
{
    const Graph empty_row{3, {0, 1, 1, 0, 0, 2}, {1, 1, 1}};
    std::string out = printed([&] { EXPECT_EQ(run_howard(empty_row, 1).code, 1); });
    EXPECT_NE(out.find("ERROR : node numbered 2 has no sucessor (recall that nodes are "
                       "internally numbered from 0)\n"),
              std::string::npos);
    // The arc list is still shown after a failed check.
    EXPECT_NE(out.find("A[0,1]=1\nA[1,0]=1\nA[0,2]=1\n"), std::string::npos);

    out = printed([&] { EXPECT_EQ(run_howard(Graph{0, {}, {}}, 1).code, 3); });
    EXPECT_EQ(out, "ERROR: nnodes must be a positive integer\n");
    out = printed([&] { EXPECT_EQ(run_howard(Graph{1, {}, {}}, 1).code, 4); });
    EXPECT_EQ(out, "ERROR: narcs must be a positive integer\n");
    // Silent by default.
    out = printed([&] { EXPECT_EQ(run_howard(empty_row, 0).code, 1); });
    EXPECT_EQ(out, "");
}

TEST(HowardChecks, NegativeVerbosemodeStillRejectsAMissingSuccessor)
{
    // The up-front check is skipped, but the policy must not be walked
    // through a node that has none.
    const Graph g{3, {0, 1, 1, 0}, {1, 1}};
    const Result r = run_howard(g, -1);
    EXPECT_EQ(r.code, HOWARD_EMPTY_ROW);
    EXPECT_EQ(r.iterations, 0);
    // And a sound graph runs as usual.
    const Result ok = run_howard(Graph{1, {0, 0}, {3}}, -1);
    EXPECT_EQ(ok.code, HOWARD_OK);
    EXPECT_EQ(ok.chi[0], 3);
}

TEST(HowardTies, LaterArcWinsAmongEqualWeights)
{
    // Two parallel arcs 0->1 of equal weight, and 0->2 of equal weight
    // last: node 0 starts (and stays, nothing being strictly better) on
    // the last heaviest arc.
    const Graph g{3, {0, 1, 0, 1, 0, 2, 1, 1, 2, 2}, {4, 4, 4, 1, 1}};
    const Result r = run_howard(g);
    ASSERT_EQ(r.code, HOWARD_OK);
    EXPECT_EQ(r.pi[0], 2);
    EXPECT_EQ(r.chi, (std::vector<double>{1, 1, 1}));

    // The trace shows c of the initial policy: the tied weight either way.
    const Graph parallel{2, {0, 1, 0, 1, 1, 0}, {2, 2, 2}};
    const std::string out = printed([&] { run_howard(parallel, 1); });
    EXPECT_NE(out.find("pi(0)=1; c(0)=2\n"), std::string::npos);
}

TEST(HowardTolerance, EpsilonFromTheWeightRange)
{
    struct Case {
        std::vector<double> A;
        double epsilon;
    };
    const Case cases[] = {
        {{5, 5, 5}, 1e-9},
        {{-2, 7, 3}, 10e-9},
        {{0.5}, 1e-9},
        // Only the finite weights count: minus infinity is no arc, and
        // plus infinity or NaN must not make the tolerance infinite.
        {{5, -INFINITY, 7}, 3e-9},
        {{-INFINITY, -INFINITY}, 1e-9},
        {{NAN, 2, INFINITY, 4}, 3e-9},
    };
    for (const Case &c : cases) {
        double eps = -1;
        Epsilon(c.A.data(), static_cast<int>(c.A.size()), &eps);
        EXPECT_DOUBLE_EQ(eps, c.epsilon);
    }
}

TEST(HowardTolerance, BiasGainsWithinEpsilonAreNotTaken)
{
    // Node 0 has a self-loop of weight 1 and an arc to node 1 (self-loop
    // 1) whose bias gain is below epsilon: the policy stays on the first
    // choice of the initial policy (the heavier arc 0->0 by a hair).
    const double w = 1 + 1e-12;
    const Graph g{2, {0, 0, 0, 1, 1, 1}, {w, 1, 1}};
    const Result r = run_howard(g);
    ASSERT_EQ(r.code, HOWARD_OK);
    EXPECT_EQ(r.pi[0], 0);
    EXPECT_EQ(r.iterations, 1);
}

TEST(HowardTrace, IterationTextsAndInverseDisplay)
{
    const Graph g = one_based(3, {1, 2, 2, 3, 3, 1, 1, 3, 2, 1}, {3, 1, 2, 0, 5});
    const std::string out = printed([&] { run_howard(g, 2); });
    const char *expected[] = {
        "MAX of coefs =5.000000 MIN of coefs=0.000000 MAX-MIN= 5.000000 epsilon=0.000000\n",
        "BUILDING INVERSE\nDISPLAYING INVERSE nnodes=3\n"
        "inverse of 0= 1\ninverse of 0= 2\ninverse of 1= 0\nINVERSE OK\n",
        "Computing the value\nvisiting from node 0 color=1\nValue OK\n",
        "verbosemode=2*** ITERATION 0 of Max Plus Howard Algorithm *** \n"
        "DISPLAYING POLICY nnodes=3\npi(0)=1; c(0)=3\npi(1)=0; c(1)=5\npi(2)=0; c(2)=2\n"
        "END OF DISPLAY POLICY\nvector chi=\nvalue(0)= 4\nvalue(1)= 4\nvalue(2)= 4\n"
        "vector v=\nvalue(0)= 4\nvalue(1)= 5\nvalue(2)= 2\n",
        "END OF HOWARD: OK\n",
    };
    for (const char *text : expected)
        EXPECT_NE(out.find(text), std::string::npos) << text << "\n--- got ---\n" << out;
}

TEST(HowardTrace, ImprovementTexts)
{
    const Graph g = one_based(4, {1, 2, 2, 1, 3, 4, 4, 3, 2, 3}, {1, 1, 2, 2, 0});
    const std::string out = printed([&] { run_howard(g, 1); });
    EXPECT_NE(out.find("Improvement of the cycle time at node 1\n"
                       "arc 4: 1--->2 chi[1]-chi[2]=2.000000-1.000000=1>0\n"),
              std::string::npos)
        << out;
    // A bias improvement between two components of equal cycle time:
    // node 0 leaves its self-loop for 1, whose bias (5 - 1 + 1) is higher.
    const Graph b{3, {0, 0, 0, 1, 1, 2, 2, 2}, {1, 0, 5, 1}};
    Result r;
    const std::string bias = printed([&] { r = run_howard(b, 1); });
    EXPECT_NE(bias.find("Improvement of the BIAS at node 0\n"
                        "A[1]+v[1] - chi[0]-v[0]= 0.000000 + 5.000000 -1.000000 -1.000000 "
                        "=3.000000 >0\n"),
              std::string::npos)
        << bias;
    EXPECT_EQ(r.pi, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(r.iterations, 2);
}

TEST(HowardExamples, ReferenceNodeTakesItsSecondBiasForLaterPredecessors)
{
    // Circuit 0->1->2->0 and a tree node 3->2.  The walk from 0 ends at the
    // reference node r = 2, which first keeps v_old(2) = 0.4; the
    // propagation comes back round the circuit and sets v(2) again from
    // v(0), a value that differs from 0.4 in the last bits because the mean
    // 0.7/3 is not exact.  Node 3 comes after the circuit predecessor 1 in
    // the list of 2, so it must take the second value.
    const Graph g{4, {0, 1, 1, 2, 2, 0, 3, 2}, {0.1, 0.2, 0.4, 0.3}};
    const Result r = run_howard(g);
    ASSERT_EQ(r.code, HOWARD_OK);
    const double lambda = (0.4 + 0.1 + 0.2) / 3;
    const double v1 = 0.2 - lambda + 0.4;
    const double v0 = 0.1 - lambda + v1;
    const double v2 = 0.4 - lambda + v0;
    ASSERT_NE(v2, 0.4); // the fixture shows the order only if this holds
    EXPECT_EQ(r.v, (std::vector<double>{v0, v1, v2, 0.3 - lambda + v2}));
    EXPECT_EQ(r.chi, (std::vector<double>{lambda, lambda, lambda, lambda}));
    EXPECT_EQ(r.iterations, 1);
}

TEST(HowardLimits, LongPathIntoACircuitDoesNotExhaustTheStack)
{
    // A path of 10^6 nodes into a self-loop: the propagation depth is the
    // path's length.
    const int n = 1000000;
    Graph g{n, {}, {}};
    g.ij.reserve(2 * n);
    for (int i = 0; i < n; ++i) {
        g.ij.push_back(i);
        g.ij.push_back(i + 1 < n ? i + 1 : i);
        g.A.push_back(i + 1 < n ? 0.0 : 1.0);
    }
    const Result r = run_howard(g);
    ASSERT_EQ(r.code, HOWARD_OK);
    EXPECT_EQ(r.components, 1);
    EXPECT_EQ(r.chi[0], 1.0);
    // v(i) = 0 - 1 + v(i+1): the bias falls by one per step back.
    EXPECT_EQ(r.v[n - 1], 1.0);
    EXPECT_EQ(r.v[0], 1.0 - (n - 1));
}

// Random digraphs where every node has at least one arc, some strongly
// connected (a Hamiltonian circuit plus random arcs), some not.
Graph random_graph(std::mt19937 &gen, int n, int extra, bool strongly_connected, bool integer)
{
    Graph g{n, {}, {}};
    std::uniform_int_distribution<int> node(0, n - 1);
    std::uniform_real_distribution<double> real(-10, 10);
    std::uniform_int_distribution<int> small(-3, 3);
    auto weight = [&] { return integer ? double(small(gen)) : real(gen); };
    for (int i = 0; i < n; ++i) {
        g.ij.push_back(i);
        g.ij.push_back(strongly_connected ? (i + 1) % n : node(gen));
        g.A.push_back(weight());
    }
    for (int e = 0; e < extra; ++e) {
        g.ij.push_back(node(gen));
        g.ij.push_back(node(gen));
        g.A.push_back(weight());
    }
    // Shuffle arc order so that ties are broken in varied ways.
    std::vector<int> order(g.narcs());
    for (int k = 0; k < g.narcs(); ++k)
        order[k] = k;
    std::shuffle(order.begin(), order.end(), gen);
    Graph s{n, {}, {}};
    for (int k : order) {
        s.ij.push_back(g.ij[2 * k]);
        s.ij.push_back(g.ij[2 * k + 1]);
        s.A.push_back(g.A[k]);
    }
    return s;
}

TEST(HowardProperty, CycleTimesAndEigenEquationOnRandomGraphs)
{
    std::mt19937 gen(20261222);
    for (int trial = 0; trial < 300; ++trial) {
        const int n = 1 + trial % 12;
        const bool strong = trial % 2 == 0;
        const bool integer = trial % 3 == 0; // many ties
        const Graph g = random_graph(gen, n, (trial * 7) % (3 * n + 1), strong, integer);
        SCOPED_TRACE("trial " + std::to_string(trial));
        const Result r = run_howard(g);
        ASSERT_EQ(r.code, HOWARD_OK);
        double epsilon;
        Epsilon(g.A.data(), g.narcs(), &epsilon);
        const double tol = 1e-9 * (1 + n);
        const std::vector<double> ref = reference_cycle_times(g);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(r.chi[i], ref[i], tol) << "node " << i;
        if (strong) {
            for (int i = 1; i < n; ++i)
                EXPECT_EQ(r.chi[i], r.chi[0]);
        }
        // Certificates: the policy arc is tight, and no arc to a head of
        // the same cycle time beats the bias by more than the tolerance.
        std::vector<double> best(n, -INFINITY);
        for (int k = 0; k < g.narcs(); ++k) {
            const int i = g.ij[2 * k], j = g.ij[2 * k + 1];
            EXPECT_LE(r.chi[j], r.chi[i] + tol);
            if (std::fabs(r.chi[j] - r.chi[i]) <= tol)
                best[i] = std::max(best[i], g.A[k] + r.v[j]);
        }
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(best[i], r.chi[i] + r.v[i], epsilon + tol) << "node " << i;
            // pi(i) is the head of some arc of i.
            bool found = false;
            for (int k = 0; k < g.narcs(); ++k)
                found = found || (g.ij[2 * k] == i && g.ij[2 * k + 1] == r.pi[i]);
            EXPECT_TRUE(found) << "node " << i;
        }
        EXPECT_GE(r.components, 1);
        EXPECT_GE(r.iterations, 1);
    }
}

TEST(HowardState, PrintersAreSafeOutsideAComputation)
{
    run_howard(Graph{1, {0, 0}, {1}}, 1);
    // The working arrays are released: Show_Info must not read them.
    const std::string out = printed([] { Show_Info(); });
    EXPECT_EQ(out, "");
}

} // namespace
