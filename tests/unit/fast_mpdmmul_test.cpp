// mpdmmul_ with its fast path must give exactly mpddot_'s entries, under
// the standard and the swapped constants, with leading dimensions larger
// than the row counts.
#include "fast_fixtures.h"

#include "tavolib.h"

#include <cmath>
#include <vector>

namespace {

using fastfix::EachIsa;
using fastfix::Mix;
using fastfix::random_matrix;
using Matrix = std::vector<double>;

// The definition: c(i, j) = mpddot_(row i of a, column j of b).
Matrix by_dot_products(Matrix &a, int lda, Matrix &b, int ldb, int l, int m, int n, int ldc) {
    Matrix c(std::size_t(ldc) * std::size_t(n), 31.0);
    int one = 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < l; ++i)
            c[i + std::size_t(j) * ldc] = mpddot_(&m, &a[i], &lda, &b[std::size_t(j) * ldb], &one);
    return c;
}

struct ConstantsGuard {
    tavolib_mpconst saved = mpconst_;
    ~ConstantsGuard() { mpconst_ = saved; }
};

struct Case {
    const char *what;
    int l, m, n, pad_a, pad_b, pad_c;
    Mix mix_a, mix_b;
    bool swapped;
};
const Case kCases[] = {
    {"finite, tight", 33, 7, 257, 0, 0, 0, {}, {}, false},
    {"padded leading dimensions", 29, 140, 13, 3, 5, 2, {0.1, 0.05, 0, 0.2, 0}, {0.1, 0.05, 0, 0.2, 0}, false},
    {"one by one", 1, 1, 1, 4, 1, 2, {}, {}, false},
    {"NaN beside minus infinity only", 20, 50, 9, 1, 0, 1, {0.2, 0, 0.1, 0, 0}, {0.3, 0, 0.1, 0.1, 0}, false},
    {"NaN in A, +inf only in A", 17, 33, 8, 2, 2, 0, {0.1, 0.1, 0.1, 0, 0}, {0.2, 0, 0, 0.1, 0}, false},
    {"plus infinity meets NaN", 12, 30, 7, 1, 1, 1, {0.1, 0.1, 0.1, 0, 0}, {0.1, 0.1, 0.1, 0, 0}, false},
    {"swapped constants", 15, 21, 6, 2, 0, 3, {0.2, 0.2, 0, 0.1, 0}, {0.2, 0.2, 0, 0.1, 0}, true},
    {"overflowing sums", 13, 129, 5, 0, 1, 0, {0.05, 0, 0, 0, 0.4}, {0.05, 0, 0, 0, 0.4}, false},
    {"empty inner dimension", 4, 0, 3, 1, 1, 1, {}, {}, false},
};

TEST(FastMpdmmul, EqualsDotProductsEntryByEntry) {
    EachIsa isas;
    ConstantsGuard guard;
    unsigned seed = 7000;
    for (const Case &k : kCases) {
        const int lda = k.l + k.pad_a, ldb = k.m + k.pad_b, ldc = k.l + k.pad_c;
        // At least one entry each, so that an empty inner dimension still
        // passes valid addresses.
        Matrix a = random_matrix(std::max<std::size_t>(std::size_t(lda) * k.m, k.l), k.mix_a, seed++);
        Matrix b = random_matrix(std::size_t(std::max(ldb, 1)) * std::size_t(k.n), k.mix_b, seed++);
        mpconst_.pczero = k.swapped ? INFINITY : -INFINITY;
        mpconst_.pctop = k.swapped ? -INFINITY : INFINITY;
        int ldb_arg = std::max(ldb, 1);
        const Matrix want = by_dot_products(a, lda, b, ldb_arg, k.l, k.m, k.n, ldc);
        for (int isa : isas.sets) {
            tavo_fast_select_isa(isa);
            SCOPED_TRACE(fastfix::isa_name(isa) + ", " + k.what);
            Matrix c(want.size(), 31.0);
            int l = k.l, m = k.m, n = k.n, la = lda, lc = ldc;
            mpdmmul_(a.data(), &la, b.data(), &ldb_arg, c.data(), &lc, &l, &m, &n);
            EXPECT_SAME_MATRIX(c, want); // padding rows of c included: untouched
        }
    }
}

// Where the shared kernel would differ from mpddot_, the fast path must
// decline and leave C alone; where it runs, it must be the definition.
TEST(FastMpdmmul, FastPathDeclinesExactlyWhereItWouldDiffer) {
    ConstantsGuard guard;
    const double top = INFINITY, nan = NAN;
    struct Decline {
        const char *what;
        double a0, b0, zero, topc;
        int want;
    } cases[] = {
        {"plus infinity with NaN", top, nan, -INFINITY, INFINITY, 0},
        {"NaN with plus infinity", nan, top, -INFINITY, INFINITY, 0},
        {"swapped constants", 1, 2, INFINITY, -INFINITY, 0},
        {"NaN with a finite", nan, 2, -INFINITY, INFINITY, 1},
        {"plus infinity with a finite", top, 2, -INFINITY, INFINITY, 1},
    };
    const int d = 16; // large enough for the kernel to be worth running
    for (const Decline &k : cases) {
        SCOPED_TRACE(k.what);
        Matrix a(d * d, 1.0), b(d * d, 2.0);
        a[0] = k.a0;
        b[0] = k.b0;
        Matrix c(d * d, 42.0);
        EXPECT_EQ(tavo_fast_mpdmmul(a.data(), d, b.data(), d, c.data(), d, d, d, d, k.zero, k.topc),
                  k.want);
        if (k.want == 0) {
            EXPECT_SAME_MATRIX(c, Matrix(d * d, 42.0));
        } else {
            mpconst_.pczero = k.zero;
            mpconst_.pctop = k.topc;
            EXPECT_SAME_MATRIX(c, by_dot_products(a, d, b, d, d, d, d, d));
        }
    }
    // The pair the kernel would get wrong, through mpdmmul_ itself: the
    // dot product is +inf (the +inf term wins), the kernel's fold 3.
    mpconst_.pczero = -INFINITY;
    mpconst_.pctop = INFINITY;
    Matrix a(d * d, 1.0), b(d * d, 2.0), c(d * d, 0.0);
    a[0] = INFINITY;
    b[0] = NAN;
    int n = d;
    mpdmmul_(a.data(), &n, b.data(), &n, c.data(), &n, &n, &n, &n);
    EXPECT_EQ(c[0], INFINITY);
    EXPECT_SAME_MATRIX(c, by_dot_products(a, d, b, d, d, d, d, d));
}

} // namespace
