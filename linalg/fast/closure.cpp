// The fast plus closure: the pivot sweep of matrix_plus, several pivots at
// a time over each tile.
//
// Why the reordering is exact: without NaN, one pivot's step changes its
// own row and column only in ways its other updates cannot see (a -0 that
// becomes +0, or every entry that is not minus infinity becoming plus
// infinity), so the step gives the same bits whatever order its entries
// are visited in.  Each entry off the pivot block therefore only needs,
// for each pivot of the block, the pivot's row and column as they stood at
// that pivot; those are saved while the block's own rows and columns are
// swept pivot by pivot, and then every other entry takes the block's
// pivots in order, in registers.
#include "linalg/fast/dense_kernels.h"
#include "linalg/alloc.h"
#include "linalg/fast/fast_internal.h"
#include "linalg/fast/threads.h"
#include "tavolib/stop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace tavo::fast {

void portable_column(double *col, const double *b, ptrdiff_t rows, double c, bool to_top) {
    if (to_top) {
        for (ptrdiff_t j = 0; j < rows; ++j)
            if (b[j] != -INFINITY) col[j] = INFINITY;
        return;
    }
    for (ptrdiff_t j = 0; j < rows; ++j) col[j] = keep_unless_less(col[j], b[j] + c);
}

void portable_tile(double *c, ptrdiff_t ldc, ptrdiff_t rows, ptrdiff_t cols, const double *sc,
                   const double *sr, ptrdiff_t lds, ptrdiff_t q) {
    for (ptrdiff_t k = 0; k < cols; ++k)
        for (ptrdiff_t j = 0; j < rows; ++j) {
            double x = c[j + k * ldc];
            for (ptrdiff_t t = 0; t < q; ++t) x = keep_unless_less(x, sc[t * lds + j] + sr[t * lds + k]);
            c[j + k * ldc] = x;
        }
}

