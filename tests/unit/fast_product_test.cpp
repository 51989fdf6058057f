// The packed product against the literal loops it replaces: every entry
// bit for bit, on both instruction sets, for sizes around the block sizes
// and for matrices full of infinities, NaN and signed zeros.
#include "fast_fixtures.h"

#include "tavolib.h"

#include <cmath>
#include <vector>

namespace {

using fastfix::EachIsa;
using fastfix::Mix;
using fastfix::random_matrix;
using Matrix = std::vector<double>;

// The literal product loop: first term k = 0, later ones when strictly
// greater; or, from_epsilon, the same fold started at minus infinity.
Matrix literal_product(const Matrix &A, long m, long p, const Matrix &B, long n,
                       bool from_epsilon) {
    Matrix C(std::size_t(m * n));
    for (long i = 0; i < m; ++i)
        for (long j = 0; j < n; ++j) {
            double best = from_epsilon ? -INFINITY : A[i] + B[j * p];
            for (long k = from_epsilon ? 0 : 1; k < p; ++k) {
                double t = A[i + k * m] + B[k + j * p];
                if (t > best) best = t;
            }
            C[i + j * m] = best;
        }
    return C;
}

struct Shape {
    long m, p, n;
};
// 12 x 4 register tiles, 72-row packed blocks, 128-step inner blocks; C
// wider than tall is computed as its transpose.
const Shape kShapes[] = {{1, 1, 1},    {1, 7, 1},    {7, 1, 7},    {7, 5, 3},   {12, 128, 4},
                         {13, 129, 5}, {33, 33, 33}, {73, 130, 9}, {2, 300, 2}, {145, 257, 31},
                         {257, 7, 33}, {24, 128, 8}, {49, 300, 17}};

struct Kind {
    const char *name;
    Mix mix;
};
const Kind kKinds[] = {
    {"finite", {}},
    {"minus infinity", {0.4, 0, 0, 0, 0}},
    {"both infinities", {0.2, 0.1, 0, 0, 0}},
    {"NaN and infinities", {0.15, 0.05, 0.05, 0, 0}},
    {"signed zeros", {0.05, 0, 0, 0.6, 0}},
    {"overflowing sums", {0.05, 0.02, 0, 0.1, 0.3}},
};

TEST(FastProduct, KernelMatchesLiteralLoopBitForBit) {
    EachIsa isas;
    unsigned seed = 1;
    for (int isa : isas.sets) {
        tavo_fast_select_isa(isa);
        for (const Kind &kind : kKinds)
            for (const Shape &s : kShapes)
                for (int mode : {TAVO_FOLD_FIRST_TERM, TAVO_FOLD_FROM_EPSILON}) {
                    SCOPED_TRACE(fastfix::isa_name(isa) + ", " + kind.name + ", " +
                                 std::to_string(s.m) + "x" + std::to_string(s.p) + "x" +
                                 std::to_string(s.n) + ", mode " + std::to_string(mode));
                    Matrix A = random_matrix(s.m * s.p, kind.mix, seed++);
                    Matrix B = random_matrix(s.p * s.n, kind.mix, seed++);
                    Matrix C(std::size_t(s.m * s.n), 12345.0);
                    ASSERT_EQ(tavo_fast_maxplus_mmul(mode | TAVO_FOLD_ALWAYS, s.m, s.n, s.p,
                                                     A.data(), 1, s.m, B.data(), 1, s.p,
                                                     C.data(), s.m),
                              0);
                    EXPECT_SAME_MATRIX(C, literal_product(A, s.m, s.p, B, s.n,
                                                          mode == TAVO_FOLD_FROM_EPSILON));
                }
    }
}

// Transposed and padded operands through the strides, and a C with a
// leading dimension larger than its rows whose padding must stay as it is.
TEST(FastProduct, StridesAndLeadingDimensions) {
    EachIsa isas;
    const long m = 29, p = 140, n = 11, ldc = m + 5;
    const Mix mix{0.1, 0.05, 0.02, 0.1, 0};
    Matrix A = random_matrix(m * p, mix, 77), B = random_matrix(p * n, mix, 78);
    Matrix At(A.size()), Bt(B.size());
    for (long i = 0; i < m; ++i)
        for (long k = 0; k < p; ++k) At[k + i * p] = A[i + k * m];
    for (long k = 0; k < p; ++k)
        for (long j = 0; j < n; ++j) Bt[j + k * n] = B[k + j * p];
    const Matrix want = literal_product(A, m, p, B, n, false);
    for (int isa : isas.sets) {
        tavo_fast_select_isa(isa);
        SCOPED_TRACE(fastfix::isa_name(isa));
        Matrix C(std::size_t(ldc * n), -7.5);
        ASSERT_EQ(tavo_fast_maxplus_mmul(TAVO_FOLD_FIRST_TERM | TAVO_FOLD_ALWAYS, m, n, p,
                                         At.data(), p, 1, Bt.data(), n, 1, C.data(), ldc),
                  0);
        Matrix packed(std::size_t(m * n));
        for (long j = 0; j < n; ++j)
            for (long i = 0; i < ldc; ++i) {
                if (i < m) packed[i + j * m] = C[i + j * ldc];
                else EXPECT_EQ(C[i + j * ldc], -7.5) << "padding row " << i << " column " << j;
            }
        EXPECT_SAME_MATRIX(packed, want);
    }
}

TEST(FastProduct, RejectsBadArgumentsWithoutWriting) {
    double a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 3, 4}, c[4] = {9, 9, 9, 9};
    struct Case {
        const char *what;
        int mode;
        long m, n, p, ldc;
        const double *a, *b;
        double *c;
    } cases[] = {
        {"unknown mode", 7, 2, 2, 2, 2, a, b, c},
        {"negative rows", TAVO_FOLD_FIRST_TERM, -1, 2, 2, 2, a, b, c},
        {"negative inner", TAVO_FOLD_FIRST_TERM, 2, 2, -1, 2, a, b, c},
        {"ldc below rows", TAVO_FOLD_FIRST_TERM, 2, 2, 2, 1, a, b, c},
        {"empty inner with first term", TAVO_FOLD_FIRST_TERM, 2, 2, 0, 2, a, b, c},
        {"null A", TAVO_FOLD_FIRST_TERM, 2, 2, 2, 2, nullptr, b, c},
        {"null C", TAVO_FOLD_FIRST_TERM, 2, 2, 2, 2, a, b, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(tavo_fast_maxplus_mmul(k.mode, k.m, k.n, k.p, k.a, 1, k.m, k.b, 1, k.p, k.c,
                                         k.ldc),
                  -1);
        for (double v : c) EXPECT_EQ(v, 9);
    }
    // C inside A: the plain loop's business.
    double shared[64] = {};
    EXPECT_EQ(tavo_fast_maxplus_mmul(TAVO_FOLD_FIRST_TERM | TAVO_FOLD_ALWAYS, 4, 4, 4, shared, 1,
                                     4, b, 0, 0, shared + 8, 4),
              -1);
    // Too small to be worth it: declined, C untouched.
    EXPECT_EQ(tavo_fast_maxplus_mmul(TAVO_FOLD_FIRST_TERM, 2, 2, 2, a, 1, 2, b, 1, 2, c, 2), 1);
    for (double v : c) EXPECT_EQ(v, 9);
    // An empty inner dimension from epsilon is the empty max-plus sum.
    EXPECT_EQ(tavo_fast_maxplus_mmul(TAVO_FOLD_FROM_EPSILON, 2, 2, 0, nullptr, 1, 2, nullptr, 1,
                                     0, c, 2),
              0);
    for (double v : c) EXPECT_EQ(v, -INFINITY);
}

// The row kernel: steps around its 4-wide transposes and 512-step
// chunks, column counts around its 4-column groups, rows read with a stride.
TEST(FastProduct, RowKernelMatchesLiteralLoop) {
    EachIsa isas;
    const long inners[] = {1, 3, 4, 5, 511, 512, 513, 1030};
    const long widths[] = {1, 3, 4, 5, 13};
    const Mix mix{0.15, 0.05, 0.05, 0.2, 0.02};
    unsigned seed = 300;
    for (int isa : isas.sets) {
        tavo_fast_select_isa(isa);
        for (long p : inners)
            for (long n : widths) {
                SCOPED_TRACE(fastfix::isa_name(isa) + " p = " + std::to_string(p) +
                             ", n = " + std::to_string(n));
                const long m = 3, r = 1; // row 1 of a 3-row A: stride 3
                Matrix A = random_matrix(m * p, mix, seed++);
                Matrix B = random_matrix(p * n, mix, seed++);
                const Matrix want = literal_product(A, m, p, B, n, false);
                Matrix out(static_cast<std::size_t>(n), 5.0), want_row(out.size());
                ASSERT_EQ(tavo_fast_product_row(A.data() + r, m, B.data(), p, p, n, out.data()), 0);
                for (long j = 0; j < n; ++j) want_row[j] = want[r + j * m];
                EXPECT_SAME_MATRIX(out, want_row);
            }
    }
    double a[4] = {1, 2, 3, 4}, out[2] = {9, 9};
    struct Bad {
        const char *what;
        const double *a;
        long inca, ldb, p, n;
        double *out;
    } bad[] = {
        {"empty inner", a, 1, 2, 0, 2, out},
        {"negative stride", a, -1, 2, 2, 2, out},
        {"ldb below inner", a, 1, 1, 2, 2, out},
        {"null out", a, 1, 2, 2, 2, nullptr},
        {"out inside B", a, 1, 2, 2, 1, a + 1},
    };
    for (const Bad &k : bad) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(tavo_fast_product_row(k.a, k.inca, a, k.ldb, k.p, k.n, k.out), -1);
        EXPECT_EQ(out[0], 9);
        EXPECT_EQ(a[1], 2);
    }
}

