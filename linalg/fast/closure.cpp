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
#include <cstring>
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

// The snapshots' rows lie this far apart: a line more than a column of C,
// since at a power-of-two order the steps of one packed strip (one
// snapshot row each) would all fall in a few sets of the caches.
constexpr ptrdiff_t snapshot_stride(ptrdiff_t n) { return n + kSlabUnit; }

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

// Rows (or columns) of C numbered from 0 (positions): the `size`
// indices from `start` on, but for a gap of `gap` indices at position
// `at`: the rows outside a block, or outside two neighbouring blocks.
struct Indices {
    ptrdiff_t start, size, at, gap;
};
Indices outside(ptrdiff_t n, ptrdiff_t g0, ptrdiff_t g1) { return {0, n - (g1 - g0), g0, g1 - g0}; }

// C's own indices of positions [x0, x1) of `ix`, as at most two ranges.
struct Ranges {
    ptrdiff_t lo[2], hi[2];
    int count = 0;
};
Ranges ranges_of(const Indices &ix, ptrdiff_t x0, ptrdiff_t x1) {
    Ranges r;
    const ptrdiff_t a = std::min(x1, ix.at), b = std::max(x0, ix.at);
    if (x0 < a) r.lo[r.count] = ix.start + x0, r.hi[r.count++] = ix.start + a;
    if (b < x1) r.lo[r.count] = ix.start + b + ix.gap, r.hi[r.count++] = ix.start + x1 + ix.gap;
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
    const Ranges r = ranges_of(outside(slabs.outside + q, i0, i0 + q), lo, hi);
    for (int k = 0; k < r.count; ++k) fn(r.lo[k], r.hi[k]);
}

// Entries of C at rows x cols taking a block's q pivots in order:
// C = max(C, Sc (x) Sr) by the closure's rule, Sc the saved columns
// (n x q, sc[t*ls + j]) and Sr the saved rows (q x n, sr[t*ls + k]), ls
// the snapshots' stride, run as
// the packed product with the rule's order of the maximum, in the blocks
// of `grid` (over positions), each a part for the threads.
struct Fold {
    Indices rows, cols;
    BlockGrid grid;
};
Fold make_fold(bool parallel, const Indices &rows, const Indices &cols, ptrdiff_t q) {
    return {rows, cols, block_grid(parallel ? thread_count() : 1, rows.size, cols.size, q)};
}

// Entries rows x cols (at most two ranges each) of C take the q pivots of
// the snapshots sc and sr.
void fold_ranges(const Kernels &kern, double *C, ptrdiff_t n, ptrdiff_t q, const double *sc,
                 const double *sr, const Ranges &rows, const Ranges &cols) {
    const ptrdiff_t ls = snapshot_stride(n);
    for (int u = 0; u < cols.count; ++u)
        for (int v = 0; v < rows.count; ++v)
            blocked_mmul(kern, true, Start::Load, rows.hi[v] - rows.lo[v],
                         cols.hi[u] - cols.lo[u], q, sc + rows.lo[v], 1, ls, sr + cols.lo[u], ls,
                         1, C + rows.lo[v] + cols.lo[u] * n, 1, n);
}

void fold_part(const Kernels &kern, double *C, ptrdiff_t n, ptrdiff_t q, const double *sc,
               const double *sr, const Fold &fold, ptrdiff_t index) {
    ptrdiff_t r0, r1, c0, c1;
    fold.grid.block(index, r0, r1, c0, c1);
    if (r1 > r0 && c1 > c0)
        fold_ranges(kern, C, n, q, sc, sr, ranges_of(fold.rows, r0, r1),
                    ranges_of(fold.cols, c0, c1));
}

