// The packed, register-blocked max-plus product.
//
// Loop nest of the classic blocked product: inner-dimension blocks of kKC,
// row blocks of kMC packed into micro-panels of kMR rows, column strips of
// kNR packed per block, and a kMR x kNR register tile that runs kKC steps.
// Every result entry still sees its terms k = 0, 1, ..., p-1 in order, so
// the fold gives the plain loop's result bit for bit.
#include "linalg/fast/dense_kernels.h"
#include "linalg/fast/fast_internal.h"
#include "linalg/fast/threads.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavo::fast {
namespace {

constexpr ptrdiff_t kKC = 256; // inner steps per block: a B panel stays in L1
// Rows per packed block for kKC steps (a multiple of both tiles' rows): the
// block stays in L2, and each packed strip of B serves this many rows
// before the next is packed, which is what bounds the product's traffic
// from L3 and memory on every core.  Shorter inner blocks pack more rows.
constexpr ptrdiff_t kMC = 144;
constexpr ptrdiff_t kPackedA = kMC * kKC;

// Rows packed at once for kc inner steps: whole tiles of mr rows.
ptrdiff_t block_rows(ptrdiff_t kc, ptrdiff_t mr) {
    return std::max(mr, kPackedA / std::max<ptrdiff_t>(1, kc) / mr * mr);
}

// Copies `steps` runs of W doubles, `stride` apart, into dst one after
// another: a tile's worth of a unit-stride operand.  W is fixed so that
// each run is a few vector moves, not a call of memcpy (which the plain
// loops became: a tenth of a closure's time went to those calls).
template <ptrdiff_t W>
void copy_runs(const double *src, ptrdiff_t stride, ptrdiff_t steps, double *dst) {
    for (ptrdiff_t k = 0; k < steps; ++k) std::memcpy(dst + k * W, src + k * stride, sizeof(double[W]));
}

// copy_runs for the register tiles' widths; false for any other.
bool copy_tile_runs(ptrdiff_t width, const double *src, ptrdiff_t stride, ptrdiff_t steps,
                    double *dst) {
    switch (width) {
    case kMR512: return copy_runs<kMR512>(src, stride, steps, dst), true;
    case kMR: return copy_runs<kMR>(src, stride, steps, dst), true;
    case kNR512: return copy_runs<kNR512>(src, stride, steps, dst), true;
    case kNR: return copy_runs<kNR>(src, stride, steps, dst), true;
    default: return false;
    }
}

// Copies rows [0, mc) x steps [0, kc) of A into micro-panels of mr rows,
// step-major; rows past mc are padded (their results are thrown away).
void pack_a(const double *a, ptrdiff_t rsa, ptrdiff_t csa, ptrdiff_t mc, ptrdiff_t kc,
            ptrdiff_t mr, double *dst) {
    for (ptrdiff_t r0 = 0; r0 < mc; r0 += mr) {
        const ptrdiff_t rows = std::min(mr, mc - r0);
        if (rsa == 1 && rows == mr && copy_tile_runs(mr, a + r0, csa, kc, dst)) {
            dst += mr * kc;
            continue;
        }
        for (ptrdiff_t k = 0; k < kc; ++k) {
            const double *src = a + r0 * rsa + k * csa;
            ptrdiff_t r = 0;
            for (; r < rows; ++r) dst[r] = src[r * rsa];
            for (; r < mr; ++r) dst[r] = 0.0;
            dst += mr;
        }
    }
}

// Copies steps [0, kc) x columns [0, cols) of B, nr values per step.
void pack_b(const double *b, ptrdiff_t rsb, ptrdiff_t csb, ptrdiff_t cols, ptrdiff_t kc,
            ptrdiff_t nr, double *dst) {
    if (csb == 1 && cols == nr && copy_tile_runs(nr, b, rsb, kc, dst)) return;
    for (ptrdiff_t k = 0; k < kc; ++k) {
        ptrdiff_t q = 0;
        for (; q < cols; ++q) dst[q] = b[k * rsb + q * csb];
        for (; q < nr; ++q) dst[q] = 0.0;
        dst += nr;
    }
}

// Runs the micro-kernel on a tile of rows x cols <= mr x nr of C, whose
// entry (r, q) is c[r*rsc + q*csc].  Partial or transposed tiles go through
// a local copy, so nothing outside C is touched.
void run_tile(const Kernels &kern, MicroKernel kernel, Start start, ptrdiff_t kc,
              const double *pa, const double *pb, double *c, ptrdiff_t rsc, ptrdiff_t csc,
              ptrdiff_t rows, ptrdiff_t cols) {
    const ptrdiff_t mr = kern.mr;
    if (rows == mr && cols == kern.nr && rsc == 1) {
        kernel(start, kc, pa, pb, c, csc);
        return;
    }
    alignas(64) double tile[kMaxTile] = {};
    if (start == Start::Load)
        for (ptrdiff_t q = 0; q < cols; ++q)
            for (ptrdiff_t r = 0; r < rows; ++r) tile[r + q * mr] = c[r * rsc + q * csc];
    kernel(start, kc, pa, pb, tile, mr);
    for (ptrdiff_t q = 0; q < cols; ++q)
        for (ptrdiff_t r = 0; r < rows; ++r) c[r * rsc + q * csc] = tile[r + q * mr];
}

// Asks for the cache lines of a rows x cols tile of column-major C.
void prefetch_tile(const double *c, ptrdiff_t ldc, ptrdiff_t rows, ptrdiff_t cols) {
    for (ptrdiff_t q = 0; q < cols; ++q)
        for (ptrdiff_t r = 0; r < rows; r += 8) __builtin_prefetch(c + q * ldc + r, 1);
    for (ptrdiff_t q = 0; q < cols; ++q) __builtin_prefetch(c + q * ldc + rows - 1, 1);
}

} // namespace

