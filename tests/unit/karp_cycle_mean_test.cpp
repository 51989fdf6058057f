// Karp and Karp_Big: the maximal cycle mean reachable from a start node.
#include "stdout_capture.h"
#include "tavolib.h"

#include "algorithms/karp_head_index.h" // the allocation hook

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kMinusInf = -std::numeric_limits<double>::infinity();

struct ArcList {
    int nnodes;
    std::vector<int> ij; // tail, head per arc, 0-based
    std::vector<double> A;
    int narcs() const { return static_cast<int>(A.size()); }
};

using capture::printed;

// Both variants on one input; they must agree bit for bit.
double karp_both(const ArcList &g, int s)
{
    double karp = 12345.0, big = 54321.0;
    EXPECT_EQ(Karp_Checked(g.ij.data(), g.A.data(), g.nnodes, g.narcs(), s, &karp), 0);
    EXPECT_EQ(Karp_Big_Checked(g.ij.data(), g.A.data(), g.nnodes, g.narcs(), s, &big), 0);
    if (std::isnan(karp) || karp != big)
        ADD_FAILURE() << "Karp " << karp << " and Karp_Big " << big << " differ";
    return karp;
}

struct MeanCase {
    const char *name;
    ArcList graph;
    int start;
    double expected;
};

TEST(KarpCycleMean, KnownGraphs)
{
    const MeanCase cases[] = {
        {"no circuit reachable", {3, {0, 1, 1, 2}, {4, 7}}, 0, kMinusInf},
        {"no arcs at all", {2, {}, {}}, 1, kMinusInf},
        {"one self-loop", {1, {0, 0}, {2.5}}, 0, 2.5},
        // Host example 1->2 (3), 2->1 (5), 2->3 (1), 3->3 (10), 0-based.
        {"heavy loop reachable from 1", {3, {0, 1, 1, 0, 1, 2, 2, 2}, {3, 5, 1, 10}}, 0, 10},
        {"heavy loop from itself", {3, {0, 1, 1, 0, 1, 2, 2, 2}, {3, 5, 1, 10}}, 2, 10},
        // Two circuits: the heavier one is not reachable from node 0.
        {"heavier circuit unreachable", {4, {0, 1, 1, 0, 2, 3, 3, 2, 2, 0}, {1, 1, 5, 5, 0}}, 0, 1},
        {"heavier circuit reachable", {4, {0, 1, 1, 0, 2, 3, 3, 2, 2, 0}, {1, 1, 5, 5, 0}}, 2, 5},
        {"negative mean", {2, {0, 1, 1, 0}, {-1, -2}}, 1, -1.5},
        {"parallel loops keep the heavier", {1, {0, 0, 0, 0}, {4, 1}}, 0, 4},
        {"minus infinity is an absent arc", {2, {0, 0, 0, 1, 1, 1}, {kMinusInf, 0, 3}}, 0, 3},
        {"mean of a long circuit", {3, {0, 1, 1, 2, 2, 0, 0, 0}, {1, 2, 4, 2}}, 0, 7.0 / 3.0},
    };
    for (const MeanCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(karp_both(c.graph, c.start), c.expected);
    }
}

// Brute force: the best mean of a simple circuit through nodes that s reaches.
double brute_force_mean(const ArcList &g, int s)
{
    const int n = g.nnodes;
    std::vector<bool> reached(n, false);
    std::vector<int> todo{s};
    reached[s] = true;
    while (!todo.empty()) {
        const int x = todo.back();
        todo.pop_back();
        for (int k = 0; k < g.narcs(); ++k)
            if (g.ij[2 * k] == x && !reached[g.ij[2 * k + 1]]) {
                reached[g.ij[2 * k + 1]] = true;
                todo.push_back(g.ij[2 * k + 1]);
            }
    }
    double best = kMinusInf;
    std::vector<bool> on_path(n, false);
    // Simple circuits whose least node is `root`, extended arc by arc.
    std::function<void(int, int, double, int)> extend = [&](int root, int x, double w, int len) {
        for (int k = 0; k < g.narcs(); ++k) {
            if (g.ij[2 * k] != x)
                continue;
            const int y = g.ij[2 * k + 1];
            if (y == root) {
                best = std::max(best, (w + g.A[k]) / (len + 1));
            } else if (y > root && !on_path[y]) {
                on_path[y] = true;
                extend(root, y, w + g.A[k], len + 1);
                on_path[y] = false;
            }
        }
    };
    for (int root = 0; root < n; ++root)
        if (reached[root]) {
            on_path[root] = true;
            extend(root, root, 0.0, 0);
            on_path[root] = false;
        }
    return best;
}

