// Host numeric routines the max-plus gateways lean on: index lists, the
// uniform generator, sort, test matrices, the matrix exponential and the
// complex elementary functions.  Each is checked by a certificate (magic
// sums, exp(A) exp(-A) = I, a permutation that reproduces the input).
#include "mpmore_harness.h"

#include "host/vembra_numerics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <numeric>

namespace {

using namespace mpt;

// Runs indxg_ (or indxgc_) on an index variable laid on a fresh arena.
struct Listed {
    // Holds what one call reported, copied off the arena so that it outlives the call. The count
    // keeps its sign, because a negative one carries meaning in mode 11.
    int error = 0;
    std::vector<int> list;
    int count = 0, largest = 0;
};

// Plays the part of a gateway: it opens a call, pushes the index, hands the routine the variable's
// address and the free space behind it, then collects the results before closing the call. The
// mode reaches only indxg_.
Listed list_of(const Value &index, int size, bool complement = false, int mode = 1) {
    vembra::detail::begin_call("mpmore");
    int k = vembra::push_value(index);
    int il = iadr(variable_start(k));
    // The list may be written from the start of variable k + 1 on, the first place behind the
    // pushed index. The routine stores the list's own position in ilr.
    int lw = variable_start(k + 1), ilr = 0;
    Listed out;
    if (complement)
        indxgc_(&il, &size, &ilr, &out.count, &out.largest, &lw);
    else
        indxg_(&il, &size, &ilr, &out.count, &out.largest, &lw, &mode);
    out.error = com_.call_failed ? com_.error_number : 0;
    // The list is read through istk while the call is still open, and only on success, since ilr
    // and the count mean nothing after an error. The absolute value handles the negative count of
    // a whole range.
    if (out.error == 0)
        for (int e = 0; e < std::abs(out.count); ++e)
            out.list.push_back(istk(ilr + e));
    vembra::detail::end_call();
    return out;
}

// The list keeps the order and the duplicates of the index, whereas the complement is ascending
// and names each position once. Size limits the complement but not the plain list.
TEST(IndexLists, TableOfIndexForms) {
    const Value mask = booleans(1, 4, {0, 1, 1, 0});
    struct Case {
        const char *what;
        Value index;
        int size;
        bool complement;
        int error;
        std::vector<int> list;
        int largest;
    };
    // The mask {0, 1, 1, 0} lists positions 2 and 3. The complement of [1 1] within size 2 is {2}:
    // the repeated 1 is removed once. Index 7 passes for size 5, because the caller decides
    // whether to grow or refuse, but 6 in a complement of size 5 is error 21.
    const std::vector<Case> cases = {
        {"numbers", row({3, 1, 3}, 1), 5, false, 0, {3, 1, 3}, 3},
        {"max-plus numbers", row({2}), 5, false, 0, {2}, 2},
        {"beyond the size is listed", row({7}, 1), 5, false, 0, {7}, 7},
        {"whole range", colon(), 3, false, 0, {1, 2, 3}, 3},
        {"booleans", mask, 4, false, 0, {2, 3}, 3},
        {"empty", empty(1), 4, false, 0, {}, 0},
        {"zero", row({0}, 1), 4, false, 21, {}, 0},
        {"fraction", row({1.5}, 1), 4, false, 21, {}, 0},
        {"NaN", row({std::nan("")}, 1), 4, false, 21, {}, 0},
        {"complex", cmat(1, 1, {1}, {1}, 1), 4, false, 21, {}, 0},
        {"a string", text("a"), 4, false, 21, {}, 0},
        {"complement", row({2, 4}, 1), 5, true, 0, {1, 3, 5}, 5},
        {"complement of everything", colon(), 3, true, 0, {}, 0},
        {"complement with duplicates", row({1, 1}, 1), 2, true, 0, {2}, 2},
        {"complement beyond the size", row({6}, 1), 5, true, 21, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Listed got = list_of(c.index, c.size, c.complement);
        EXPECT_EQ(got.error, c.error);
        // A refused index must also leave a positive error word; there is no list to compare in
        // that case.
        if (c.error != 0) {
            EXPECT_GT(iop_.error_word, 0);
            continue;
        }
        EXPECT_EQ(got.list, c.list);
        EXPECT_EQ(got.largest, c.largest);
    }
    // Mode 11 marks the whole range by a negative count.
    Listed whole = list_of(colon(), 3, false, 11);
    // The sign changes but the list is still written out in full, so callers have to take the
    // absolute value before using the count as a length.
    EXPECT_EQ(whole.count, -3);
    EXPECT_EQ(whole.list, (std::vector<int>{1, 2, 3}));
}

// Two separate seed variables advance in turn. Equal values at each step show that the generator's
// state lives in the seed argument and not in something the two streams share.
TEST(Uniform, ReproducibleAndInRange) {
    // The starts include both ends of the legal range, 1 and m - 1 for m = 2147483647, and values
    // outside it: 0, a negative number and m itself.
    for (int start : {0, -5, 1, 2147483646, 2147483647}) {
        int s1 = start, s2 = start;
        for (int k = 0; k < 1000; ++k) {
            double a = urand_(&s1), b = urand_(&s2);
            ASSERT_EQ(a, b);
            ASSERT_GE(a, 0.0);
            ASSERT_LT(a, 1.0);
        }
    }
    // Roughly uniform: mean near 1/2.
    int seed = 12345;
    double sum = 0;
    for (int k = 0; k < 100000; ++k)
        sum += urand_(&seed);
    // The mean of 100000 uniform draws has a standard deviation near 0.0009, so 0.01 leaves a
    // margin of about ten deviations; the fixed seed makes the outcome repeatable anyway.
    EXPECT_NEAR(sum / 100000, 0.5, 0.01);
}

TEST(Uniform, SeedsReduceIntoTheSequence) {
    // The minimal standard's own check: seed 1 is 1043618065 after 10000
    // steps.
    int seed = 1;
    for (int k = 0; k < 10000; ++k) urand_(&seed);
    EXPECT_EQ(1043618065, seed);
    // Seeds outside 1 .. m - 1 act as their residue modulo m, 0 as 1.
    struct Case {
        int seed, same_as;
    };
    // With m = 2147483647, -5 has residue m - 5 = 2147483642. INT_MIN is -m - 1, whose residue is
    // m - 1 = 2147483646. m itself reduces to 0 and so acts as 1.
    for (Case c : {Case{0, 1}, Case{2147483647, 1}, Case{-5, 2147483642},
                   Case{INT_MIN, 2147483646}}) {
        int s1 = c.seed, s2 = c.same_as;
        double x1 = urand_(&s1), x2 = urand_(&s2);
        EXPECT_EQ(x2, x1) << "seed " << c.seed;
        // The updated seeds must agree too, otherwise the sequences would part after the first
        // draw.
        EXPECT_EQ(s2, s1) << "seed " << c.seed;
    }
}

// For finite bounds the count is the number of whole steps that fit, plus one for the start. A
// zero step, a NaN or a step walking away from the end gives 0.
TEST(RangeCount, OneRuleForEveryRange) {
    const double inf = INFINITY;
    // In 0:0.1:0.3 the quotient 0.3 / 0.1 rounds to just below 3, so plain truncation would count
    // 3 values; the tolerance gives 4. In 0:1:2.5 two steps fit, hence 3. A step of 1e-300 would
    // need more values than a long long holds, so the count saturates at LLONG_MAX, the same
    // answer as for a range without an end.
    struct {
        double start, step, end;
        long long count;
    } cases[] = {
        {1, 1, 3, 3}, {1, 1, 1, 1}, {3, 1, 1, 0}, {1, 0, 5, 0}, {3, -1, 1, 3}, {1, -1, 3, 0},
        {0, 0.1, 0.3, 4}, {0, 1, 2.5, 3},
        // the end missed by the rounding of large bounds still counts
        {100000, 0.01, 100000.03, 4}, {-100000.03, 0.01, -100000, 4},
        // but an end short by more than rounding does not
        {0, 1, 2.99999999995, 3},
        // an infinite step: the start alone, when it walks towards the end
        {1, inf, 3, 1}, {3, -inf, 1, 1}, {1, -inf, 3, 0}, {1, inf, inf, 1},
        // an infinite bound with a finite step has no end
        {1, 1, inf, LLONG_MAX}, {-inf, 1, 2, LLONG_MAX}, {1, -1, -inf, LLONG_MAX},
        {0, 1e-300, 1, LLONG_MAX},
        {inf, 1, inf, 1}, {inf, 1, 2, 0},
        {NAN, 1, 2, 0}, {1, NAN, 2, 0}, {1, 1, NAN, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(c.count, vembra_range_count(c.start, c.step, c.end))
            << c.start << ":" << c.step << ":" << c.end;
}

// Order alone would not prove that the values survived, so each sorted value is traced back
// through its index.
TEST(Sort, PermutationReproducesTheInput) {
    std::vector<double> x = {3, kEps, 2, 3, kTop, -1, 2};
    // dsort_ sorts in place, so the input has to be kept for the check.
    const std::vector<double> original = x;
    std::vector<int> index(x.size());
    int n = int(x.size());
    dsort_(x.data(), &n, index.data());
    EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
    for (size_t k = 0; k < x.size(); ++k)
        EXPECT_EQ(x[k], original[size_t(index[k] - 1)]);
    // Ties keep their order.
    EXPECT_EQ(std::vector<int>(index.begin() + 2, index.begin() + 6),
              (std::vector<int>{3, 7, 1, 4}));
}

TEST(TestMatrices, MagicSquaresOfEveryKind) {
    // The sizes cover odd orders, multiples of 4 and even orders that are not multiples of 4,
    // which are classically built in different ways. Order 2 is left out because no such square
    // exists.
    for (int n : {1, 3, 4, 5, 6, 7, 8, 10, 12, 14}) {
        SCOPED_TRACE(n);
        std::vector<double> a(size_t(n) * n, 0.0);
        magic_(a.data(), &n, &n);
        // The numbers 1 to n^2 sum to n^2 (n^2 + 1) / 2, shared by n rows: for n = 4 that is 4 *
        // 17 / 2 = 34. These are small integers, so the sums are exact and compared with
        // EXPECT_EQ.
        const double target = n * (double(n) * n + 1) / 2;
        std::vector<double> sorted = a;
        std::sort(sorted.begin(), sorted.end());
        for (int k = 0; k < n * n; ++k)
            ASSERT_EQ(sorted[size_t(k)], k + 1.0) << "not a permutation of 1..n^2";
        double d1 = 0, d2 = 0;
        for (int i = 0; i < n; ++i) {
            double r = 0, c = 0;
            for (int j = 0; j < n; ++j) {
                r += a[size_t(i + j * n)];
                c += a[size_t(j + i * n)];
            }
            EXPECT_EQ(r, target);
            EXPECT_EQ(c, target);
            d1 += a[size_t(i + i * n)];
            d2 += a[size_t(i + (n - 1 - i) * n)];
        }
        EXPECT_EQ(d1, target);
        EXPECT_EQ(d2, target);
    }
}

TEST(TestMatrices, FrankAndHilbert) {
    int n = 3;
    std::vector<double> f(9), h(9);
    franck_(f.data(), &n, &n);
    // Read by columns, the list stands for the rows [3 2 1], [2 2 1] and [0 1 1].
    EXPECT_EQ(f, (std::vector<double>{3, 2, 0, 2, 2, 1, 1, 1, 1}));
    hilber_(h.data(), &n, &n);
    EXPECT_DOUBLE_EQ(h[0], 1.0);
    // Entry (i, j) of a Hilbert matrix is 1 / (i + j - 1), so the last one for n = 3 is 1 / 5.
    // Entries 1 and 3 mirror each other across the diagonal.
    EXPECT_DOUBLE_EQ(h[8], 1.0 / 5);
    EXPECT_DOUBLE_EQ(h[3], h[1]);
}

TEST(MatrixExponential, TimesItsInverseIsTheIdentity) {
    // ierr starts at -1 so that a routine which leaves it untouched does not pass for a success.
    int n = 3, ierr = -1;
    std::vector<double> a = {0.5, -1.2, 3.0, 2.0, 0.1, -0.7, -4.0, 1.5, 0.3}, minus(9);
    for (int k = 0; k < 9; ++k)
        minus[size_t(k)] = -a[size_t(k)];
    std::vector<double> e(9), f(9), work(5 * 9);
    std::vector<int> iwork(3);
    dexpm1_(&n, a.data(), &n, e.data(), &n, work.data(), iwork.data(), &ierr);
    ASSERT_EQ(ierr, 0);
    dexpm1_(&n, minus.data(), &n, f.data(), &n, work.data(), iwork.data(), &ierr);
    ASSERT_EQ(ierr, 0);
    // Plain matrix product of the two exponentials, column by column in storage; rounding in both
    // factors calls for a tolerance.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += e[size_t(i + k * 3)] * f[size_t(k + j * 3)];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-11);
        }
    // Non-finite entries are refused.
    a[4] = kEps;
    dexpm1_(&n, a.data(), &n, e.data(), &n, work.data(), iwork.data(), &ierr);
    EXPECT_EQ(ierr, 1);
}

// The matrix is diag(1, 3.1i), so its exponential is known in closed form: e in the first place
// and cos 3.1 + i sin 3.1 in the last, with zeros off the diagonal.
TEST(MatrixExponential, ComplexDiagonal) {
    int n = 2, ierr = -1;
    std::vector<double> ar = {1, 0, 0, 0}, ai = {0, 0, 0, 3.1}, er(4), ei(4), work(10 * 4);
    std::vector<int> iwork(2);
    wexpm1_(&n, ar.data(), ai.data(), &n, er.data(), ei.data(), &n, work.data(), iwork.data(),
            &ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_NEAR(er[0], std::exp(1.0), 1e-13);
    EXPECT_NEAR(er[3], std::cos(3.1), 1e-13);
    EXPECT_NEAR(ei[3], std::sin(3.1), 1e-13);
    EXPECT_NEAR(er[1], 0.0, 1e-15);
}

TEST(ComplexFunctions, AgreeWithTheirInverses) {
    // -4 lies on the branch cut of the square root and the logarithm, and 0.5i is on the imaginary
    // axis below the pole of the arctangent at i.
    const std::vector<std::complex<double>> zs = {{4, 0}, {-4, 0}, {1, 2}, {-3, -0.5}, {0, 0.5}};
    for (auto z : zs) {
        double x = z.real(), y = z.imag(), r, s;
        wsqrt_(&x, &y, &r, &s);
        std::complex<double> w(r, s);
        EXPECT_NEAR(std::abs(w * w - z), 0.0, 1e-13);
        // Both w and -w square to z; the sign of the real part pins down the principal root.
        EXPECT_GE(r, 0.0);
        wlog_(&x, &y, &r, &s);
        EXPECT_NEAR(std::abs(std::exp(std::complex<double>(r, s)) - z), 0.0, 1e-13);
        watan_(&x, &y, &r, &s);
        EXPECT_NEAR(std::abs(std::tan(std::complex<double>(r, s)) - z), 0.0, 1e-12);
    }
    // The squares, 9e400 and 1.6e401, exceed the double range, so the length has to be computed
    // with scaling. The 3-4-5 triangle gives 5e200.
    double a = 3e200, b = 4e200;
    EXPECT_DOUBLE_EQ(pythag_(&a, &b), 5e200);
    // Halves round away from zero, 2.5 to 3 and -2.5 to -3, while d_int cuts towards zero, so -2.5
    // gives -2 where a floor would give -3.
    double h = 2.5, m = -2.5;
    EXPECT_EQ(round_(&h), 3.0);
    EXPECT_EQ(round_(&m), -3.0);
    EXPECT_EQ(d_int(&m), -2.0);
}

} // namespace
