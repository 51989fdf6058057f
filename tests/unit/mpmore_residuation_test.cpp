// Residuations A / B and A \ B of the operator gateway: the table of
// small cases, and the defining property on random matrices: X = A / B
// satisfies X (x) B <= A, and raising any finite entry of X breaks it.
#include "mpmore_harness.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace mpt;

// Reference max-plus product of column-major matrices.
std::vector<double> mp_product(const Value &a, const Value &b) {
    // Epsilon is the neutral element of max, so an entry with no finite contribution, or with an
    // empty inner dimension, stays epsilon.
    std::vector<double> c(size_t(a.rows) * b.cols, kEps);
    for (int j = 0; j < b.cols; ++j)
        for (int i = 0; i < a.rows; ++i)
            for (int k = 0; k < a.cols; ++k) {
                double x = a.re[i + size_t(k) * a.rows], y = b.re[k + size_t(j) * b.rows];
                // Epsilon absorbs whatever it is added to. Without the skip, epsilon plus a +inf
                // entry of a quotient would be NaN instead of epsilon.
                if (x == kEps || y == kEps)
                    continue;
                c[i + size_t(j) * a.rows] = std::max(c[i + size_t(j) * a.rows], x + y);
            }
    return c;
}

// Entry-wise x <= bound; the bound must have at least as many entries as x. One larger entry is
// enough to refuse.
template <class X, class B> bool below(const X &x, const B &bound) {
    for (size_t k = 0; k < x.size(); ++k)
        if (x[k] > bound[k])
            return false;
    return true;
}

Value random_matrix(std::mt19937 &gen, int m, int n) {
    std::uniform_int_distribution<int> d(-9, 9);
    std::vector<double> v(size_t(m) * n);
    for (double &x : v) {
        int r = d(gen);
        // One draw in 19 becomes epsilon, which lets quotients contain infinite entries too.
        x = r == -9 ? kEps : double(r); // a few epsilons
    }
    return mat(m, n, v);
}

// The expected value is looked at only when error is 0, so failing cases pass an empty Value.
struct DivisionCase {
    const char *what;
    int code;
    Value a, b;
    int error;
    Value expected;
};

TEST(Residuation, TableOfCases) {
    // Each quotient entry is a minimum of differences: [5 7] / [2 3] is min(5 - 2, 7 - 3) = 3. An
    // epsilon divisor sets no limit, which gives the top element, and so does a minimum over an
    // empty inner dimension. In the case with epsilon in A, x1 = min(2 - 1, 3 - 0) = 1, while x2
    // is bounded by the second row alone and is 3.
    const std::vector<DivisionCase> cases = {
        {"[5 7] / [2 3]", 9, row({5, 7}), row({2, 3}), 0, scalar(3)},
        {"by an epsilon scalar", 9, row({1, kEps}), scalar(kEps), 0, row({kTop, kTop})},
        {"by a scalar", 27, col({4, 9}), scalar(2), 0, col({2, 7})},
        {"columns disagree", 9, row({1, 2}), row({3, 4, 5}), 11, Value()},
        {"[1; 2] \\ [4; 9]", 10, col({1, 2}), col({4, 9}), 0, scalar(3)},
        {"epsilon in A", 10, mat(2, 2, {1, 0, kEps, 0}), col({2, 3}), 0, col({1, 3})},
        {"scalar \\ B", 29, scalar(1), row({3, kEps}), 0, row({2, kEps})},
        {"rows disagree", 10, col({1, 2}), col({1, 2, 3}), 12, Value()},
        {"empty inner dimension", 9, mat(2, 0, {}), mat(3, 0, {}), 0,
         mat(2, 3, {kTop, kTop, kTop, kTop, kTop, kTop})},
        {"plain operands", 30, col({1, 2}, 1), col({4, 9}, 1), 0, scalar(3)},
    };
    for (const DivisionCase &c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = matop(c.code, {c.a, c.b});
        EXPECT_EQ(r.error, c.error);
        if (c.error == 0) {
            ASSERT_EQ(r.results.size(), 1u);
            EXPECT_TRUE(same_value(r.value(), c.expected)) << show(r.value());
        }
    }
}