namespace {

template <bool keep>
void portable_tile_mmul(Start start, ptrdiff_t kc, const double *pa, const double *pb, double *c,
                        ptrdiff_t ldc) {
    double acc[kNR][kMR];
    ptrdiff_t k0 = 0;
    for (ptrdiff_t q = 0; q < kNR; ++q)
        for (ptrdiff_t r = 0; r < kMR; ++r)
            acc[q][r] = start == Start::Load      ? c[r + q * ldc]
                        : start == Start::Epsilon ? -INFINITY
                                                  : pa[r] + pb[q];
    if (start == Start::FirstTerm) k0 = 1;
    for (ptrdiff_t k = k0; k < kc; ++k) {
        const double *ak = pa + k * kMR, *bk = pb + k * kNR;
        for (ptrdiff_t q = 0; q < kNR; ++q)
            for (ptrdiff_t r = 0; r < kMR; ++r)
                acc[q][r] = keep ? keep_unless_less(acc[q][r], ak[r] + bk[q])
                                 : take_if_greater(ak[r] + bk[q], acc[q][r]);
    }
    for (ptrdiff_t q = 0; q < kNR; ++q)
        for (ptrdiff_t r = 0; r < kMR; ++r) c[r + q * ldc] = acc[q][r];
}

} // namespace

void portable_mmul(Start start, ptrdiff_t kc, const double *pa, const double *pb, double *c,
                   ptrdiff_t ldc) {
    portable_tile_mmul<false>(start, kc, pa, pb, c, ldc);
}

void portable_mmul_keep(Start start, ptrdiff_t kc, const double *pa, const double *pb, double *c,
                        ptrdiff_t ldc) {
    portable_tile_mmul<true>(start, kc, pa, pb, c, ldc);
}

void blocked_mmul(const Kernels &kern, bool keep, Start first, ptrdiff_t m, ptrdiff_t n,
                  ptrdiff_t p, const double *a, ptrdiff_t rsa, ptrdiff_t csa, const double *b,
                  ptrdiff_t rsb, ptrdiff_t csb, double *c, ptrdiff_t rsc, ptrdiff_t csc) {
    const MicroKernel kernel = keep ? kern.mmul_keep : kern.mmul;
    const ptrdiff_t mr = kern.mr, nr = kern.nr;
    alignas(64) double packed_a[kPackedA];
    alignas(64) double packed_b[kKC * kNR512];
    for (ptrdiff_t pc = 0; pc < p; pc += kKC) {
        const ptrdiff_t kc = std::min(kKC, p - pc);
        const ptrdiff_t rows_per_block = block_rows(kc, mr);
        const Start start = pc == 0 ? first : Start::Load;
        for (ptrdiff_t ic = 0; ic < m; ic += rows_per_block) {
            const ptrdiff_t mc = std::min(rows_per_block, m - ic);
            pack_a(a + ic * rsa + pc * csa, rsa, csa, mc, kc, mr, packed_a);
            for (ptrdiff_t jr = 0; jr < n; jr += nr) {
                const ptrdiff_t cols = std::min(nr, n - jr);
                pack_b(b + pc * rsb + jr * csb, rsb, csb, cols, kc, nr, packed_b);
                for (ptrdiff_t ir = 0; ir < mc; ir += mr) {
                    // The next tile of C while this one runs: a tile's
                    // columns lie far apart, and no hardware prefetcher
                    // guesses the jump.
                    if (rsc == 1 && ir + mr < mc)
                        prefetch_tile(c + (ic + ir + mr) + jr * csc, csc,
                                      std::min(mr, mc - ir - mr), cols);
                    run_tile(kern, kernel, start, kc, packed_a + ir * kc, packed_b,
                             c + (ic + ir) * rsc + jr * csc, rsc, csc, std::min(mr, mc - ir),
                             cols);
                }
            }
        }
    }
}

