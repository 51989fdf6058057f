// Semi_Howard through its exported C function: agreement with Howard when
// every duration is 1, the worked self-loop, durations <= 0, the checks,
// and ratio certificates on random graphs with random durations.
#include "howard_fixtures.h"
#include "tavolib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using howardfix::Graph;
using howardfix::Result;
using howardfix::run_semi;

// Howard on outputs filled with 0, not with run_semi's marker: an entry
// that neither algorithm writes still differs between the two.
Result run_plain(const Graph &g)
{
    Result r;
    r.chi.assign(g.nnodes, 0);
    r.v.assign(g.nnodes, 0);
    r.pi.assign(g.nnodes, 0);
    r.code = Howard(g.ij.data(), g.A.data(), g.nnodes, g.narcs(), r.chi.data(), r.v.data(),
                    r.pi.data(), &r.iterations, &r.components, 0);
    return r;
}

Graph random_graph(std::mt19937 &gen, int n, int extra, bool unit_durations)
{
    Graph g{n, {}, {}, {}};
    std::uniform_int_distribution<int> node(0, n - 1);
    std::uniform_int_distribution<int> small(-4, 4);
    std::uniform_real_distribution<double> duration(0.25, 4);
    auto add = [&](int i, int j) {
        g.ij.push_back(i);
        g.ij.push_back(j);
        g.A.push_back(small(gen));
        g.tau.push_back(unit_durations ? 1.0 : duration(gen));
    };
    for (int i = 0; i < n; ++i)
        add(i, node(gen));
    for (int e = 0; e < extra; ++e)
        add(node(gen), node(gen));
    return g;
}

TEST(SemiHoward, UnitDurationsGiveHowardsResults)
{
    std::mt19937 gen(7);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = 1 + trial % 10;
        const Graph g = random_graph(gen, n, trial % (2 * n + 1), true);
        SCOPED_TRACE("trial " + std::to_string(trial));
        const Result a = run_semi(g);
        const Result b = run_plain(g);
        ASSERT_EQ(a.code, HOWARD_OK);
        ASSERT_EQ(b.code, HOWARD_OK);
        EXPECT_EQ(a.chi, b.chi);
        EXPECT_EQ(a.v, b.v);
        EXPECT_EQ(a.pi, b.pi);
        EXPECT_EQ(a.components, b.components);
        EXPECT_EQ(a.iterations, b.iterations);
    }
    // The worked examples as well.
    const Graph four{4, {0, 1, 1, 0, 2, 3, 3, 2, 1, 2}, {1, 1, 2, 2, 0}, {1, 1, 1, 1, 1}};
    const Result r = run_semi(four);
    EXPECT_EQ(r.chi, (std::vector<double>{2, 2, 2, 2}));
    EXPECT_EQ(r.v, (std::vector<double>{-1, 0, 2, 2}));
    EXPECT_EQ(r.pi, (std::vector<int>{1, 2, 3, 2}));
    EXPECT_EQ(r.iterations, 2);
}

TEST(SemiHoward, SelfLoopWithDuration)
{
    const Result r = run_semi(Graph{1, {0, 0}, {6}, {2}});
    ASSERT_EQ(r.code, HOWARD_OK);
    EXPECT_EQ(r.chi, (std::vector<double>{3}));
    EXPECT_EQ(r.v, (std::vector<double>{3}));
    EXPECT_EQ(r.pi, (std::vector<int>{0}));
    EXPECT_EQ(r.components, 1);
    EXPECT_EQ(r.iterations, 1);
}

