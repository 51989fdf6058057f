// Entry points of the fast product: argument checks, and the preconditions
// under which the shared product kernel gives mpddot_'s dot-product rule.
#include "linalg/fast/dense_kernels.h"
#include "linalg/fast/fast_internal.h"
#include "linalg/fast/threads.h"

#include <algorithm>
#include <atomic>
#include <cmath>

using tavo::fast::ptrdiff_t;

namespace {

// mpddot_ takes a term with a plus-infinity factor as plus infinity even
// when the other factor is NaN, where the sum gives NaN and the fold skips
// it.  Every other term agrees, so the kernel needs only that no operand
// pair can meet like that.
// Whether some entry of the rows x cols matrix x satisfies `is`: a large
// one in slabs of columns on the threads (on 15 threads the two reads of
// an order-2048 pair of operands took a fifth of the product's time on
// the calling thread alone).
template <class Is>
bool any_entry(const double *x, ptrdiff_t rows, ptrdiff_t cols, ptrdiff_t ld, Is is) {
    const auto slab = [&](ptrdiff_t j0, ptrdiff_t j1, const std::atomic<bool> *found) {
        for (ptrdiff_t j = j0; j < j1 && !(found && found->load(std::memory_order_relaxed)); ++j) {
            bool hit = false; // a loop without exits vectorises
            for (ptrdiff_t i = 0; i < rows; ++i) hit |= is(x[i + j * ld]);
            if (hit) return true;
        }
        return false;
    };
    constexpr double kParallelEntries = 1 << 20;
    if (double(rows) * double(cols) < kParallelEntries || tavo::fast::thread_count() < 2)
        return slab(0, cols, nullptr);
    const ptrdiff_t parts = std::min<ptrdiff_t>(cols, 4 * tavo::fast::thread_count());
    std::atomic<bool> found{false};
    tavo::fast::parallel_for(parts, [&](ptrdiff_t s) {
        if (slab(cols * s / parts, cols * (s + 1) / parts, &found))
            found.store(true, std::memory_order_relaxed);
    });
    return found.load();
}

bool has_nan(const double *x, ptrdiff_t rows, ptrdiff_t cols, ptrdiff_t ld) {
    return any_entry(x, rows, cols, ld, [](double v) { return v != v; });
}

bool has_top(const double *x, ptrdiff_t rows, ptrdiff_t cols, ptrdiff_t ld) {
    return any_entry(x, rows, cols, ld, [](double v) { return v == INFINITY; });
}

// Register tiles padded out to full size, for C computed as it is (rows in
// vectors) or as its transpose.
ptrdiff_t padded(ptrdiff_t x, ptrdiff_t to) { return (x + to - 1) / to * to; }
double waste(ptrdiff_t rows, ptrdiff_t cols) {
    return double(padded(rows, tavo::fast::kMR)) * double(padded(cols, tavo::fast::kNR)) /
           (double(rows) * double(cols));
}

// Below this many terms, or with tiles more than this much padding, the
// plain loop is as fast (measured: products of 3 x 3, 1 x 1000 by
// 1000 x 1000, matrix-vector products).
constexpr double kSmallestProduct = 4096;
constexpr double kMostWaste = 2.5;

} // namespace

extern "C" int tavo_fast_maxplus_mmul(int mode, ptrdiff_t m, ptrdiff_t n, ptrdiff_t p,
                                      const double *a, ptrdiff_t rsa, ptrdiff_t csa,
                                      const double *b, ptrdiff_t rsb, ptrdiff_t csb,
                                      double *c, ptrdiff_t ldc) {
    using tavo::fast::Start;
    const bool always = (mode & TAVO_FOLD_ALWAYS) != 0;
    mode &= ~TAVO_FOLD_ALWAYS;
    if (mode != TAVO_FOLD_FIRST_TERM && mode != TAVO_FOLD_FROM_EPSILON) return -1;
    if (m < 0 || n < 0 || p < 0 || ldc < m) return -1;
    if (m == 0 || n == 0) return 0;
    if (!c) return -1;
    if (p == 0) {
        if (mode == TAVO_FOLD_FIRST_TERM) return -1;
        for (ptrdiff_t j = 0; j < n; ++j)
            for (ptrdiff_t i = 0; i < m; ++i) c[i + j * ldc] = -INFINITY;
        return 0;
    }
    if (!a || !b || rsa < 0 || csa < 0 || rsb < 0 || csb < 0) return -1;
    // The plain loops write C while they read: an overlapping C is theirs.
    using tavo::fast::extent;
    using tavo::fast::overlap;
    const tavo::fast::Extent ce = extent(c, m, n, 1, ldc);
    if (overlap(ce, extent(a, m, p, rsa, csa)) || overlap(ce, extent(b, p, n, rsb, csb)))
        return -1;
    const double as_is = waste(m, n), transposed = waste(n, m);
    if (!always && (double(m) * double(n) * double(p) < kSmallestProduct ||
                    std::min(as_is, transposed) > kMostWaste))
        return 1;
    const Start start = mode == TAVO_FOLD_FIRST_TERM ? Start::FirstTerm : Start::Epsilon;
    // C' = B' (x) A' holds the same sums (addition commutes, NaN included).
    if (transposed < as_is)
        tavo::fast::parallel_mmul(start, n, m, p, b, csb, rsb, a, csa, rsa, c, ldc, 1);
    else
        tavo::fast::parallel_mmul(start, m, n, p, a, rsa, csa, b, rsb, csb, c, 1, ldc);
    return 0;
}

extern "C" int tavo_fast_mpdmmul(const double *a, ptrdiff_t lda, const double *b,
                                 ptrdiff_t ldb, double *c, ptrdiff_t ldc, ptrdiff_t l,
                                 ptrdiff_t m, ptrdiff_t n, double pczero, double pctop) {
    if (pczero != -INFINITY || pctop != INFINITY) return 0;
    if (l < 0 || m < 0 || n < 0 || lda < l || ldb < m || ldc < l) return 0;
    if (l > 0 && n > 0 && m > 0) {
        const bool a_nan = has_nan(a, l, m, lda), b_nan = has_nan(b, m, n, ldb);
        if ((a_nan && has_top(b, m, n, ldb)) || (b_nan && has_top(a, l, m, lda))) return 0;
    }
    return tavo_fast_maxplus_mmul(TAVO_FOLD_FROM_EPSILON, l, n, m, a, 1, lda, b, 1, ldb, c,
                                  ldc) == 0;
}