BlockGrid block_grid(int threads, ptrdiff_t m, ptrdiff_t n, ptrdiff_t p) {
    const Kernels &kern = kernels();
    BlockGrid g{m, n, kern.mr, kern.nr, (m + kern.mr - 1) / kern.mr, (n + kern.nr - 1) / kern.nr,
                1, 1};
    if (m <= 0 || n <= 0) {
        g.row_parts = g.col_parts = 0;
        return g;
    }
    if (threads < 2) return g;
    // At least four times as many blocks as threads, so that a thread
    // slowed down by the machine holds up less (this machine's cores ran
    // the same loop at 11 to 21 G pairs/s side by side; order-2048
    // product on 15 threads 45-52 ms with twice, 42-44 ms with four
    // times): first rows of at most one packed A block, then columns,
    // then (thin results) shorter rows; and, where a few more rows or
    // columns give it, a whole number of blocks per thread, so that no
    // round of blocks leaves most threads idle.
    const ptrdiff_t tiles_per_block = block_rows(std::min(p, kKC), kern.mr) / kern.mr;
    const ptrdiff_t want = 4 * ptrdiff_t(threads);
    ptrdiff_t row_parts = (g.row_tiles + tiles_per_block - 1) / tiles_per_block;
    ptrdiff_t col_parts =
        std::min(g.col_tiles, std::max<ptrdiff_t>(1, (want + row_parts - 1) / row_parts));
    row_parts = std::min(g.row_tiles, std::max(row_parts, (want + col_parts - 1) / col_parts));
    bool whole_rounds = false;
    for (ptrdiff_t c = col_parts; c <= std::min(g.col_tiles, 2 * col_parts) && !whole_rounds; ++c)
        for (ptrdiff_t r = row_parts; r <= std::min(g.row_tiles, 2 * row_parts); ++r)
            if (r * c % threads == 0) {
                row_parts = r, col_parts = c, whole_rounds = true;
                break;
            }
    g.row_parts = row_parts;
    g.col_parts = col_parts;
    return g;
}

void BlockGrid::block(ptrdiff_t index, ptrdiff_t &r0, ptrdiff_t &r1, ptrdiff_t &c0,
                      ptrdiff_t &c1) const {
    const ptrdiff_t rp = index / col_parts, cp = index % col_parts;
    r0 = std::min(m, row_tiles * rp / row_parts * mr);
    r1 = std::min(m, row_tiles * (rp + 1) / row_parts * mr);
    c0 = std::min(n, col_tiles * cp / col_parts * nr);
    c1 = std::min(n, col_tiles * (cp + 1) / col_parts * nr);
}

void for_blocks(bool parallel, ptrdiff_t m, ptrdiff_t n, ptrdiff_t p,
                FunctionRef<void(ptrdiff_t, ptrdiff_t, ptrdiff_t, ptrdiff_t)> part) {
    const BlockGrid grid = block_grid(parallel ? thread_count() : 1, m, n, p);
    if (grid.count() == 1) {
        part(0, m, 0, n);
        return;
    }
    parallel_for(grid.count(), [&](ptrdiff_t index) {
        ptrdiff_t r0, r1, c0, c1;
        grid.block(index, r0, r1, c0, c1);
        if (r1 > r0 && c1 > c0) part(r0, r1, c0, c1);
    });
}

// Products of fewer terms than this run on one thread: waking the workers
// costs more than they would save.
constexpr double kParallelTerms = 8.0 * 1024 * 1024;

void parallel_mmul(Start first, ptrdiff_t m, ptrdiff_t n, ptrdiff_t p, const double *a,
                   ptrdiff_t rsa, ptrdiff_t csa, const double *b, ptrdiff_t rsb, ptrdiff_t csb,
                   double *c, ptrdiff_t rsc, ptrdiff_t csc) {
    // Each entry is still computed by one thread, in the same order.
    const Kernels &kern = kernels();
    for_blocks(double(m) * double(n) * double(p) >= kParallelTerms, m, n, p,
               [&](ptrdiff_t r0, ptrdiff_t r1, ptrdiff_t c0, ptrdiff_t c1) {
                   blocked_mmul(kern, false, first, r1 - r0, c1 - c0, p, a + r0 * rsa, rsa, csa,
                                b + c0 * csb, rsb, csb, c + r0 * rsc + c0 * csc, rsc, csc);
               });
}

} // namespace tavo::fast