TEST(KarpCycleMean, AgreesWithBruteForceAndKarpBigOnRandomGraphs)
{
    std::mt19937 rng(20261222);
    int with_circuit = 0;
    for (int trial = 0; trial < 400; ++trial) {
        ArcList g;
        g.nnodes = 1 + static_cast<int>(rng() % 6);
        const int narcs = static_cast<int>(rng() % 13);
        for (int k = 0; k < narcs; ++k) {
            g.ij.push_back(static_cast<int>(rng() % g.nnodes));
            g.ij.push_back(static_cast<int>(rng() % g.nnodes));
            // Integer weights: every mean is then one correctly rounded
            // quotient, so the results must be equal, not merely close.
            g.A.push_back(static_cast<double>(static_cast<int>(rng() % 21) - 10));
        }
        const int s = static_cast<int>(rng() % g.nnodes);
        SCOPED_TRACE("trial " + std::to_string(trial));
        const double expected = brute_force_mean(g, s);
        EXPECT_EQ(karp_both(g, s), expected);
        with_circuit += expected != kMinusInf;
    }
    EXPECT_GT(with_circuit, 200); // the sample does exercise circuits
}

// Karp's formula exactly as written: the whole table, arcs relaxed in list
// order, the minimum over k taken node by node.
double reference_karp(const std::vector<int> &ij, const std::vector<double> &A, int n, int s)
{
    std::vector<std::vector<double>> D(n + 1, std::vector<double>(n, kMinusInf));
    D[0][s] = 0;
    for (int k = 1; k <= n; ++k)
        for (size_t a = 0; a < A.size(); ++a) {
            const double c = A[a] + D[k - 1][ij[2 * a]];
            if (c > D[k][ij[2 * a + 1]])
                D[k][ij[2 * a + 1]] = c;
        }
    double result = kMinusInf;
    for (int x = 0; x < n; ++x) {
        if (D[n][x] == kMinusInf)
            continue;
        double m = std::numeric_limits<double>::infinity();
        for (int k = 0; k < n; ++k)
            m = std::min(m, (D[n][x] - D[k][x]) / (n - k));
        result = std::max(result, m);
    }
    return result;
}

TEST(KarpCycleMean, LargerRandomGraphsMatchTheFormulaExactly)
{
    std::vector<int> ij;
    std::vector<double> A;
    std::mt19937 rng(99);
    for (int n : {50, 301}) {
        for (int d : {1, 3, 5}) {
            ij.assign(2 * d * n, 0);
            A.assign(d * n, 0.0);
            Set_Rand_Seed(static_cast<unsigned>(n * 10 + d));
            Make_Rand_Sparse_Matrix(n, d, ij.data(), A.data());
            // A few hubs with many arcs in, and absent (minus infinity) arcs.
            for (int k = 0; k < d * n; k += 7)
                ij[2 * k + 1] = static_cast<int>(rng() % 3);
            for (int k = 0; k < d * n; k += 11)
                A[k] = kMinusInf;
            for (int s : {0, n / 2, n - 1}) {
                double karp = 0, big = 1;
                Karp(ij.data(), A.data(), n, d * n, s, &karp);
                Karp_Big(ij.data(), A.data(), n, d * n, s, &big);
                const double expected = reference_karp(ij, A, n, s);
                EXPECT_EQ(karp, expected) << "n=" << n << " d=" << d << " s=" << s;
                EXPECT_EQ(big, expected) << "n=" << n << " d=" << d << " s=" << s;
            }
        }
    }
}

