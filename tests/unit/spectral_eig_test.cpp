// Mp_Eig, Mp_Check_Eig and Mp_Critical: worked examples, brute force over
// every circuit of small random matrices, and the refusals.
#include "spectral_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

using namespace spectral_test;

namespace {

// Runs the max-plus spectral routines on small matrices and judges their answers from outside.
// eig() passes a matrix to Mp_Eig and keeps the return code beside the cycle times and the vector;
// residual() hands that pair back to Mp_Check_Eig, and Mp_Critical takes the same pair, so the
// tests that go on to use it assert the code first. The tables hold expected answers or refusal
// codes, while the random test rebuilds its answers by listing every circuit.
struct Eig {
    std::vector<double> lambda, v;
    int code;
};

// The view only points into the vectors of `a`, and Mp_Eig writes through raw pointers, so both
// outputs get their n slots before the call.
Eig eig(const Rows &a) {
    Eig e{std::vector<double>(static_cast<size_t>(a.n)), std::vector<double>(static_cast<size_t>(a.n)), 0};
    const Mp_Rows m = a.view();
    e.code = Mp_Eig(&m, e.lambda.data(), e.v.data(), nullptr);
    return e;
}

// A refusal is reported by the EXPECT here; the initial -1 would pass the upper bounds the callers
// put on the result.
double residual(const Rows &a, const Eig &e) {
    const Mp_Rows m = a.view();
    double r = -1;
    EXPECT_EQ(Mp_Check_Eig(&m, e.lambda.data(), e.v.data(), &r), MP_SPECTRAL_OK);
    return r;
}

struct Example {
    const char *what;
    int n;
    std::vector<double> dense;
    std::vector<double> lambda;
};

// x(k+1) = A x(k): a row of epsilons is an event that never happens again,
// and the events waiting only for it never happen either.
const Example kExamples[] = {
    {"production line", 2, {3, 0, 8, 5}, {5, 5}},
    {"three-circuit with a loop", 3, {kEps, 1, kEps, kEps, kEps, 2, 3, kEps, 1}, {2, 2, 2}},
    {"slow class waiting for a fast one", 3, {1, kEps, kEps, 0, 4, kEps, kEps, 7, 2}, {1, 4, 4}},
    // Howard's bias alone fails across the classes here (100 + v1 > 4 + v2).
    {"heavy arc into a slower class", 2, {1, kEps, 100, 4}, {1, 4}},
    {"empty row and its dependants", 3, {kEps, kEps, kEps, 5, kEps, kEps, 1, 2, 3}, {kEps, kEps, 3}},
    {"fast class upstream of a slow one, large gap", 2, {9, kEps, 100, 0}, {9, 9}},
    {"no entry at all", 2, {kEps, kEps, kEps, kEps}, {kEps, kEps}},
};

TEST(SpectralEig, ExamplesGiveTheCycleTimesAndAnExactEigenvector) {
    for (const Example &x : kExamples) {
        SCOPED_TRACE(x.what);
        const Rows a = from_dense(x.n, x.dense);
        const Eig e = eig(a);
        ASSERT_EQ(e.code, MP_SPECTRAL_OK);
        // Compared without tolerance: the circuit means are exact in doubles, such as (1 + 2 + 3)
        // / 3 = 2 for the three-circuit, and two epsilons compare equal.
        EXPECT_EQ(e.lambda, x.lambda);
        for (int i = 0; i < x.n; ++i) EXPECT_EQ(e.v[i] == kEps, e.lambda[i] == kEps) << i;
        // Mp_Check_Eig refuses a vector with no finite entry, which is what the matrix without
        // entries yields, so the residual is asked for only when some event has a finite time.
        if (std::any_of(e.v.begin(), e.v.end(), [](double t) { return t != kEps; })) {
            EXPECT_LE(residual(a, e), 1e-9);
        }
    }
}

TEST(SpectralEig, RandomMatricesAgreeWithEveryCircuit) {
    std::mt19937 g(2027);
    for (int round = 0; round < 300; ++round) {
        // Sizes run from 1 to 7; the number of elementary circuits explodes with n, so the brute
        // force depends on n staying small.
        const int n = 1 + round % 7;
        const Rows a = random_rows(g, n, round % 3 == 0 ? 0.25 : 0.45, round % 5 == 4);
        SCOPED_TRACE("round " + std::to_string(round));
        const Eig e = eig(a);
        ASSERT_EQ(e.code, MP_SPECTRAL_OK);
        const auto all = circuits(a);
        const auto r = reach(a);
        // lambda_i: the greatest mean of a circuit reachable from i.
        for (int i = 0; i < n; ++i) {
            // Stays epsilon when no circuit can be reached from i. Testing c[0] alone is enough,
            // because the nodes of a circuit all reach one another.
            double best = kEps;
            for (const auto &c : all)
                if (r[i][c[0]]) best = std::max(best, mean(a, c));
            // Epsilon needs its own branch, as the difference of two epsilons is NaN and cannot be
            // held against a tolerance.
            if (best == kEps) {
                EXPECT_EQ(e.lambda[i], kEps) << "node " << i;
            } else {
                EXPECT_NEAR(e.lambda[i], best, 1e-9) << "node " << i;
            }
        }
        if (std::any_of(e.v.begin(), e.v.end(), [](double t) { return t != kEps; })) {
            EXPECT_LE(residual(a, e), 1e-7);
        }

        // The critical graph: exactly the arcs of the circuits of the
        // greatest mean; the reported circuits have that mean.
        const Mp_Rows m = a.view();
        // One circuit is reported per component and components share no node, so n slots hold all
        // the circuits and n + 1 offsets delimit them.
        std::vector<int> comp(static_cast<size_t>(n)), nodes(static_cast<size_t>(n)),
            starts(static_cast<size_t>(n) + 1);
        // Runs parallel to a.val: one flag for each stored entry, not for each cell of the dense
        // table.
        std::vector<unsigned char> entry(a.val.size());
        int ncomp = -1;
        long long cyc = 0;
        ASSERT_EQ(Mp_Critical(&m, e.lambda.data(), e.v.data(), comp.data(), entry.data(), nodes.data(),
                              starts.data(), &ncomp, &cyc),
                  MP_SPECTRAL_OK);
        // Epsilon when the matrix has no circuit; `all` is then empty too, and no arc is expected
        // to be critical.
        const double top = *std::max_element(e.lambda.begin(), e.lambda.end());
        std::set<std::pair<int, int>> want, got;
        for (const auto &c : all) {
            EXPECT_LE(mean(a, c), top + 1e-9);
            // The tolerance absorbs rounding in the fractional rounds. It cannot merge different
            // means of integer matrices: with lengths up to 7 these differ by at least 1/42. The
            // modulo adds the closing arc, so a loop {i} gives (i, i).
            if (std::fabs(mean(a, c) - top) < 1e-9)
                for (size_t k = 0; k < c.size(); ++k) want.insert({c[k], c[(k + 1) % c.size()]});
        }
        for (int i = 0; i < n; ++i)
            for (int k = a.start[i]; k < a.start[i + 1]; ++k)
                if (entry[k]) got.insert({i, a.col[k]});
        EXPECT_EQ(got, want);
        // Circuit q occupies nodes[starts[q]] up to, but not including, nodes[starts[q + 1]].
        for (int q = 0; q < ncomp; ++q) {
            const std::vector<int> c(nodes.begin() + starts[q], nodes.begin() + starts[q + 1]);
            ASSERT_FALSE(c.empty());
            for (size_t k = 0; k < c.size(); ++k) {
                // Component numbers in comp count from 1, while q counts from 0.
                EXPECT_EQ(comp[c[k]], q + 1);
                EXPECT_TRUE(got.count({c[k], c[(k + 1) % c.size()]}));
            }
        }
        EXPECT_GE(cyc, 1);
    }
}

// The cyclicity is the gcd of the circuit lengths within a component, then the lcm over the
// components. With no critical circuit the count is 0 and the cyclicity is still 1.
TEST(SpectralEig, CyclicityOfKnownCriticalGraphs) {
    struct Case {
        const char *what;
        int n;
        std::vector<double> dense;
        long long cyclicity;
        int ncomp;
    };
    const Case cases[] = {
        {"a loop", 1, {2}, 1, 1},
        {"a 3-circuit", 3, {kEps, 0, kEps, kEps, kEps, 0, 0, kEps, kEps}, 3, 1},
        // circuits of lengths 2 and 4 through one node: gcd 2
        {"lengths 2 and 4", 4, {kEps, 0, kEps, kEps, 0, kEps, 0, kEps, kEps, kEps, kEps, 0, 0, kEps, kEps, kEps}, 2, 1},
        // two disjoint critical circuits of lengths 2 and 3: lcm 6
        {"components 2 and 3", 5, {kEps, 1, kEps, kEps, kEps, 1, kEps, kEps, kEps, kEps, kEps, kEps, kEps, 1, kEps,
                                   kEps, kEps, kEps, kEps, 1, kEps, kEps, 1, kEps, kEps}, 6, 2},
        {"no critical circuit", 1, {kEps}, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Rows a = from_dense(c.n, c.dense);
        const Eig e = eig(a);
        ASSERT_EQ(e.code, MP_SPECTRAL_OK);
        const Mp_Rows m = a.view();
        std::vector<int> comp(static_cast<size_t>(c.n)), nodes(static_cast<size_t>(c.n)),
            starts(static_cast<size_t>(c.n) + 1);
        // The extra byte keeps entry.data() pointing at real storage in the epsilon case, where
        // val is empty.
        std::vector<unsigned char> entry(a.val.size() + 1);
        int ncomp = -1;
        long long cyc = 0;
        ASSERT_EQ(Mp_Critical(&m, e.lambda.data(), e.v.data(), comp.data(), entry.data(), nodes.data(),
                              starts.data(), &ncomp, &cyc),
                  MP_SPECTRAL_OK);
        EXPECT_EQ(cyc, c.cyclicity);
        EXPECT_EQ(ncomp, c.ncomp);
    }
}

TEST(SpectralEig, MalformedMatricesAreRefused) {
    // Each array breaks one rule and is combined with valid ones below, so the returned code can
    // be traced to that rule alone.
    const int start_ok[] = {0, 1, 2}, start_down[] = {0, 2, 1}, start_off[] = {1, 1, 2};
    const int col_ok[] = {0, 1}, col_out[] = {0, 2}, col_neg[] = {-1, 0};
    const double val_ok[] = {1, 2}, val_nan[] = {1, std::nan("")}, val_top[] = {-kEps, 1};
    struct Case {
        const char *what;
        Mp_Rows m;
        int code;
    };
    const Case cases[] = {
        {"no rows", {0, 0, start_ok, col_ok, val_ok}, MP_SPECTRAL_BAD_SHAPE},
        {"not square", {2, 3, start_ok, col_ok, val_ok}, MP_SPECTRAL_BAD_SHAPE},
        {"offsets going down", {2, 2, start_down, col_ok, val_ok}, MP_SPECTRAL_BAD_INDEX},
        {"offsets not from 0", {2, 2, start_off, col_ok, val_ok}, MP_SPECTRAL_BAD_INDEX},
        {"column past the end", {2, 2, start_ok, col_out, val_ok}, MP_SPECTRAL_BAD_INDEX},
        {"negative column", {2, 2, start_ok, col_neg, val_ok}, MP_SPECTRAL_BAD_INDEX},
        {"NaN entry", {2, 2, start_ok, col_ok, val_nan}, MP_SPECTRAL_BAD_ENTRY},
        {"+Inf entry", {2, 2, start_ok, col_ok, val_top}, MP_SPECTRAL_BAD_ENTRY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The 7s show whether a refused call wrote to its outputs. They are also finite, so
        // Mp_Check_Eig has only the matrix to object to.
        double lambda[2] = {7, 7}, v[2] = {7, 7}, r = 7;
        EXPECT_EQ(Mp_Eig(&c.m, lambda, v, nullptr), c.code);
        EXPECT_EQ(lambda[0], 7); // nothing written
        EXPECT_EQ(Mp_Check_Eig(&c.m, lambda, v, &r), c.code);
        EXPECT_EQ(Mp_Eig(nullptr, lambda, v, nullptr), MP_SPECTRAL_BAD_SHAPE);
    }
}

// Entries whose circuit sums overflow: the mean of the 2-circuit below is
// 1e308, but its weight is +Inf in doubles, and Howard used to answer
// lambda = Inf with an epsilon vector and no critical arc at all.
TEST(SpectralEig, EntriesWhoseCircuitSumsOverflowAreRefused) {
    // About 1.12e307. Dividing by a power of two is exact here, so the last two cases can probe
    // both sides of the limit one double apart; the limit itself is accepted. The second case
    // shows that it applies to magnitudes, not just to large positive entries.
    const double bound = std::numeric_limits<double>::max() / 16; // n = 2
    struct Case {
        const char *what;
        std::vector<double> dense;
        int code;
    };
    const Case cases[] = {
        {"2-circuit of 1e308 each", {kEps, 1e308, 1e308, kEps}, MP_SPECTRAL_OUT_OF_RANGE},
        {"a very negative entry", {-1e308, 1, 1, 0}, MP_SPECTRAL_OUT_OF_RANGE},
        {"just past the bound", {std::nextafter(bound, std::numeric_limits<double>::infinity()), 0, 0, 0},
         MP_SPECTRAL_OUT_OF_RANGE},
        {"at the bound", {bound, 0, 0, 0}, MP_SPECTRAL_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Rows a = from_dense(2, c.dense);
        const Mp_Rows m = a.view();
        double lambda[2] = {7, 7}, v[2] = {7, 7};
        EXPECT_EQ(Mp_Eig(&m, lambda, v, nullptr), c.code);
        int comp[2], nodes[2], start[3], ncomp = 7;
        unsigned char entry[4];
        long long cyclicity = 7;
        if (c.code != MP_SPECTRAL_OK) {
            EXPECT_EQ(lambda[0], 7); // nothing written
            // Mp_Eig wrote nothing, so Mp_Critical gets finite values of its own and must find the
            // bad entry by itself.
            const double l[2] = {1, 1}, x[2] = {0, 0};
            EXPECT_EQ(Mp_Critical(&m, l, x, comp, entry, nodes, start, &ncomp, &cyclicity), c.code);
        } else {
            EXPECT_EQ(lambda[0], bound);
            EXPECT_EQ(Mp_Critical(&m, lambda, v, comp, entry, nodes, start, &ncomp, &cyclicity), c.code);
            // Only the loop on node 0 reaches the mean `bound`; the 2-circuit and the other loop
            // have mean 0.
            EXPECT_EQ(ncomp, 1);
        }
    }
}

// The residual is the largest gap between A v and lambda + v over the nodes. For v = {3, 8}, A v
// is {max(6, 8), max(11, 13)} = {8, 13}, which is 5 + v. With {3, 9} it is {9, 14} against {8,
// 14}, so node 0 alone gives 1. With {3, epsilon} node 1 has 11 against epsilon, and the residual
// is +Inf.
TEST(SpectralEig, CheckEigMeasuresTheWorstNode) {
    const Rows a = from_dense(2, {3, 0, 8, 5});
    const Mp_Rows m = a.view();
    struct Case {
        const char *what;
        std::vector<double> lambda, v;
        int code;
        double residual;
    };
    const Case cases[] = {
        {"the eigenvector", {5, 5}, {3, 8}, MP_SPECTRAL_OK, 0},
        {"shifted eigenvector", {5, 5}, {-7, -2}, MP_SPECTRAL_OK, 0},
        {"wrong value", {4, 4}, {3, 8}, MP_SPECTRAL_OK, 1},
        {"off at one node", {5, 5}, {3, 9}, MP_SPECTRAL_OK, 1},
        {"epsilon where the product is finite", {5, 5}, {3, kEps}, MP_SPECTRAL_OK, -kEps},
        {"no finite entry", {5, 5}, {kEps, kEps}, MP_SPECTRAL_BAD_ENTRY, 0},
        {"NaN in v", {5, 5}, {std::nan(""), 1}, MP_SPECTRAL_BAD_ENTRY, 0},
        {"+Inf in lambda", {-kEps, 5}, {1, 1}, MP_SPECTRAL_BAD_ENTRY, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        double r = -1;
        ASSERT_EQ(Mp_Check_Eig(&m, c.lambda.data(), c.v.data(), &r), c.code);
        // The residual column means nothing for the refused cases, so r is compared only after
        // success.
        if (c.code == MP_SPECTRAL_OK) {
            EXPECT_EQ(r, c.residual);
        }
    }
}

} // namespace