namespace {

constexpr ptrdiff_t kPivots = 64; // pivots per block
// From this order on a block's entries are shared among the threads (below
// it a block is too little work to wake them); in slabs of whole tiles.
constexpr ptrdiff_t kParallelOrder = 512;
constexpr ptrdiff_t kSlabUnit = 8;

// secure_max_add(a, b, c, s) for every a = C(j, k) of one column segment,
// b = C(j, i) from `b`, c = C(i, k) and s the pivot's star (0 or +inf),
// given no NaN anywhere.  c arrives as C(i, k) + 0.0: the sum (b + c) + 0
// equals b + (c + 0) in every case, and a -0 there must count as +0.
void pivot_column(const Kernels &kern, double *col, const double *b, ptrdiff_t rows, double c,
                  bool star_is_top) {
    if (rows <= 0 || c == -INFINITY) return;
    kern.column(col, b, rows, c, star_is_top || c == INFINITY);
}

// One pivot i over the whole matrix, reading its row and column live.
void sweep_one_pivot(const Kernels &kern, double *C, ptrdiff_t n, ptrdiff_t i) {
    const bool top = C[i + i * n] > 0;
    for (ptrdiff_t k = 0; k < n; ++k)
        pivot_column(kern, C + k * n, C + i * n, n, C[i + k * n] + 0.0, top);
}

// True when no entry is plus infinity: the tile rule then holds for the block.
bool no_plus_infinity(const double *x, ptrdiff_t len) {
    for (ptrdiff_t j = 0; j < len; ++j)
        if (x[j] == INFINITY) return false;
    return true;
}

// Calls fn(x0, x1) on ranges of the rows (or columns) outside the block
// [i0, i0 + q), together covering each such row once, in slabs of whole
// tiles shared among the threads from kParallelOrder on.
template <class F>
void for_outside(ptrdiff_t n, ptrdiff_t i0, ptrdiff_t q, F &&fn) {
    const ptrdiff_t outside = n - q;
    const int threads = n >= kParallelOrder ? thread_count() : 1;
    const ptrdiff_t per_slab = 2 * threads * kSlabUnit;
    const ptrdiff_t slab = std::max(kSlabUnit, (outside + per_slab - 1) / per_slab * kSlabUnit);
    const ptrdiff_t slabs = (outside + slab - 1) / slab;
    parallel_for(slabs, [&](ptrdiff_t s) {
        // Positions [lo, hi) among the rows outside, which number the rows
        // before the block from 0 and those after it from i0.
        const ptrdiff_t lo = s * slab, hi = std::min(outside, lo + slab);
        if (lo < i0) fn(lo, std::min(hi, i0));
        if (hi > i0) fn(std::max(lo, i0) + q, hi + q);
    });
}

// Pivots [i0, i0 + q) on rows [r0, r1) of the block's own columns, pivot
// by pivot, each pivot's column snapshot taken into sc; the pivots' rows
// (+ 0.0) are read from sr, which the block's own rows have filled.
void sweep_block_columns(const Kernels &kern, double *C, ptrdiff_t n, ptrdiff_t i0, ptrdiff_t q,
                         ptrdiff_t r0, ptrdiff_t r1, double *sc, const double *sr,
                         const bool *top) {
    for (ptrdiff_t t = 0; t < q; ++t) {
        const ptrdiff_t i = i0 + t;
        std::copy(C + r0 + i * n, C + r1 + i * n, sc + t * n + r0);
        for (ptrdiff_t k = i0; k < i0 + q; ++k)
            pivot_column(kern, C + r0 + k * n, C + r0 + i * n, r1 - r0, sr[t * n + k], top[t]);
    }
}

// Pivots [i0, i0 + q): the block's own q x q entries pivot by pivot, which
// gives each pivot's star and row there; then, sharing the rows among the
// threads, the block's columns over the other rows; then, sharing the
// columns, the block's rows over the other columns, column by column
// through the q pivots; the snapshots sc (columns) and sr (rows, + 0.0)
// are taken on the way.  Then the rest.  Each entry still takes the
// pivots in order, and reads the pivot's column and row as the plain sweep
// does, or (in the block's rows) as the snapshot holds them, which differs
// only in ways the updates cannot see (the reason above).
void sweep_block(const Kernels &kern, double *C, ptrdiff_t n, ptrdiff_t i0, ptrdiff_t q,
                 double *sc, double *sr) {
    const ptrdiff_t i1 = i0 + q;
    bool top[kPivots];
    bool tops = false;
    for (ptrdiff_t t = 0; t < q; ++t) {
        const ptrdiff_t i = i0 + t;
        top[t] = C[i + i * n] > 0;
        tops = tops || top[t];
        std::copy(C + i0 + i * n, C + i1 + i * n, sc + t * n + i0);
        for (ptrdiff_t k = i0; k < i1; ++k) {
            sr[t * n + k] = C[i + k * n] + 0.0;
            pivot_column(kern, C + i0 + k * n, C + i0 + i * n, q, sr[t * n + k], top[t]);
        }
    }
    for_outside(n, i0, q, [&](ptrdiff_t r0, ptrdiff_t r1) {
        sweep_block_columns(kern, C, n, i0, q, r0, r1, sc, sr, top);
    });
    for_outside(n, i0, q, [&](ptrdiff_t c0, ptrdiff_t c1) {
        for (ptrdiff_t k = c0; k < c1; ++k)
            for (ptrdiff_t t = 0; t < q; ++t) {
                const double c = C[i0 + t + k * n] + 0.0;
                sr[t * n + k] = c;
                pivot_column(kern, C + i0 + k * n, sc + t * n + i0, q, c, top[t]);
            }
    });
    const ptrdiff_t ranges[2][2] = {{0, i0}, {i1, n}};
    if (!tops && no_plus_infinity(sc, q * n) && no_plus_infinity(sr, q * n)) {
        // Every entry off the block takes the block's pivots in order.
        for_outside(n, i0, q, [&](ptrdiff_t c0, ptrdiff_t c1) {
            for (const auto &rows : ranges)
                if (rows[1] > rows[0])
                    kern.tile(C + rows[0] + c0 * n, n, rows[1] - rows[0], c1 - c0, sc + rows[0],
                              sr + c0, n, q);
        });
        return;
    }
    for (ptrdiff_t t = 0; t < q; ++t) {
        const ptrdiff_t i = i0 + t;
        const bool top = sc[t * n + i] > 0;
        for (const auto &cols : ranges)
            for (ptrdiff_t k = cols[0]; k < cols[1]; ++k)
                for (const auto &rows : ranges)
                    pivot_column(kern, C + rows[0] + k * n, sc + t * n + rows[0],
                                 rows[1] - rows[0], sr[t * n + k], top);
    }
}

} // namespace
} // namespace tavo::fast

extern "C" int tavo_fast_plus_closure(double *C, ptrdiff_t n) {
    using namespace tavo::fast;
    if (n < 0 || (n > 0 && !C)) return -1;
    for (ptrdiff_t e = 0; e < n * n; ++e)
        if (std::isnan(C[e])) return 1;
    const Kernels &kern = kernels();
    const ptrdiff_t q = std::min(kPivots, n);
    // Through the area's one allocation path, so that its failure tests
    // reach the sweep without scratch too.
    double *scratch = n > 0 ? tavolib::linalg::alloc_doubles(std::size_t(n), std::size_t(q), 2) : nullptr;
    if (!scratch) {
        for (ptrdiff_t i = 0; i < n && !tavolib_stop_requested(); ++i) sweep_one_pivot(kern, C, n, i);
        return 0;
    }
    // Freed however the sweep ends: the kernels' threads can throw
    // std::bad_alloc through it.
    const std::unique_ptr<double, decltype(&std::free)> owned(scratch, &std::free);
    // A raised stop flag ends the sweep early; the caller discards C.
    for (ptrdiff_t i0 = 0; i0 < n && !tavolib_stop_requested(); i0 += kPivots)
        sweep_block(kern, C, n, i0, std::min(kPivots, n - i0), scratch, scratch + q * n);
    return 0;
}