struct BadInput {
    const char *name;
    ArcList graph;
    int narcs; // as passed
    int start;
    int code;
    const char *message; // after "Error in Karp" / "Error in Karp_Big"
};

TEST(KarpCycleMean, RejectsBadArgumentsBeforeComputing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const BadInput cases[] = {
        {"no nodes", {0, {}, {}}, 0, 0, TAVOLIB_PATH_BAD_NNODES,
         ": number of nodes must be a positive integer\n"},
        {"negative arc count", {2, {0, 1}, {1}}, -1, 0, TAVOLIB_PATH_BAD_NARCS,
         ": number of arcs must not be negative\n"},
        {"start below range", {2, {0, 1}, {1}}, 1, -1, TAVOLIB_PATH_START_OUT_OF_RANGE,
         ": initial point is out of range\n"},
        {"start past range", {2, {0, 1}, {1}}, 1, 2, TAVOLIB_PATH_START_OUT_OF_RANGE,
         ": initial point is out of range\n"},
        {"head past range", {2, {0, 1, 1, 2}, {1, 1}}, 2, 0, TAVOLIB_PATH_ARC_OUT_OF_RANGE,
         ": arc 1 (1->2) has a node outside 0..1\n"},
        {"negative tail", {2, {-1, 0}, {1}}, 1, 0, TAVOLIB_PATH_ARC_OUT_OF_RANGE,
         ": arc 0 (-1->0) has a node outside 0..1\n"},
        {"NaN weight", {2, {0, 1, 1, 0}, {1, nan}}, 2, 0, TAVOLIB_PATH_BAD_WEIGHT,
         ": weight of arc 1 is nan (NaN and +Inf are not allowed)\n"},
        {"infinite weight", {2, {0, 1, 1, 0}, {inf, 1}}, 2, 0, TAVOLIB_PATH_BAD_WEIGHT,
         ": weight of arc 0 is inf (NaN and +Inf are not allowed)\n"},
    };
    for (const BadInput &c : cases) {
        SCOPED_TRACE(c.name);
        const ArcList &g = c.graph;
        double result = 7.0;
        int code = -1;
        std::string out = printed([&] {
            code = Karp_Checked(g.ij.data(), g.A.data(), g.nnodes, c.narcs, c.start, &result);
        });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(out, std::string("Error in Karp") + c.message);
        EXPECT_EQ(result, 7.0) << "a failed call must not write the result";

        out = printed([&] {
            code = Karp_Big_Checked(g.ij.data(), g.A.data(), g.nnodes, c.narcs, c.start, &result);
        });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(out, std::string("Error in Karp_Big") + c.message);

        // The plain entry points mark the failure with NaN.
        printed([&] { Karp(g.ij.data(), g.A.data(), g.nnodes, c.narcs, c.start, &result); });
        EXPECT_TRUE(std::isnan(result));
        result = 7.0;
        printed([&] { Karp_Big(g.ij.data(), g.A.data(), g.nnodes, c.narcs, c.start, &result); });
        EXPECT_TRUE(std::isnan(result));
    }
}

TEST(KarpCycleMean, OversizedTableIsRefusedWithAdviceInsteadOfEndingTheProcess)
{
    // 3 * 10^6 nodes would need 72 TB of table; the process must go on.
    const int n = 3000000;
    EXPECT_EQ(Karp_Table_Fits(n), 0);
    EXPECT_EQ(Karp_Table_Fits(1000), 1);
    EXPECT_EQ(Karp_Table_Fits(0), 0);
    const int ij[] = {0, 0};
    const double A[] = {1.0};
    double result = 7.0;
    int code = -1;
    const std::string out = printed([&] { code = Karp_Checked(ij, A, n, 1, 0, &result); });
    EXPECT_EQ(code, TAVOLIB_PATH_NO_MEMORY);
    EXPECT_EQ(out, "Error in Karp... the table of 3000001 x 3000000 doubles is too large for this machine...\n"
                   "You may try Karp_Big, which is twice slower\n"
                   "but only requires a linear space\n");
    EXPECT_EQ(result, 7.0);

    // The largest node count: its row count does not fit an int.
    const std::string largest = printed([&] { code = Karp_Checked(ij, A, INT_MAX, 1, 0, &result); });
    EXPECT_EQ(code, TAVOLIB_PATH_NO_MEMORY);
    EXPECT_EQ(largest.substr(0, largest.find('\n')),
              "Error in Karp... the table of 2147483648 x 2147483647 doubles is too large for this machine...");
}

} // namespace