// Folds pivots [t0, t1) of the block into C(r0..r1-1, k0..k1-1), each
// entry taking them in order, from the saved columns sc (rows r) and rows
// sr (columns k): as the packed product while the finite rule holds for
// them (no star of plus infinity, no plus infinity among the operands),
// else column by column by the exact rule.
void apply_pivots(const Kernels &kern, double *C, ptrdiff_t n, ptrdiff_t r0, ptrdiff_t r1,
                  ptrdiff_t k0, ptrdiff_t k1, ptrdiff_t t0, ptrdiff_t t1, const double *sc,
                  const double *sr, const bool *top) {
    const ptrdiff_t ls = snapshot_stride(n);
    if (r1 <= r0 || k1 <= k0 || t1 <= t0) return;
    bool finite = true;
    for (ptrdiff_t t = t0; t < t1 && finite; ++t)
        finite = !top[t] && no_plus_infinity(sc + t * ls + r0, r1 - r0) &&
                 no_plus_infinity(sr + t * ls + k0, k1 - k0);
    if (finite) {
        blocked_mmul(kern, true, Start::Load, r1 - r0, k1 - k0, t1 - t0, sc + t0 * ls + r0, 1,
                     ls, sr + t0 * ls + k0, ls, 1, C + r0 + k0 * n, 1, n);
        return;
    }
    for (ptrdiff_t k = k0; k < k1; ++k)
        for (ptrdiff_t t = t0; t < t1; ++t)
            pivot_column(kern, C + r0 + k * n, sc + t * ls + r0, r1 - r0, sr[t * ls + k], top[t]);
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
    const ptrdiff_t ls = snapshot_stride(n);
    for (ptrdiff_t g0 = 0; g0 < q; g0 += kGroup) {
        const ptrdiff_t g1 = std::min(q, g0 + kGroup);
        for (ptrdiff_t t = g0; t < g1; ++t) {
            const ptrdiff_t i = i0 + t;
            std::copy(C + r0 + i * n, C + r1 + i * n, sc + t * ls + r0);
            for (ptrdiff_t k = i0 + g0; k < i0 + g1; ++k)
                pivot_column(kern, C + r0 + k * n, C + r0 + i * n, r1 - r0, sr[t * ls + k],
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
    const ptrdiff_t ls = snapshot_stride(n);
    if (kern.block_rows && q == kBlockRows) {
        kern.block_rows(C + i0 + c0 * n, n, c1 - c0, rot, sr + c0, ls, top, 0, q);
        return;
    }
    constexpr ptrdiff_t kSideBySide = 4;
    for (ptrdiff_t k0 = c0; k0 < c1; k0 += kSideBySide) {
        const ptrdiff_t k1 = std::min(c1, k0 + kSideBySide);
        for (ptrdiff_t t = 0; t < q; ++t)
            for (ptrdiff_t k = k0; k < k1; ++k) {
                const double c = C[i0 + t + k * n] + 0.0;
                sr[t * ls + k] = c;
                pivot_column(kern, C + i0 + k * n, sc + t * ls + i0, q, c, top[t]);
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
    const ptrdiff_t ls = snapshot_stride(n);
    for (ptrdiff_t t = 0; t < kBlockRows; ++t) {
        double *col = C + i0 + (i0 + t) * n;
        kern.block_rows(col, n, 1, rot, sr + i0 + t, ls, top, 0, t);
        std::copy(col, col + kBlockRows, sc + t * ls + i0);
        for (ptrdiff_t r = 0; r < kBlockRows; ++r) rot[t * kBlockRows + rotated_row(t, r)] = col[r];
        top[t] = col[t] > 0;
    }
    for (ptrdiff_t t = 0; t < kBlockRows; ++t)
        kern.block_rows(C + i0 + (i0 + t) * n, n, 1, rot, sr + i0 + t, ls, top, t, kBlockRows);
}

// One block of pivots [i0, i0 + q) and its snapshots: the pivots'
// columns (sc) and rows (sr, + 0.0), q rows of n, snapshot_stride apart.
struct Block {
    ptrdiff_t i0, q;
    double *sc, *sr;
    bool top[kPivots];
    // Whether a star or a snapshot is plus infinity: the rest then goes by
    // the exact rule instead of the product.
    bool lifted;
    ptrdiff_t i1() const { return i0 + q; }
};

// True when a snapshot of positions [x0, x1) (rows of sc or columns of
// sr) holds plus infinity.
bool has_top(const Block &b, ptrdiff_t n, const double *x, ptrdiff_t x0, ptrdiff_t x1) {
    const ptrdiff_t ls = snapshot_stride(n);
    for (ptrdiff_t t = 0; t < b.q; ++t)
        if (!no_plus_infinity(x + t * ls + x0, x1 - x0)) return true;
    return false;
}

// The block's own q x q entries pivot by pivot, which gives each pivot's
// star and row there; sets b.lifted from them.
void sweep_own(const Kernels &kern, double *C, ptrdiff_t n, Block &b, double *rot) {
    const ptrdiff_t ls = snapshot_stride(n);
    const ptrdiff_t i0 = b.i0, i1 = b.i1(), q = b.q;
    if (kern.block_rows && q == kBlockRows)
        sweep_own_block(kern, C, n, i0, b.sc, b.sr, rot, b.top);
    else
        for (ptrdiff_t t = 0; t < q; ++t) {
            const ptrdiff_t i = i0 + t;
            b.top[t] = C[i + i * n] > 0;
            std::copy(C + i0 + i * n, C + i1 + i * n, b.sc + t * ls + i0);
            for (ptrdiff_t k = i0; k < i1; ++k) {
                b.sr[t * ls + k] = C[i + k * n] + 0.0;
                pivot_column(kern, C + i0 + k * n, C + i0 + i * n, q, b.sr[t * ls + k],
                             b.top[t]);
            }
        }
    b.lifted = has_top(b, n, b.sc, i0, i1) || has_top(b, n, b.sr, i0, i1);
    for (ptrdiff_t t = 0; t < q; ++t) b.lifted = b.lifted || b.top[t];
}

// The block's columns over the other rows (shared by rows) and its rows
// over the other columns (shared by columns), column by column through
// the q pivots, the snapshots taken on the way: both read only what the
// block's own entries left and write apart, so they share one round of
// the threads.  Each part checks the snapshots it has just written for
// plus infinity, while they are in its cache.
struct Panels {
    Slabs rows, cols;
    ptrdiff_t count() const { return rows.count + cols.count; }
};
Panels panels_of(const Block &b, double *C, ptrdiff_t n) {
    return {outside_slabs(n, b.q, C), outside_slabs(n, b.q, b.sr)};
}
// C's indices [x0, x1) but for those of block b.
Ranges off_block(ptrdiff_t x0, ptrdiff_t x1, const Block &b) {
    Ranges r;
    if (x0 < std::min(x1, b.i0)) r.lo[r.count] = x0, r.hi[r.count++] = std::min(x1, b.i0);
    if (std::max(x0, b.i1()) < x1) r.lo[r.count] = std::max(x0, b.i1()), r.hi[r.count++] = x1;
    return r;
}

// Entries [r0, r1) x [c0, c1) of C, but for those on the rows or columns of
// block b, take b's pivots as the product (its rest, where the next
// block's panels reach it).
void fold_rest(const Kernels &kern, double *C, ptrdiff_t n, const Block &b, ptrdiff_t r0,
               ptrdiff_t r1, ptrdiff_t c0, ptrdiff_t c1) {
    fold_ranges(kern, C, n, b.q, b.sc, b.sr, off_block(r0, r1, b), off_block(c0, c1, b));
}

// Part s of block b's panels; when `prev` is given, the part's entries
// first take the previous block's pivots (its rest there).
void panel_part(const Kernels &kern, double *C, ptrdiff_t n, const Block &b, const Block *prev,
                const double *rot, const Panels &p, ptrdiff_t s, std::atomic<bool> &lifted) {
    if (s < p.rows.count)
        for_slab(p.rows, s, b.i0, b.q, [&](ptrdiff_t r0, ptrdiff_t r1) {
            if (prev) fold_rest(kern, C, n, *prev, r0, r1, b.i0, b.i1());
            sweep_block_columns(kern, C, n, b.i0, b.q, r0, r1, b.sc, b.sr, b.top);
            if (has_top(b, n, b.sc, r0, r1)) lifted.store(true, std::memory_order_relaxed);
        });
    else
        for_slab(p.cols, s - p.rows.count, b.i0, b.q, [&](ptrdiff_t c0, ptrdiff_t c1) {
            if (prev) fold_rest(kern, C, n, *prev, b.i0, b.i1(), c0, c1);
            sweep_block_rows(kern, C, n, b.i0, b.q, c0, c1, b.sc, b.sr, rot, b.top);
            if (has_top(b, n, b.sr, c0, c1)) lifted.store(true, std::memory_order_relaxed);
        });
}

// The block's own entries, then its panels.
void start_block(const Kernels &kern, double *C, ptrdiff_t n, Block &b, double *rot) {
    sweep_own(kern, C, n, b, rot);
    std::atomic<bool> lifted{b.lifted};
    const Panels p = panels_of(b, C, n);
    parallel_for(p.count(),
                 [&](ptrdiff_t s) { panel_part(kern, C, n, b, nullptr, rot, p, s, lifted); });
    b.lifted = lifted.load();
}

// Every entry off the block's rows and columns through its pivots by the
// exact rule, pivot by pivot (a snapshot or star of plus infinity).
void rest_by_rule(const Kernels &kern, double *C, ptrdiff_t n, const Block &b) {
    const ptrdiff_t ls = snapshot_stride(n);
    const ptrdiff_t ranges[2][2] = {{0, b.i0}, {b.i1(), n}};
    for (ptrdiff_t t = 0; t < b.q; ++t)
        for (const auto &cols : ranges)
            for (ptrdiff_t k = cols[0]; k < cols[1]; ++k)
                for (const auto &rows : ranges)
                    pivot_column(kern, C + rows[0] + k * n, b.sc + t * ls + rows[0],
                                 rows[1] - rows[0], b.sr[t * ls + k], b.top[t]);
}

// Every entry off block b's rows and columns through its pivots.
void whole_rest(const Kernels &kern, double *C, ptrdiff_t n, const Block &b, bool parallel) {
    if (b.lifted) return rest_by_rule(kern, C, n, b);
    const Fold rest = make_fold(parallel, outside(n, b.i0, b.i1()), outside(n, b.i0, b.i1()), b.q);
    parallel_for(rest.grid.count(),
                 [&](ptrdiff_t s) { fold_part(kern, C, n, b.q, b.sc, b.sr, rest, s); });
}

// The sweep, block after block.  Each entry takes the pivots in order, and
// reads the pivot's column and row as the plain sweep does, or as the
// snapshots hold them, which differs only in ways the updates cannot see
// (the reason above).  The rest of block b (every entry off its rows and
// columns) runs as the product with the next block's start overlapped, in
// one round of the threads: the next block's own entries take b's pivots
// and then their own, b's rest away from the next block's rows and
// columns, and the next block's panels, each part giving its entries b's
// pivots first.  So no thread waits for another's chain of pivots but
// the panels for the next block's own entries, which start first.
void sweep(const Kernels &kern, double *C, ptrdiff_t n, double *scratch) {
    const ptrdiff_t q0 = std::min(kPivots, n), size = q0 * snapshot_stride(n);
    double *rot = scratch + 4 * size;
    Block blocks[2];
    blocks[0] = Block{0, q0, scratch, scratch + size, {}, false};
    blocks[1] = Block{0, 0, scratch + 2 * size, scratch + 3 * size, {}, false};
    const bool parallel = n >= kParallelOrder;
    if (tavolib_stop_requested()) return;
    start_block(kern, C, n, blocks[0], rot);
    // A raised stop flag ends the sweep early; the caller discards C.
    for (int cur = 0; !tavolib_stop_requested(); cur ^= 1) {
        Block &b = blocks[cur], &next = blocks[cur ^ 1];
        const ptrdiff_t i0 = b.i0, i1 = b.i1(), i2 = std::min(n, i1 + kPivots);
        if (i1 == n) return whole_rest(kern, C, n, b, parallel);
        next.i0 = i1;
        next.q = i2 - i1;
        if (b.lifted) {
            whole_rest(kern, C, n, b, parallel);
            start_block(kern, C, n, next, rot);
            continue;
        }
        // First the next block's own entries take b's pivots, then their
        // own.  Then b's rest; then the next block's panels, which wait for
        // that first piece (claimed first, so it is running or done).
        // Small pieces last: they even out the threads' ends of the round.
        std::atomic<bool> own_done{false}, lifted{false};
        const Panels p = panels_of(next, C, n);
        const Fold rest = make_fold(parallel, outside(n, i0, i2), outside(n, i0, i2), b.q);
        const ptrdiff_t rest_parts = rest.grid.count();
        parallel_for(1 + rest_parts + p.count(), [&](ptrdiff_t s) {
            if (s == 0) {
                fold_rest(kern, C, n, b, i1, i2, i1, i2);
                sweep_own(kern, C, n, next, rot);
                return own_done.store(true, std::memory_order_release);
            }
            if (s <= rest_parts) return fold_part(kern, C, n, b.q, b.sc, b.sr, rest, s - 1);
            wait_for_part(own_done);
            panel_part(kern, C, n, next, &b, rot, p, s - 1 - rest_parts, lifted);
        });
        next.lifted = next.lifted || lifted.load();
    }
}

// Copies a into c (unless they are one array) and tells whether a holds a
// NaN, in slabs on the threads from kParallelOrder on: both a pass over
// memory that one core alone cannot drive at the memory's speed.
bool copy_finding_nan(const double *a, double *c, ptrdiff_t n) {
    const ptrdiff_t count = n * n;
    if (a != c && overlap(extent(a, n, n, 1, n), extent(c, n, n, 1, n))) {
        std::memmove(c, a, std::size_t(count) * sizeof(double));
        a = c;
    }
    constexpr ptrdiff_t kSlab = 1 << 15;
    const ptrdiff_t slabs = n >= kParallelOrder ? (count + kSlab - 1) / kSlab : 1;
    std::atomic<bool> nan{false};
    parallel_for(slabs, [&](ptrdiff_t s) {
        const ptrdiff_t e0 = s * count / slabs, e1 = (s + 1) * count / slabs;
        if (a != c) std::copy(a + e0, a + e1, c + e0);
        for (ptrdiff_t e = e0; e < e1; ++e)
            if (std::isnan(c[e])) return nan.store(true, std::memory_order_relaxed);
    });
    return nan.load();
}

} // namespace
} // namespace tavo::fast

extern "C" int tavo_fast_plus_closure_of(const double *A, double *C, ptrdiff_t n) {
    using namespace tavo::fast;
    if (n < 0 || (n > 0 && (!C || !A))) return -1;
    if (copy_finding_nan(A, C, n)) return 1;
    const Kernels &kern = kernels();
    const ptrdiff_t q = std::min(kPivots, n);
    // Through the area's one allocation path, so that its failure tests
    // reach the sweep without scratch too.  The snapshots of two blocks'
    // columns and rows, then the register kernel's copy of its own part.
    double *scratch =
        n > 0 ? tavolib::linalg::alloc_doubles(
                    std::size_t(4 * q * snapshot_stride(n) + kBlockRows * kBlockRows))
              : nullptr;
    if (!scratch) {
        for (ptrdiff_t i = 0; i < n && !tavolib_stop_requested(); ++i) sweep_one_pivot(kern, C, n, i);
        return 0;
    }
    // Freed however the sweep ends.
    const std::unique_ptr<double, decltype(&std::free)> owned(scratch, &std::free);
    sweep(kern, C, n, scratch);
    return 0;
}

extern "C" int tavo_fast_plus_closure(double *C, ptrdiff_t n) {
    return tavo_fast_plus_closure_of(C, C, n);
}
