// FordBellman: longest paths from one node with a predecessor tree.
#include "tavolib.h"

#include "fast_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kMinusInf = -std::numeric_limits<double>::infinity();
constexpr int kUntouched = -77;

struct Outcome {
    int code;
    int passes;
    std::vector<double> dist;
    std::vector<int> pred;
    std::string out;
};

// Runs FordBellman on sentinel-filled outputs, capturing what it prints.
Outcome run_ford_bellman(const std::vector<int> &ij, const std::vector<double> &A, int nnodes, int s,
        int narcs = -2)
{
    if (narcs == -2)
        narcs = static_cast<int>(A.size());
    Outcome r{-1, kUntouched, std::vector<double>(std::max(nnodes, 0), 99.0),
          std::vector<int>(std::max(nnodes, 0), kUntouched), ""};
    testing::internal::CaptureStdout();
    r.code = FordBellman(ij.data(), A.data(), nnodes, narcs, s, r.dist.data(), r.pred.data(),
                         &r.passes);
    std::fflush(stdout);
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

TEST(FordBellmanPaths, SmallGraphsWithTheirPassCounts)
{
    struct Case {
        const char *name;
        std::vector<int> ij;
        std::vector<double> A;
        int nnodes, start;
        std::vector<double> dist;
        std::vector<int> pred;
        int passes;
    };
    const int U = kUntouched;
    const Case cases[] = {
        // Host example 1->2 (2), 2->3 (3), 1->3 (4) from node 1, 0-based.
        {"longer path wins", {0, 1, 1, 2, 0, 2}, {2, 3, 4}, 3, 0, {0, 2, 5}, {0, 0, 1}, 2},
        {"chain listed forward", {0, 1, 1, 2, 2, 3}, {1, 1, 1}, 4, 0, {0, 1, 2, 3}, {0, 0, 1, 2}, 2},
        // Listed backward, each pass reaches one node further; the fourth
        // pass changes nothing and is counted.
        {"chain listed backward", {2, 3, 1, 2, 0, 1}, {1, 1, 1}, 4, 0, {0, 1, 2, 3}, {0, 0, 1, 2}, 4},
        {"unreached node", {0, 1}, {-3}, 3, 0, {0, -3, kMinusInf}, {0, 0, U}, 2},
        {"zero-weight loop", {0, 0}, {0}, 1, 0, {0}, {0}, 1},
        {"negative loop", {0, 0}, {-1}, 1, 0, {0}, {0}, 1},
        {"zero circuit through start", {0, 1, 1, 0}, {2, -2}, 2, 0, {0, 2}, {0, 0}, 2},
        {"positive circuit out of reach", {0, 1, 2, 3, 3, 2}, {1, 5, 5}, 4, 0,
         {0, 1, kMinusInf, kMinusInf}, {0, 0, U, U}, 2},
        {"no arcs", {}, {}, 2, 1, {kMinusInf, 0}, {U, 1}, 1},
        // 1->2 only ties the weight found first: strict raises keep pred 0.
        {"a tie keeps the first tail", {0, 2, 0, 1, 1, 2}, {1, 1, 0}, 3, 0, {0, 1, 1}, {0, 0, 0}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run_ford_bellman(c.ij, c.A, c.nnodes, c.start);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.passes, c.passes);
        EXPECT_EQ(r.dist, c.dist);
        EXPECT_EQ(r.pred, c.pred);
    }
}

TEST(FordBellmanPaths, PositiveCircuitIsReportedAfterNnodesPasses)
{
    struct Case {
        const char *name;
        std::vector<int> ij;
        std::vector<double> A;
        int nnodes;
    };
    const Case cases[] = {
        {"self-loop of weight 1", {0, 0}, {1}, 1},
        {"circuit behind a path", {0, 1, 1, 2, 2, 1}, {0, 1, 1}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run_ford_bellman(c.ij, c.A, c.nnodes, 0);
        EXPECT_EQ(r.code, TAVOLIB_PATH_POSITIVE_CIRCUIT);
        EXPECT_EQ(r.passes, c.nnodes);
        EXPECT_EQ(r.out, "Error in FordBellman, the digraph contains a circuit with positive weight\n");
    }
}

TEST(FordBellmanPaths, RejectsBadArgumentsBeforeWritingAnything)
{
    struct Case {
        const char *name;
        std::vector<int> ij;
        int nnodes, narcs, start, code;
        const char *out;
    };
    const char *start_text = "Error: initial point is out of range!\n";
    const Case cases[] = {
        {"start below range", {0, 1}, 2, 1, -1, TAVOLIB_PATH_START_OUT_OF_RANGE, start_text},
        {"start past range", {0, 1}, 2, 1, 2, TAVOLIB_PATH_START_OUT_OF_RANGE, start_text},
        {"no nodes", {}, 0, 0, 0, TAVOLIB_PATH_START_OUT_OF_RANGE, start_text},
        {"negative arc count", {0, 1}, 2, -3, 0, TAVOLIB_PATH_BAD_NARCS,
         "Error in FordBellman: number of arcs must not be negative\n"},
        {"head past range", {0, 1, 1, 5}, 2, 2, 0, TAVOLIB_PATH_ARC_OUT_OF_RANGE,
         "Error in FordBellman: arc 1 (1->5) has a node outside 0..1\n"},
        {"negative tail", {-1, 1}, 2, 1, 0, TAVOLIB_PATH_ARC_OUT_OF_RANGE,
         "Error in FordBellman: arc 0 (-1->1) has a node outside 0..1\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> A(c.ij.size() / 2, 1.0);
        const Outcome r = run_ford_bellman(c.ij, A, c.nnodes, c.start, c.narcs);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.passes, kUntouched);
        EXPECT_TRUE(std::all_of(r.dist.begin(), r.dist.end(), [](double d) { return d == 99.0; }));
        EXPECT_TRUE(std::all_of(r.pred.begin(), r.pred.end(), [](int p) { return p == kUntouched; }));
    }
}

// A list long enough to be read by several threads, in stretches and in
// blocks: a bad node anywhere is found, and when there are several the
// first is reported, whichever thread reads it; nothing is written.
TEST(FordBellmanPaths, LongListsReportTheirFirstBadArc)
{
    const int n = 1000;
    const int narcs = (1 << 21) + 5;
    // Listed by tail, each arc to one of the next three nodes: acyclic.
    std::vector<int> ij(2 * static_cast<std::size_t>(narcs));
    for (int k = 0; k < narcs; ++k) {
        const int tail = static_cast<int>(static_cast<long long>(k) * (n - 1) / narcs);
        ij[2 * k] = tail;
        ij[2 * k + 1] = std::min(tail + 1 + k % 3, n - 1);
    }
    const std::vector<double> A(static_cast<std::size_t>(narcs), 1.0);
    struct Case {
        std::vector<std::pair<int, int>> bad; // arc, tail (even) or head (odd) and value
        int first;
    };
    // Block edges at multiples of 2048 arcs, stretch edges at 65536.
    const Case cases[] = {
        {{{0, -1}}, 0},
        {{{2 * 2047 + 1, n}}, 2047},
        {{{2 * 2048, n}}, 2048},
        {{{2 * 65535 + 1, -5}}, 65535},
        {{{2 * 65536, 1 << 30}}, 65536},
        {{{2 * (narcs - 1) + 1, n}}, narcs - 1},
        // A later stretch is done first by some thread: the earlier arc counts.
        {{{2 * (narcs - 3), -1}, {2 * 70000 + 1, n}, {2 * 1500000, n}}, 70000},
        {{{2 * 3000 + 1, n}, {2 * 3001, -2}}, 3000},
    };
    // On every instruction set, by several threads and by one.
    fastfix::EachIsa isas;
    const int threads = std::max(4, tavo_fast_threads()); // several, also on a machine of one core
    std::vector<std::pair<int, int>> runs; // instruction set, threads
    for (const int isa : isas.sets)
        runs.insert(runs.end(), {{isa, threads}, {isa, 1}});
    for (const auto &[isa, thread_count] : runs) {
        tavo_fast_select_isa(isa);
        tavo_fast_set_threads(thread_count);
        for (const Case &c : cases) {
            SCOPED_TRACE(fastfix::isa_name(isa) + ", " + std::to_string(thread_count) +
                         " threads, first bad arc " + std::to_string(c.first));
            std::vector<int> bad_ij = ij;
            for (const auto &[at, value] : c.bad)
                bad_ij[static_cast<std::size_t>(at)] = value;
            const Outcome r = run_ford_bellman(bad_ij, A, n, 0);
            EXPECT_EQ(r.code, TAVOLIB_PATH_ARC_OUT_OF_RANGE);
            const std::string want = "Error in FordBellman: arc " + std::to_string(c.first) +
                                     " (" + std::to_string(bad_ij[2 * c.first]) + "->" +
                                     std::to_string(bad_ij[2 * c.first + 1]) +
                                     ") has a node outside 0.." + std::to_string(n - 1) + "\n";
            EXPECT_EQ(r.out, want);
            EXPECT_EQ(r.passes, kUntouched);
            EXPECT_TRUE(
                std::all_of(r.dist.begin(), r.dist.end(), [](double d) { return d == 99.0; }));
        }
        // And without a bad arc: every node reached, node x at x steps.
        SCOPED_TRACE(fastfix::isa_name(isa) + ", " + std::to_string(thread_count) + " threads");
        const Outcome r = run_ford_bellman(ij, A, n, 0);
        EXPECT_EQ(r.code, TAVOLIB_PATH_OK);
        for (int x = 0; x < n; ++x)
            EXPECT_EQ(r.dist[x], x) << x;
    }
    tavo_fast_set_threads(threads);
}

// Longest path weights of a DAG by trying every path from s.
std::vector<double> brute_force_longest(const std::vector<int> &ij, const std::vector<double> &A,
                                        int n, int s)
{
    std::vector<double> best(n, kMinusInf);
    std::function<void(int, double)> walk = [&](int x, double w) {
        best[x] = std::max(best[x], w);
        for (size_t k = 0; k < A.size(); ++k)
            if (ij[2 * k] == x)
                walk(ij[2 * k + 1], w + A[k]);
    };
    walk(s, 0.0);
    return best;
}

TEST(FordBellmanPaths, RandomDagsMatchBruteForceAndCarryACertificate)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const int n = 1 + static_cast<int>(rng() % 7);
        // A random order of the nodes makes the DAG; arcs go forward in it.
        std::vector<int> order(n);
        for (int x = 0; x < n; ++x)
            order[x] = x;
        std::shuffle(order.begin(), order.end(), rng);
        std::vector<int> ij;
        std::vector<double> A;
        const int narcs = static_cast<int>(rng() % 15);
        for (int k = 0; k < narcs && n > 1; ++k) {
            int a = static_cast<int>(rng() % n), b = static_cast<int>(rng() % n);
            if (a == b)
                continue;
            if (a > b)
                std::swap(a, b);
            ij.push_back(order[a]);
            ij.push_back(order[b]);
            A.push_back(static_cast<double>(static_cast<int>(rng() % 19) - 9));
        }
        const int s = static_cast<int>(rng() % n);
        const Outcome r = run_ford_bellman(ij, A, n, s);
        ASSERT_EQ(r.code, 0);
        EXPECT_EQ(r.dist, brute_force_longest(ij, A, n, s));
        EXPECT_GE(r.passes, 1);
        EXPECT_LE(r.passes, n);
        // Certificate: no arc from a reached node can still raise its head,
        // and every reached node other than s is explained by an arc from
        // its predecessor.
        for (size_t k = 0; k < A.size(); ++k) {
            const int u = ij[2 * k], v = ij[2 * k + 1];
            if (r.dist[u] != kMinusInf) {
                EXPECT_GE(r.dist[v], r.dist[u] + A[k]) << "arc " << k;
            }
        }
        EXPECT_EQ(r.pred[s], s);
        for (int x = 0; x < n; ++x) {
            if (x == s || r.dist[x] == kMinusInf)
                continue;
            const int p = r.pred[x];
            ASSERT_TRUE(p >= 0 && p < n) << "node " << x;
            bool explained = false;
            for (size_t k = 0; k < A.size(); ++k)
                explained |= ij[2 * k] == p && ij[2 * k + 1] == x && r.dist[p] + A[k] == r.dist[x];
            EXPECT_TRUE(explained) << "node " << x;
        }
    }
}

} // namespace