namespace {

// Fails the countdown-th allocation of Karp's single allocation path.
int countdown = 0;
void *(*real_allocate)(std::size_t, std::size_t) = nullptr;
void *failing_allocate(std::size_t bytes, std::size_t alignment)
{
    if (countdown > 0 && --countdown == 0)
        return nullptr;
    return real_allocate(bytes, alignment);
}

TEST(KarpCycleMean, EveryAllocationFailureIsReportedAndTheNextCallWorks)
{
    // Each allocation in turn fails: the call returns the memory code with
    // its text, leaks nothing (the sanitizer build checks), and the process
    // goes on; once no allocation is left to fail, the result is right.
    const int n = 600;
    std::vector<int> ij(2 * 2 * n);
    std::vector<double> A(2 * n);
    Set_Rand_Seed(11);
    Make_Rand_Sparse_Matrix(n, 2, ij.data(), A.data());
    double expected = 0;
    Karp(ij.data(), A.data(), n, 2 * n, 0, &expected);

    struct Variant {
        const char *name;
        int (*run)(const int *, const double *, int, int, int, double *);
        const char *text;
    };
    const Variant variants[] = {
        {"Karp", Karp_Checked,
         "Error in Karp... memory allocation failed...\n"
         "You may try Karp_Big, which is twice slower\n"
         "but only requires a linear space\n"},
        {"Karp_Big", Karp_Big_Checked, "Error in Karp_Big... memory allocation failed...\n"},
    };
    real_allocate = tavolib::karp::allocate;
    tavolib::karp::allocate = failing_allocate;
    for (const Variant &v : variants) {
        SCOPED_TRACE(v.name);
        int failures = 0;
        for (int nth = 1; nth < 20; ++nth) {
            countdown = nth;
            double result = 7.0;
            int code = -1;
            const std::string out = printed(
                [&] { code = v.run(ij.data(), A.data(), n, 2 * n, 0, &result); });
            if (countdown > 0) { // fewer than nth allocations: it succeeded
                EXPECT_EQ(code, 0);
                EXPECT_EQ(result, expected);
                EXPECT_EQ(out, "");
                break;
            }
            ++failures;
            EXPECT_EQ(code, TAVOLIB_PATH_NO_MEMORY) << "allocation " << nth;
            EXPECT_EQ(out, v.text) << "allocation " << nth;
            EXPECT_EQ(result, 7.0);
        }
        EXPECT_GE(failures, 3); // the index, its scratch space and the rows
    }

    // A table of more than 64 MB takes the huge-page path: its failure (the
    // third allocation, after the index) is reported the same way.
    const int big = 3000;
    std::vector<int> big_ij(2 * big);
    std::vector<double> big_A(big);
    Make_Rand_Sparse_Matrix(big, 1, big_ij.data(), big_A.data());
    countdown = 3;
    double result = 7.0;
    int code = -1;
    const std::string out = printed(
        [&] { code = Karp_Checked(big_ij.data(), big_A.data(), big, big, 0, &result); });
    EXPECT_EQ(countdown, 0);
    EXPECT_EQ(code, TAVOLIB_PATH_NO_MEMORY);
    EXPECT_EQ(out, variants[0].text);
    countdown = 0;
    tavolib::karp::allocate = real_allocate;
    double big_result = 0.0;
    Karp_Big(big_ij.data(), big_A.data(), big, big, 0, &big_result);
    EXPECT_EQ(Karp_Checked(big_ij.data(), big_A.data(), big, big, 0, &result), 0);
    EXPECT_EQ(result, big_result);
}

} // namespace