TEST(SemiHoward, CodesOfTheChecks)
{
    const double nan = std::nan("");
    struct Case {
        const char *name;
        Graph g;
        int code;
    };
    const Case cases[] = {
        {"zero-duration self-loop", Graph{1, {0, 0}, {6}, {0}}, HOWARD_NONPOSITIVE_CIRCUIT},
        {"negative-duration circuit", Graph{2, {0, 1, 1, 0}, {1, 1}, {1, -2}},
         HOWARD_NONPOSITIVE_CIRCUIT},
        {"no nodes", Graph{0, {}, {}, {}}, HOWARD_BAD_NNODES},
        {"no arcs", Graph{2, {}, {}, {}}, HOWARD_BAD_NARCS},
        {"empty row", Graph{2, {0, 0}, {1}, {1}}, HOWARD_EMPTY_ROW},
        {"tail out of range", Graph{2, {0, 1, 2, 0}, {1, 1}, {1, 1}}, HOWARD_ARC_OUT_OF_RANGE},
        {"only NaN ratios", Graph{2, {0, 1, 1, 1}, {nan, 1}, {1, 1}}, HOWARD_NO_COMPARABLE_ARC},
        {"infinite over infinite", Graph{1, {0, 0}, {INFINITY}, {INFINITY}},
         HOWARD_NO_COMPARABLE_ARC},
        // A NaN arc beside a usable one is simply never chosen.
        {"NaN beside a usable arc", Graph{1, {0, 0, 0, 0}, {nan, 4}, {1, 2}}, HOWARD_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run_semi(c.g);
        EXPECT_EQ(r.code, c.code);
        if (c.code != HOWARD_OK && c.code != HOWARD_NONPOSITIVE_CIRCUIT) {
            EXPECT_EQ(r.iterations, 0);
            EXPECT_EQ(r.components, -7);
        }
        if (c.code == HOWARD_NONPOSITIVE_CIRCUIT) {
            EXPECT_EQ(r.iterations, 0);
        }
    }
}

TEST(SemiHoward, NonPositiveDurationTraceAndInitialPolicy)
{
    testing::internal::CaptureStdout();
    run_semi(Graph{1, {0, 0}, {6}, {0}}, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("A[0,0]=6 tau=0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR: cycle with non-positive weight 0 found at node 0\n"
                       "CURRENT POLICY: \nDISPLAYING POLICY nnodes=1\n"
                       "pi(0)=0; c(0)=6, tau(0)=0 \nEND OF DISPLAY POLICY\n"),
              std::string::npos)
        << out;

    // A duration-0 arc competes by its weight alone: weight 3 beats the
    // ratio 10/4 = 2.5 of the other arc, so node 0 starts on 0->1 and the
    // circuit 0->1->0 has duration 0 + 1.
    const Result r = run_semi(Graph{2, {0, 0, 0, 1, 1, 0}, {10, 3, 1}, {4, 0, 1}});
    ASSERT_EQ(r.code, HOWARD_OK);
    // The best circuit is 0->1->0: (3 + 1) / 1 = 4 against 2.5.
    EXPECT_EQ(r.chi, (std::vector<double>{4, 4}));
    EXPECT_EQ(r.pi, (std::vector<int>{1, 0}));

    // A duration-0 arc of weight 0 is worth 0, not 0/0: node 0's only arc
    // still gives it a policy, and 0->1->0 weighs 1 in duration 1.
    const Result zero = run_semi(Graph{2, {0, 1, 1, 0}, {0, 1}, {0, 1}});
    ASSERT_EQ(zero.code, HOWARD_OK);
    EXPECT_EQ(zero.chi, (std::vector<double>{1, 1}));
}

// Greatest weight/duration ratio of a circuit reachable from each node,
// by enumerating simple circuits (tiny graphs only).
std::vector<double> reference_ratios(const Graph &g)
{
    const int n = g.nnodes;
    std::vector<std::vector<int>> out(n);
    for (int k = 0; k < g.narcs(); ++k)
        out[g.ij[2 * k]].push_back(k);
    std::vector<double> through(n, -INFINITY);
    // Depth-first enumeration of simple paths from each start s back to s
    // using only nodes >= s (each circuit found once, from its least node).
    std::vector<bool> on(n, false);
    for (int s = 0; s < n; ++s) {
        std::vector<int> path;
        auto dfs = [&](auto &&self, int x, double w, double d) -> void {
            for (int k : out[x]) {
                const int y = g.ij[2 * k + 1];
                if (y == s) {
                    const double ratio = (w + g.A[k]) / (d + g.tau[k]);
                    through[s] = std::max(through[s], ratio);
                    for (int p : path)
                        through[p] = std::max(through[p], ratio);
                } else if (y > s && !on[y]) {
                    on[y] = true;
                    path.push_back(y);
                    self(self, y, w + g.A[k], d + g.tau[k]);
                    path.pop_back();
                    on[y] = false;
                }
            }
        };
        dfs(dfs, s, 0, 0);
    }
    std::vector<double> result(n, -INFINITY);
    for (int x = 0; x < n; ++x) {
        std::vector<bool> seen(n, false);
        std::vector<int> todo{x};
        seen[x] = true;
        while (!todo.empty()) {
            const int y = todo.back();
            todo.pop_back();
            result[x] = std::max(result[x], through[y]);
            for (int k : out[y])
                if (!seen[g.ij[2 * k + 1]])
                    seen[g.ij[2 * k + 1]] = true, todo.push_back(g.ij[2 * k + 1]);
        }
    }
    return result;
}

TEST(SemiHoward, RatiosAndBiasCertificatesOnRandomGraphs)
{
    std::mt19937 gen(99);
    for (int trial = 0; trial < 200; ++trial) {
        const int n = 1 + trial % 7;
        const Graph g = random_graph(gen, n, trial % (2 * n + 1), false);
        SCOPED_TRACE("trial " + std::to_string(trial));
        const Result r = run_semi(g);
        ASSERT_EQ(r.code, HOWARD_OK);
        const std::vector<double> ref = reference_ratios(g);
        const double tol = 1e-8;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(r.chi[i], ref[i], tol) << "node " << i;
        // max over arcs of equal cycle time of A + v(j) - chi * tau = v(i).
        double epsilon;
        Epsilon(g.A.data(), g.narcs(), &epsilon);
        std::vector<double> best(n, -INFINITY);
        for (int k = 0; k < g.narcs(); ++k) {
            const int i = g.ij[2 * k], j = g.ij[2 * k + 1];
            if (std::fabs(r.chi[j] - r.chi[i]) <= tol)
                best[i] = std::max(best[i], g.A[k] + r.v[j] - r.chi[j] * g.tau[k]);
        }
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(best[i], r.v[i], epsilon + tol) << "node " << i;
    }
}

} // namespace
