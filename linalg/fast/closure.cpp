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
// pivots in order: C = max(C, saved columns (x) saved rows), the packed
// product with the closure's order of the maximum.
#include "linalg/fast/dense_kernels.h"
#include "linalg/alloc.h"
#include "linalg/fast/fast_internal.h"
#include "linalg/fast/threads.h"
#include "tavolib/stop.h"

#include <algorithm>
#include <atomic>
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

namespace {

// Pivots per block: the rows the register kernel (block_rows) holds.
constexpr ptrdiff_t kPivots = kBlockRows;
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

// Slabs of the rows (or columns) outside a block of q pivots, of whole
// tiles, shared among the threads from kParallelOrder on.  They start
// where x + row starts a cache line (x the array they write, row by row),
// so that no two threads write one line: a line shared by two slabs
// would go back and forth at every pivot.
struct Slabs {
    ptrdiff_t outside, slab, count, shift;
};
Slabs outside_slabs(ptrdiff_t n, ptrdiff_t q, const double *x) {
    const ptrdiff_t outside = n - q;
    const int threads = n >= kParallelOrder ? thread_count() : 1;
    const ptrdiff_t per_slab = 2 * threads * kSlabUnit;
    const ptrdiff_t slab = std::max(kSlabUnit, (outside + per_slab - 1) / per_slab * kSlabUnit);
    return {outside, slab, (outside + slab - 1) / slab,
            ptrdiff_t(reinterpret_cast<std::uintptr_t>(x) / sizeof(double) % kSlabUnit)};
}

// The rows (or columns) [x0, x1) of those outside the block [i0, i0 + q),
// numbered as in for_slab (the rows before the block from 0, those
// after it from i0), as at most two ranges of C's own indices.
struct Ranges {
    ptrdiff_t lo[2], hi[2];
    int count = 0;
};
Ranges outside_ranges(ptrdiff_t x0, ptrdiff_t x1, ptrdiff_t i0, ptrdiff_t q) {
    Ranges r;
    if (x0 < i0) r.lo[r.count] = x0, r.hi[r.count++] = std::min(x1, i0);
    if (x1 > i0) r.lo[r.count] = std::max(x0, i0) + q, r.hi[r.count++] = x1 + q;
    return r;
}

// Calls fn(x0, x1) on the ranges of C's rows (or columns) in slab s of
// those outside the block [i0, i0 + q): the slabs together cover each
// such row once.
template <class F>
void for_slab(const Slabs &slabs, ptrdiff_t s, ptrdiff_t i0, ptrdiff_t q, F &&fn) {
    const auto start = [&](ptrdiff_t k) {
        return k == 0 ? 0 : std::min(slabs.outside, k * slabs.slab - slabs.shift);
    };
    // Positions [lo, hi) among the rows outside.
    const ptrdiff_t lo = start(s), hi = s + 1 == slabs.count ? slabs.outside : start(s + 1);
    if (hi <= lo) return;
    const Ranges r = outside_ranges(lo, hi, i0, q);
    for (int k = 0; k < r.count; ++k) fn(r.lo[k], r.hi[k]);
}

// Every entry off the block's rows and columns takes the block's q pivots
// in order: C = max(C, Sc (x) Sr) by the closure's rule, Sc the saved
// columns (n x q, sc[t*n + j]) and Sr the saved rows (q x n, sr[t*n + k]),
// run as the packed product with the rule's order of the maximum.
void update_rest(const Kernels &kern, double *C, ptrdiff_t n, ptrdiff_t i0, ptrdiff_t q,
                 const double *sc, const double *sr) {
    const ptrdiff_t outside = n - q;
    if (outside <= 0) return;
    for_blocks(n >= kParallelOrder, outside, outside, q,
               [&](ptrdiff_t r0, ptrdiff_t r1, ptrdiff_t c0, ptrdiff_t c1) {
                   const Ranges rows = outside_ranges(r0, r1, i0, q);
                   const Ranges cols = outside_ranges(c0, c1, i0, q);
                   for (int u = 0; u < cols.count; ++u)
                       for (int v = 0; v < rows.count; ++v)
                           blocked_mmul(kern.mmul_keep, Start::Load, rows.hi[v] - rows.lo[v],
                                        cols.hi[u] - cols.lo[u], q, sc + rows.lo[v], 1, n,
                                        sr + cols.lo[u], n, 1, C + rows.lo[v] + cols.lo[u] * n,
                                        1, n);
               });
}

// Folds pivots [t0, t1) of the block into C(r0..r1-1, k0..k1-1), each
// entry taking them in order, from the saved columns sc (rows r) and rows
// sr (columns k): as the packed product while the finite rule holds for
// them (no star of plus infinity, no plus infinity among the operands),
// else column by column by the exact rule.
void apply_pivots(const Kernels &kern, double *C, ptrdiff_t n, ptrdiff_t r0, ptrdiff_t r1,
                  ptrdiff_t k0, ptrdiff_t k1, ptrdiff_t t0, ptrdiff_t t1, const double *sc,
                  const double *sr, const bool *top) {
    if (r1 <= r0 || k1 <= k0 || t1 <= t0) return;
    bool finite = true;
    for (ptrdiff_t t = t0; t < t1 && finite; ++t)
        finite = !top[t] && no_plus_infinity(sc + t * n + r0, r1 - r0) &&
                 no_plus_infinity(sr + t * n + k0, k1 - k0);
    if (finite) {
        blocked_mmul(kern.mmul_keep, Start::Load, r1 - r0, k1 - k0, t1 - t0, sc + t0 * n + r0, 1,
                     n, sr + t0 * n + k0, n, 1, C + r0 + k0 * n, 1, n);
        return;
    }
    for (ptrdiff_t k = k0; k < k1; ++k)
        for (ptrdiff_t t = t0; t < t1; ++t)
            pivot_column(kern, C + r0 + k * n, sc + t * n + r0, r1 - r0, sr[t * n + k], top[t]);
}

// The block's columns go kGroup pivots at a time: the group's own columns
// pivot by pivot, then the group's pivots on the block's other columns at
// once, so most of that panel's work runs in the packed product.
constexpr ptrdiff_t kGroup = 8;

// Pivots [i0, i0 + q) on rows [r0, r1) of the block's own columns, each
// pivot's column snapshot taken into sc; the pivots' rows (+ 0.0) are read
// from sr, which the block's own rows have filled.
void sweep_block_columns(const Kernels &kern, double *C, ptrdiff_t n, ptrdiff_t i0, ptrdiff_t q,
                         ptrdiff_t r0, ptrdiff_t r1, double *sc, const double *sr,
                         const bool *top) {
    for (ptrdiff_t g0 = 0; g0 < q; g0 += kGroup) {
        const ptrdiff_t g1 = std::min(q, g0 + kGroup);
        for (ptrdiff_t t = g0; t < g1; ++t) {
            const ptrdiff_t i = i0 + t;
            std::copy(C + r0 + i * n, C + r1 + i * n, sc + t * n + r0);
            for (ptrdiff_t k = i0 + g0; k < i0 + g1; ++k)
                pivot_column(kern, C + r0 + k * n, C + r0 + i * n, r1 - r0, sr[t * n + k],
                             top[t]);
        }
        apply_pivots(kern, C, n, r0, r1, i0, i0 + g0, g0, g1, sc, sr, top);
        apply_pivots(kern, C, n, r0, r1, i0 + g1, i0 + q, g0, g1, sc, sr, top);
    }
}

// Pivots [i0, i0 + q) on the block's rows of columns [c0, c1) outside it,
// column by column through the q pivots, taking the snapshots sr (+ 0.0)
// on the way; the pivots' columns come from sc, which the block's own
// columns have filled.  Each pivot reads the entry its predecessor has
// just written; a few columns side by side give the processor
// independent work meanwhile.
void sweep_block_rows(const Kernels &kern, double *C, ptrdiff_t n, ptrdiff_t i0, ptrdiff_t q,
                      ptrdiff_t c0, ptrdiff_t c1, const double *sc, double *sr,
                      const double *rot, const bool *top) {
    if (kern.block_rows && q == kBlockRows) {
        kern.block_rows(C + i0 + c0 * n, n, c1 - c0, rot, sr + c0, n, top, 0, q);
        return;
    }
    constexpr ptrdiff_t kSideBySide = 4;
    for (ptrdiff_t k0 = c0; k0 < c1; k0 += kSideBySide) {
        const ptrdiff_t k1 = std::min(c1, k0 + kSideBySide);
        for (ptrdiff_t t = 0; t < q; ++t)
            for (ptrdiff_t k = k0; k < k1; ++k) {
                const double c = C[i0 + t + k * n] + 0.0;
                sr[t * n + k] = c;
                pivot_column(kern, C + i0 + k * n, sc + t * n + i0, q, c, top[t]);
            }
    }
}

// The block's own 64 x 64 entries through its 64 pivots with the
// register kernel, column by column: column k first through the pivots
// before k, which leaves it as pivot k finds it (its snapshot, and pivot
// k's star from its diagonal entry), then, once every snapshot is taken,
// through pivots k..63.  Each column still takes the pivots in order,
// from the snapshots, as the block's rows do.  The snapshots on the
// block's rows also go to `rot` in the register kernel's order.
void sweep_own_block(const Kernels &kern, double *C, ptrdiff_t n, ptrdiff_t i0, double *sc,
                     double *sr, double *rot, bool *top) {
    for (ptrdiff_t t = 0; t < kBlockRows; ++t) {
        double *col = C + i0 + (i0 + t) * n;
        kern.block_rows(col, n, 1, rot, sr + i0 + t, n, top, 0, t);
        std::copy(col, col + kBlockRows, sc + t * n + i0);
        for (ptrdiff_t r = 0; r < kBlockRows; ++r) rot[t * kBlockRows + rotated_row(t, r)] = col[r];
        top[t] = col[t] > 0;
    }
    for (ptrdiff_t t = 0; t < kBlockRows; ++t)
        kern.block_rows(C + i0 + (i0 + t) * n, n, 1, rot, sr + i0 + t, n, top, t, kBlockRows);
}

// Pivots [i0, i0 + q): the block's own q x q entries pivot by pivot, which
// gives each pivot's star and row there; then, in one round of the
// threads, the block's columns over the other rows (shared by rows) and
// the block's rows over the other columns (shared by columns), column by
// column through the q pivots; the snapshots sc (columns) and sr (rows,
// + 0.0) are taken on the way.  Then the rest (update_rest).  Each entry still
// takes the pivots in order, and reads the pivot's column and row as the
// plain sweep does, or as the snapshots hold them, which differs only in
// ways the updates cannot see (the reason above).
void sweep_block(const Kernels &kern, double *C, ptrdiff_t n, ptrdiff_t i0, ptrdiff_t q,
                 double *sc, double *sr, double *rot) {
    const ptrdiff_t i1 = i0 + q;
    bool top[kPivots];
    if (kern.block_rows && q == kBlockRows)
        sweep_own_block(kern, C, n, i0, sc, sr, rot, top);
    else
        for (ptrdiff_t t = 0; t < q; ++t) {
            const ptrdiff_t i = i0 + t;
            top[t] = C[i + i * n] > 0;
            std::copy(C + i0 + i * n, C + i1 + i * n, sc + t * n + i0);
            for (ptrdiff_t k = i0; k < i1; ++k) {
                sr[t * n + k] = C[i + k * n] + 0.0;
                pivot_column(kern, C + i0 + k * n, C + i0 + i * n, q, sr[t * n + k], top[t]);
            }
        }
    // Whether the rest may run as the product: no star of plus infinity,
    // no plus infinity in the snapshots.  Each part checks the snapshots
    // it has just written, while they are in its cache.
    const auto has_top = [&](const double *x, ptrdiff_t x0, ptrdiff_t x1) {
        for (ptrdiff_t t = 0; t < q; ++t)
            if (!no_plus_infinity(x + t * n + x0, x1 - x0)) return true;
        return false;
    };
    bool tops = has_top(sc, i0, i1) || has_top(sr, i0, i1);
    for (ptrdiff_t t = 0; t < q; ++t) tops = tops || top[t];
    std::atomic<bool> lifted{tops};
    // The two panels read only what the block's own entries left and write
    // apart, so they share one round of the threads.
    const Slabs rows = outside_slabs(n, q, C), cols = outside_slabs(n, q, sr);
    parallel_for(rows.count + cols.count, [&](ptrdiff_t s) {
        if (s < rows.count)
            for_slab(rows, s, i0, q, [&](ptrdiff_t r0, ptrdiff_t r1) {
                sweep_block_columns(kern, C, n, i0, q, r0, r1, sc, sr, top);
                if (has_top(sc, r0, r1)) lifted.store(true, std::memory_order_relaxed);
            });
        else
            for_slab(cols, s - rows.count, i0, q, [&](ptrdiff_t c0, ptrdiff_t c1) {
                sweep_block_rows(kern, C, n, i0, q, c0, c1, sc, sr, rot, top);
                if (has_top(sr, c0, c1)) lifted.store(true, std::memory_order_relaxed);
            });
    });
    const ptrdiff_t ranges[2][2] = {{0, i0}, {i1, n}};
    if (!lifted.load()) {
        update_rest(kern, C, n, i0, q, sc, sr);
        return;
    }
    for (ptrdiff_t t = 0; t < q; ++t) {
        for (const auto &cols : ranges)
            for (ptrdiff_t k = cols[0]; k < cols[1]; ++k)
                for (const auto &rows : ranges)
                    pivot_column(kern, C + rows[0] + k * n, sc + t * n + rows[0],
                                 rows[1] - rows[0], sr[t * n + k], top[t]);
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
    // reach the sweep without scratch too.  The snapshots of the block's
    // columns and rows, then the register kernel's copy of its own part.
    double *scratch =
        n > 0 ? tavolib::linalg::alloc_doubles(std::size_t(2 * q * n + kBlockRows * kBlockRows))
              : nullptr;
    if (!scratch) {
        for (ptrdiff_t i = 0; i < n && !tavolib_stop_requested(); ++i) sweep_one_pivot(kern, C, n, i);
        return 0;
    }
    // Freed however the sweep ends.
    const std::unique_ptr<double, decltype(&std::free)> owned(scratch, &std::free);
    // A raised stop flag ends the sweep early; the caller discards C.
    for (ptrdiff_t i0 = 0; i0 < n && !tavolib_stop_requested(); i0 += kPivots)
        sweep_block(kern, C, n, i0, std::min(kPivots, n - i0), scratch, scratch + q * n,
                    scratch + 2 * q * n);
    return 0;
}