TEST(Residuation, RightDivisionIsTheGreatestSubsolution) {
    std::mt19937 gen(7);
    for (int trial = 0; trial < 40; ++trial) {
        // A is m x k and B is n x k, so X is m x n. With k at least 2 neither operand is 1 x 1,
        // which would be taken as division by a scalar.
        const int m = 1 + trial % 4, n = 1 + (trial / 4) % 3, k = 2 + trial % 3;
        Value a = random_matrix(gen, m, k), b = random_matrix(gen, n, k);
        Outcome r = matop(9, {a, b});
        ASSERT_EQ(r.error, 0);
        Value x = r.value();
        ASSERT_EQ(x.rows, m);
        ASSERT_EQ(x.cols, n);
        // X (x) B <= A.  (+inf entries only occur where B's column is
        // all epsilon; the reference product treats +inf + eps as eps.)
        EXPECT_TRUE(below(mp_product(x, b), a.re));
        // Greatest: no finite entry can grow.
        for (size_t e = 0; e < x.re.size(); ++e) {
            // Adding 0.5 to an infinite entry leaves it as it was, so such entries cannot show
            // that X is greatest.
            if (!std::isfinite(x.re[e]))
                continue;
            Value y = x;
            // A finite entry equals one of the differences that bound it, so any rise breaks that
            // bound. For [5 7] / [2 3], 3.5 gives [5.5 6.5], and 5.5 exceeds 5.
            y.re[e] += 0.5;
            EXPECT_FALSE(below(mp_product(y, b), a.re)) << "entry " << e << " of trial " << trial;
        }
    }
}

// The mirror image of right division: A is m x n and B is m x p, so X is n x p and stands on the
// right of the product. Here the shared row count m is kept at 2 or more.
TEST(Residuation, LeftDivisionIsTheGreatestSubsolution) {
    std::mt19937 gen(11);
    for (int trial = 0; trial < 40; ++trial) {
        const int m = 2 + trial % 3, n = 1 + trial % 4, p = 1 + (trial / 3) % 3;
        Value a = random_matrix(gen, m, n), b = random_matrix(gen, m, p);
        Outcome r = matop(10, {a, b});
        ASSERT_EQ(r.error, 0);
        Value x = r.value();
        ASSERT_EQ(x.rows, n);
        ASSERT_EQ(x.cols, p);
        EXPECT_TRUE(below(mp_product(a, x), b.re));
        for (size_t e = 0; e < x.re.size(); ++e) {
            if (!std::isfinite(x.re[e]))
                continue;
            Value y = x;
            y.re[e] += 0.5;
            EXPECT_FALSE(below(mp_product(a, y), b.re)) << "entry " << e << " of trial " << trial;
        }
    }
}

TEST(Residuation, ComplexPartsAreResiduatedSeparately) {
    // Each part of X / B is the residuation of the matching parts.
    Value a = cmat(1, 2, {5, 7}, {4, 6});
    Value b = cmat(1, 2, {2, 3}, {1, 5});
    Outcome r = matop(9, {a, b});
    ASSERT_EQ(r.error, 0);
    EXPECT_TRUE(same_value(r.value(), cmat(1, 1, {3}, {1}))) << show(r.value());
}

// The constants in mpconst_ are shared state. A division leaves zero and top exchanged on return,
// and the next call to the gateway, here a transposition, puts the zero back to epsilon. Code that
// reads them between calls has to expect either setting.
TEST(Residuation, LeavesTheDualConstantsUntilTheNextEntry) {
    matop(9, {row({5, 7}), row({2, 3})});
    EXPECT_EQ(mpconst_.pczero, kTop);
    EXPECT_EQ(mpconst_.pctop, kEps);
    matop(17, {row({1, 2})});
    EXPECT_EQ(mpconst_.pczero, kEps);
}

} // namespace