namespace {

// The passes exactly as defined: every arc of every pass, in list order.
Outcome literal_passes(const std::vector<int> &ij, const std::vector<double> &A, int n, int s)
{
    Outcome r{0, 0, std::vector<double>(n, kMinusInf), std::vector<int>(n, kUntouched), ""};
    r.dist[s] = 0.0;
    r.pred[s] = s;
    bool changed = true;
    while (changed && r.passes < n) {
        changed = false;
        ++r.passes;
        for (size_t k = 0; k < A.size(); ++k) {
            const double candidate = A[k] + r.dist[ij[2 * k]];
            if (candidate > r.dist[ij[2 * k + 1]]) {
                r.pred[ij[2 * k + 1]] = ij[2 * k];
                r.dist[ij[2 * k + 1]] = candidate;
                changed = true;
            }
        }
    }
    r.code = changed ? TAVOLIB_PATH_POSITIVE_CIRCUIT : TAVOLIB_PATH_OK;
    return r;
}

// Passes that skip arcs must give the literal passes' distances,
// predecessors (also of unreached nodes: untouched), pass count and code,
// on digraphs with circuits of every sign, self-loops, parallel arcs and
// infinite or NaN weights, lists in any order or sorted by tail, and past
// 255 passes (where the pass codes of the skipping repeat).
TEST(FordBellmanPaths, SkippingPassesMatchTheLiteralPasses)
{
    std::mt19937 rng(19);
    const double specials[] = {kMinusInf, -kMinusInf, std::nan("")};
    int long_runs = 0, sorted_long_runs = 0, circuits = 0;
    fastfix::EachIsa isas;
    for (int trial = 0; trial < 1500; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const bool long_chain = trial % 50 == 0;
        // Larger lists too, where a pass may visit a few tails or relax
        // every arc.
        const bool larger = trial % 6 == 3;
        const int n = long_chain ? 300 + trial % 7
                                 : larger ? 30 + static_cast<int>(rng() % 40)
                                          : 1 + static_cast<int>(rng() % 12);
        std::vector<int> ij;
        std::vector<double> A;
        // Half of the lists sorted by tail, as generators and adjacency
        // lists give them.
        const bool sorted = trial % 2 == 1 || (long_chain && trial % 100 != 0);
        if (long_chain) {
            // A chain against the list order takes one pass per node
            // (listed backward, or from higher to lower nodes sorted by
            // tail); a last arc back to the start may close a positive
            // circuit.
            for (int x = n - 2; x >= 0; --x) {
                if (sorted)
                    ij.insert(ij.end(), {x + 1, x});
                else
                    ij.insert(ij.end(), {x, x + 1});
                A.push_back(static_cast<double>(static_cast<int>(rng() % 5) - 2));
            }
            if (sorted)
                ij.insert(ij.end(), {0, n - 1});
            else
                ij.insert(ij.end(), {n - 1, 0});
            A.push_back(trial % 150 == 0 ? 1e6 : -1e6);
        }
        const int narcs = static_cast<int>(long_chain ? rng() % 5
                                           : larger   ? 4 * n + rng() % (6 * n)
                                                      : rng() % (3 * n + 1));
        for (int k = 0; k < narcs; ++k) {
            ij.push_back(static_cast<int>(rng() % n));
            ij.push_back(static_cast<int>(rng() % n));
            const unsigned r = rng() % 40;
            A.push_back(r < 3 ? specials[r] : static_cast<double>(static_cast<int>(rng() % 15) - 10));
        }
        if (sorted) {
            std::vector<int> order(A.size());
            for (size_t k = 0; k < order.size(); ++k)
                order[k] = static_cast<int>(k);
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return ij[2 * a] < ij[2 * b]; });
            std::vector<int> sij;
            std::vector<double> sA;
            for (int k : order) {
                sij.insert(sij.end(), {ij[2 * k], ij[2 * k + 1]});
                sA.push_back(A[k]);
            }
            ij.swap(sij);
            A.swap(sA);
        }
        const int s = long_chain ? (sorted ? n - 1 : 0) : static_cast<int>(rng() % n);
        const Outcome want = literal_passes(ij, A, n, s);
        // The check of the list on every instruction set chooses the passes.
        for (const int isa : isas.sets) {
            SCOPED_TRACE(fastfix::isa_name(isa));
            tavo_fast_select_isa(isa);
            const Outcome got = run_ford_bellman(ij, A, n, s);
            ASSERT_EQ(got.code, want.code);
            EXPECT_EQ(got.passes, want.passes);
            EXPECT_EQ(got.pred, want.pred);
            ASSERT_EQ(got.dist.size(), want.dist.size());
            for (int x = 0; x < n; ++x)
                EXPECT_TRUE(got.dist[x] == want.dist[x] ||
                            (std::isnan(got.dist[x]) && std::isnan(want.dist[x])))
                    << "node " << x;
        }
        long_runs += want.passes > 255;
        sorted_long_runs += sorted && want.passes > 255;
        circuits += want.code == TAVOLIB_PATH_POSITIVE_CIRCUIT;
    }
    EXPECT_GT(long_runs, 10);
    EXPECT_GT(sorted_long_runs, 5);
    EXPECT_GT(circuits, 50);
}

} // namespace