// Four columns run side by side: a small case where every column has its
// own answer, from its first term (columns 0, 1, 4) or from a later one.
TEST(FastProduct, RowKernelKeepsEachColumnApart) {
    EachIsa isas;
    const double E = -INFINITY;
    const Matrix a = {0, 1};
    const Matrix B = {0, E, 6, 1, 2, -1, E, 7, 3, 3}; // 2 x 5
    for (int isa : isas.sets) {
        tavo_fast_select_isa(isa);
        SCOPED_TRACE(fastfix::isa_name(isa));
        Matrix out(5, 99.0);
        ASSERT_EQ(tavo_fast_product_row(a.data(), 1, B.data(), 2, 2, 5, out.data()), 0);
        EXPECT_EQ(out, (Matrix{0, 6, 2, 8, 4}));
    }
}

// product and product_line run the fast path where it applies: they must
// still be the literal loop.
TEST(FastProduct, ProductAndProductLineAgreeWithLiteralLoop) {
    EachIsa isas;
    const Shape shapes[] = {{1, 1, 1}, {7, 33, 5}, {1, 300, 40}, {100, 257, 37}, {20, 64, 90}};
    const Mix mix{0.15, 0.05, 0.03, 0.2, 0.02};
    unsigned seed = 500;
    for (int isa : isas.sets) {
        tavo_fast_select_isa(isa);
        for (const Shape &s : shapes) {
            SCOPED_TRACE(fastfix::isa_name(isa) + " " + std::to_string(s.m) + "x" +
                         std::to_string(s.p) + "x" + std::to_string(s.n));
            Matrix A = random_matrix(s.m * s.p, mix, seed++);
            Matrix B = random_matrix(s.p * s.n, mix, seed++);
            const Matrix want = literal_product(A, s.m, s.p, B, s.n, false);
            Matrix C(std::size_t(s.m * s.n));
            product(A.data(), int(s.m), int(s.p), B.data(), int(s.n), C.data());
            EXPECT_SAME_MATRIX(C, want);
            for (long r : {0L, s.m / 2, s.m - 1}) {
                Matrix line(std::size_t(s.n)), want_line(std::size_t(s.n));
                product_line(int(r), A.data(), int(s.m), int(s.p), B.data(), int(s.n),
                             line.data());
                for (long j = 0; j < s.n; ++j) want_line[j] = want[r + j * s.m];
                EXPECT_SAME_MATRIX(line, want_line);
            }
        }
    }
}

TEST(FastProduct, IdentityKeepsTheMatrix) {
    const double A[] = {1, 2, 3, 4}; // [1, 3; 2, 4]
    const double I[] = {0, -INFINITY, -INFINITY, 0};
    double C[4];
    product(A, 2, 2, I, 2, C);
    for (int e = 0; e < 4; ++e) EXPECT_EQ(C[e], A[e]);
}

} // namespace