namespace {

// Every row of the head-index recursion, entry by entry and bit for bit,
// against relaxing the arcs in list order; the in-degrees run from 0 to
// well past the unrolled ones, runs are of every length modulo four, and
// the weights include absent arcs and sums that overflow to +Inf (whose
// NaN terms both must ignore).
TEST(KarpCycleMean, HeadIndexRowsEqualTheArcByArcRelaxationBitForBit)
{
    std::mt19937 rng(4242);
    for (int trial = 0; trial < 60; ++trial) {
        const int n = 1 + static_cast<int>(rng() % 90);
        const int narcs = static_cast<int>(rng() % (12 * n + 1));
        std::vector<int> ij(2 * static_cast<size_t>(narcs));
        std::vector<double> A(static_cast<size_t>(narcs));
        for (int k = 0; k < narcs; ++k) {
            ij[2 * k] = static_cast<int>(rng() % n);
            // Skewed heads: a few nodes collect many arcs.
            ij[2 * k + 1] = static_cast<int>(rng() % 3 == 0 ? rng() % (1 + n / 8) : rng() % n);
            const unsigned kind = rng() % 40;
            A[k] = kind == 0   ? kMinusInf
                   : kind == 1 ? 1.5e308
                   : kind == 2 ? -1.5e308
                               : std::ldexp(static_cast<double>(rng() % 2001) - 1000.0, -7);
        }
        const int s = static_cast<int>(rng() % n);
        SCOPED_TRACE("trial " + std::to_string(trial) + " n=" + std::to_string(n));

        tavolib::karp::HeadIndex index;
        ASSERT_TRUE(tavolib::karp::build_head_index(ij.data(), A.data(), n, narcs, index));
        std::vector<double> plain(n, kMinusInf), plain_next(n);
        std::vector<double> row(n, kMinusInf), row_next(n);
        plain[s] = 0.0;
        row[index.position[s]] = 0.0;
        for (int k = 1; k <= n && k <= 40; ++k) {
            std::fill(plain_next.begin(), plain_next.end(), kMinusInf);
            for (int a = 0; a < narcs; ++a) {
                const double c = A[a] + plain[ij[2 * a]];
                if (c > plain_next[ij[2 * a + 1]])
                    plain_next[ij[2 * a + 1]] = c;
            }
            tavolib::karp::relax_row(index, row.data(), row_next.data());
            for (int x = 0; x < n; ++x) {
                const double got = row_next[index.position[x]];
                ASSERT_EQ(std::memcmp(&got, &plain_next[x], sizeof got), 0)
                    << "k=" << k << " x=" << x << ": " << got << " vs " << plain_next[x];
            }
            plain.swap(plain_next);
            row.swap(row_next);
        }
        tavolib::karp::release_head_index(index);
    }
}

// Bit for bit with the plain formula where it is delicate: coarse weights
// make many terms tie with the minimum, and overflowing weights give +Inf
// and NaN terms.
TEST(KarpCycleMean, TiesAndOverflowsMatchTheFormulaExactly)
{
    std::mt19937 rng(777);
    for (int trial = 0; trial < 40; ++trial) {
        const int n = 2 + static_cast<int>(rng() % 120);
        const int d = 1 + static_cast<int>(rng() % 4);
        std::vector<int> ij(2 * static_cast<size_t>(d) * n);
        std::vector<double> A(static_cast<size_t>(d) * n);
        Set_Rand_Seed(static_cast<unsigned>(trial + 1));
        Make_Rand_Sparse_Matrix(n, d, ij.data(), A.data());
        for (double &w : A) {
            const unsigned kind = rng() % 50;
            w = kind == 0 ? 1.7e308 : kind == 1 ? kMinusInf : std::floor(w / 10.0);
        }
        const int s = static_cast<int>(rng() % n);
        double karp = 0, big = 1;
        Karp(ij.data(), A.data(), n, d * n, s, &karp);
        Karp_Big(ij.data(), A.data(), n, d * n, s, &big);
        const double expected = reference_karp(ij, A, n, s);
        SCOPED_TRACE("trial " + std::to_string(trial));
        EXPECT_EQ(std::memcmp(&karp, &expected, sizeof karp), 0) << karp << " vs " << expected;
        EXPECT_EQ(std::memcmp(&big, &expected, sizeof big), 0) << big << " vs " << expected;
    }
}

} // namespace
