// Products, closures and the greatest entry of dense max-plus matrices.
#include "tavolib/linalg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

const double NEG = -INFINITY;
const double POS = INFINITY;
using Matrix = std::vector<double>; // column-major

// Entries equal, infinities and all (EXPECT_EQ on doubles treats -inf == -inf).
void expect_matrix(const Matrix &want, const Matrix &got, double tol = 0) {
    ASSERT_EQ(want.size(), got.size());
    for (size_t e = 0; e < want.size(); ++e) {
        if (std::isinf(want[e]) || tol == 0)
            EXPECT_EQ(want[e], got[e]) << "entry " << e;
        else
            EXPECT_NEAR(want[e], got[e], tol) << "entry " << e;
    }
}

Matrix identity(int n) {
    Matrix I(size_t(n) * n, NEG);
    for (int i = 0; i < n; ++i) I[i + i * n] = 0;
    return I;
}

Matrix mp_product(const Matrix &A, int m, int p, const Matrix &B, int n) {
    Matrix C(size_t(m) * n);
    product(A.data(), m, p, B.data(), n, C.data());
    return C;
}

TEST(LinalgProduct, KnownProducts) {
    struct Case {
        const char *what;
        Matrix A;
        int m, p;
        Matrix B;
        int n;
        Matrix want;
    };
    const Case cases[] = {
        // [1 3; 2 4] times the identity is itself.
        {"identity", {1, 2, 3, 4}, 2, 2, {0, NEG, NEG, 0}, 2, {1, 2, 3, 4}},
        // (1 x 2) times (2 x 1): max(1 + 5, 3 + 2).
        {"row by column", {1, 3}, 1, 2, {5, 2}, 1, {6}},
        // The zero absorbs: a row of minus infinity gives minus infinity.
        {"zero row", {NEG, 0, NEG, 1}, 2, 2, {2, 3, 4, 5}, 2, {NEG, 4, NEG, 6}},
        // Column by row: an outer sum.
        {"outer", {1, 2}, 2, 1, {10, 20}, 2, {11, 12, 21, 22}},
        // No inner terms: the empty max-plus sum.
        {"empty inner", {}, 2, 0, {}, 3, {NEG, NEG, NEG, NEG, NEG, NEG}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expect_matrix(c.want, mp_product(c.A, c.m, c.p, c.B, c.n));
    }
}

TEST(LinalgProduct, LineIsTheRowOfTheProduct) {
    std::mt19937 gen(7);
    std::uniform_int_distribution<int> value(-9, 9), hole(0, 4);
    const int m = 4, p = 3, n = 5;
    Matrix A(m * p), B(p * n);
    for (double &x : A) x = hole(gen) ? value(gen) : NEG;
    for (double &x : B) x = hole(gen) ? value(gen) : NEG;
    Matrix C = mp_product(A, m, p, B, n);
    for (int r = 0; r < m; ++r) {
        Matrix line(n);
        product_line(r, A.data(), m, p, B.data(), n, line.data());
        for (int j = 0; j < n; ++j) EXPECT_EQ(C[r + j * m], line[j]) << r << "," << j;
    }
    Matrix empty_line(2, 0.0);
    product_line(0, A.data(), m, 0, B.data(), 2, empty_line.data());
    EXPECT_EQ(NEG, empty_line[0]);
    EXPECT_EQ(NEG, empty_line[1]);
}

TEST(LinalgScalars, StarAndSecureAdd) {
    EXPECT_EQ(POS, scalar_star(1e-300));
    EXPECT_EQ(0.0, scalar_star(0.0));
    EXPECT_EQ(0.0, scalar_star(-3));
    EXPECT_EQ(0.0, scalar_star(NEG));
    EXPECT_EQ(POS, scalar_star(POS));

    struct Case {
        double a, b, c, d, want;
    };
    const Case cases[] = {
        {1, 2, 3, 4, 9},         // the sum wins
        {10, 2, 3, 4, 10},       // a wins
        {5, NEG, POS, 0, 5},     // minus infinity before plus infinity: no NaN
        {5, 1, POS, 0, POS},     // plus infinity dominates
        {NEG, 0, 0, POS, POS},   //
        {NEG, 1, 1, 1, 3},       // from the zero
        {POS, 1, 1, 1, POS},     // a already at the top
        {2, 1, 0.5, 0.5, 2},     // ties keep the value
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.want, secure_max_add(c.a, c.b, c.c, c.d))
            << c.a << " " << c.b << " " << c.c << " " << c.d;
}

TEST(LinalgClosure, KnownClosures) {
    struct Case {
        const char *what;
        Matrix A;
        int n;
        Matrix star, plus;
    };
    const Case cases[] = {
        {"negative loop", {-1}, 1, {0}, {-1}},
        {"positive loop", {1}, 1, {POS}, {POS}},
        {"zero loop", {0}, 1, {0}, {0}},
        {"no arc", {NEG}, 1, {0}, {NEG}},
        // rows [-inf, -1] and [-2, -inf], column-major.
        {"negative circuit", {NEG, -2, -1, NEG}, 2, {0, -2, -1, 0}, {-3, -2, -1, -3}},
        // rows [-inf, 1] and [2, -inf]: a circuit of weight 3.
        {"positive circuit", {NEG, 2, 1, NEG}, 2, {POS, POS, POS, POS}, {POS, POS, POS, POS}},
        // A path 0 -> 1 -> 2 without circuits.
        {"path", {NEG, NEG, NEG, 2, NEG, NEG, NEG, 3, NEG}, 3,
         {0, NEG, NEG, 2, 0, NEG, 5, 3, 0},
         {NEG, NEG, NEG, 2, NEG, NEG, 5, 3, NEG}},
        // A positive loop at node 1 reached from 0 and reaching 2; node 2
        // reaches nothing, so its row stays finite.
        {"positive loop in the middle", {NEG, NEG, NEG, 1, 1, NEG, NEG, 1, NEG}, 3,
         {0, NEG, NEG, POS, POS, NEG, POS, POS, 0},
         {NEG, NEG, NEG, POS, POS, NEG, POS, POS, NEG}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Matrix S(c.A.size()), P(c.A.size());
        matrix_star(c.A.data(), c.n, S.data());
        matrix_plus(c.A.data(), c.n, P.data());
        expect_matrix(c.star, S);
        expect_matrix(c.plus, P);
        // In place gives the same.
        Matrix inplace = c.A;
        matrix_star(inplace.data(), c.n, inplace.data());
        expect_matrix(c.star, inplace);
    }
    // NaN input takes the plain sweep: the star's diagonal is 0 wherever
    // the plus closure's is not positive, NaN included.
    const Matrix with_nan = {NAN, -2, -1, -3};
    Matrix S(4);
    matrix_star(with_nan.data(), 2, S.data());
    expect_matrix({0, -2, -1, 0}, S);
}

// A random n x n matrix without positive circuits: w(i, j) <= 0 shifted by
// potentials, A(i, j) = w(i, j) + p_i - p_j, so that every circuit weighs
// the sum of its w.  Some entries are minus infinity.
Matrix no_positive_circuit(std::mt19937 &gen, int n) {
    std::uniform_real_distribution<double> weight(-6, 0), potential(-5, 5);
    std::uniform_int_distribution<int> hole(0, 3);
    std::vector<double> pot(n);
    for (double &x : pot) x = potential(gen);
    Matrix A(size_t(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            A[i + j * n] = hole(gen) ? weight(gen) + pot[i] - pot[j] : NEG;
    return A;
}

TEST(LinalgClosure, StarIsTheSumOfPowersAndPlusIsAStar) {
    std::mt19937 gen(2026);
    for (int trial = 0; trial < 40; ++trial) {
        const int n = 1 + trial % 7;
        SCOPED_TRACE("trial " + std::to_string(trial));
        Matrix A = no_positive_circuit(gen, n);

        // I (+) A (+) ... (+) A^(n-1): longer paths repeat a circuit that
        // cannot add weight.
        Matrix sum = identity(n), power = identity(n);
        for (int t = 1; t < n + 2; ++t) {
            power = mp_product(power, n, n, A, n);
            for (size_t e = 0; e < sum.size(); ++e) sum[e] = std::max(sum[e], power[e]);
        }
        Matrix S(A.size()), P(A.size());
        matrix_star(A.data(), n, S.data());
        matrix_plus(A.data(), n, P.data());
        expect_matrix(sum, S, 1e-9);
        expect_matrix(mp_product(A, n, n, S, n), P, 1e-9);
        for (double x : S) EXPECT_LT(x, POS);
    }
}

TEST(LinalgClosure, PositiveCircuitMakesReachableEntriesInfinite) {
    // 0 -> 1 -> 0 weighs 1; node 2 is reached from 1 only, node 3 is alone.
    Matrix A = {NEG, 0, NEG, NEG,  1, NEG, NEG, NEG,  NEG, 4, NEG, NEG,  NEG, NEG, NEG, -1};
    Matrix S(A.size());
    matrix_star(A.data(), 4, S.data());
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(POS, S[i + j * 4]) << i << "," << j;
    EXPECT_EQ(0, S[2 + 2 * 4]);
    EXPECT_EQ(NEG, S[2 + 0 * 4]);
    EXPECT_EQ(0, S[3 + 3 * 4]);
    EXPECT_EQ(NEG, S[3 + 0 * 4]);
}

TEST(LinalgNorm, GreatestEntry) {
    Matrix A = {1, NEG, 7.5, -2, 3, 7};
    EXPECT_EQ(7.5, norm(A.data(), 2, 3));
    EXPECT_EQ(7.5, norm(A.data(), 3, 2));
    EXPECT_EQ(1, norm(A.data(), 1, 1));
    EXPECT_EQ(NEG, norm(A.data(), 0, 3));
    Matrix zeros = {NEG, NEG};
    EXPECT_EQ(NEG, norm(zeros.data(), 2, 1));
    Matrix top = {NEG, POS};
    EXPECT_EQ(POS, norm(top.data(), 1, 2));
}

} // namespace
