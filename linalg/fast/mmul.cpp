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

namespace tavo::fast {
namespace {

constexpr ptrdiff_t kKC = 256; // inner steps per block: a B panel stays in L1
constexpr ptrdiff_t kMC = 72;  // rows per packed block (a multiple of both
                               // tiles' rows): the block stays in L2

// Copies rows [0, mc) x steps [0, kc) of A into micro-panels of mr rows,
// step-major; rows past mc are padded (their results are thrown away).
void pack_a(const double *a, ptrdiff_t rsa, ptrdiff_t csa, ptrdiff_t mc, ptrdiff_t kc,
            ptrdiff_t mr, double *dst) {
    for (ptrdiff_t r0 = 0; r0 < mc; r0 += mr) {
        const ptrdiff_t rows = std::min(mr, mc - r0);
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
void run_tile(const Kernels &kern, Start start, ptrdiff_t kc, const double *pa,
              const double *pb, double *c, ptrdiff_t rsc, ptrdiff_t csc, ptrdiff_t rows,
              ptrdiff_t cols) {
    const ptrdiff_t mr = kern.mr;
    if (rows == mr && cols == kern.nr && rsc == 1) {
        kern.mmul(start, kc, pa, pb, c, csc);
        return;
    }
    alignas(64) double tile[kMaxTile] = {};
    if (start == Start::Load)
        for (ptrdiff_t q = 0; q < cols; ++q)
            for (ptrdiff_t r = 0; r < rows; ++r) tile[r + q * mr] = c[r * rsc + q * csc];
    kern.mmul(start, kc, pa, pb, tile, mr);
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

void portable_mmul(Start start, ptrdiff_t kc, const double *pa, const double *pb, double *c,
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
                acc[q][r] = take_if_greater(ak[r] + bk[q], acc[q][r]);
    }
    for (ptrdiff_t q = 0; q < kNR; ++q)
        for (ptrdiff_t r = 0; r < kMR; ++r) c[r + q * ldc] = acc[q][r];
}

void blocked_mmul(Start first, ptrdiff_t m, ptrdiff_t n, ptrdiff_t p, const double *a,
                  ptrdiff_t rsa, ptrdiff_t csa, const double *b, ptrdiff_t rsb, ptrdiff_t csb,
                  double *c, ptrdiff_t rsc, ptrdiff_t csc) {
    const Kernels &kern = kernels();
    const ptrdiff_t mr = kern.mr, nr = kern.nr;
    alignas(64) double packed_a[kMC * kKC];
    alignas(64) double packed_b[kKC * kNR512];
    for (ptrdiff_t pc = 0; pc < p; pc += kKC) {
        const ptrdiff_t kc = std::min(kKC, p - pc);
        const Start start = pc == 0 ? first : Start::Load;
        for (ptrdiff_t ic = 0; ic < m; ic += kMC) {
            const ptrdiff_t mc = std::min(kMC, m - ic);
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
                    run_tile(kern, start, kc, packed_a + ir * kc, packed_b,
                             c + (ic + ir) * rsc + jr * csc, rsc, csc, std::min(mr, mc - ir),
                             cols);
                }
            }
        }
    }
}

// Products of fewer terms than this run on one thread: waking the workers
// costs more than they would save.
constexpr double kParallelTerms = 8.0 * 1024 * 1024;

void parallel_mmul(Start first, ptrdiff_t m, ptrdiff_t n, ptrdiff_t p, const double *a,
                   ptrdiff_t rsa, ptrdiff_t csa, const double *b, ptrdiff_t rsb, ptrdiff_t csb,
                   double *c, ptrdiff_t rsc, ptrdiff_t csc) {
    const int threads = thread_count();
    if (threads < 2 || double(m) * double(n) * double(p) < kParallelTerms) {
        blocked_mmul(first, m, n, p, a, rsa, csa, b, rsb, csb, c, rsc, csc);
        return;
    }
    // Slabs of whole tiles across the longer side of C, twice as many as
    // threads so that a thread slowed down by the machine holds up less.
    // Each entry is still computed by one thread, in the same order.
    const bool by_columns = n >= m;
    const ptrdiff_t side = by_columns ? n : m;
    const ptrdiff_t unit = by_columns ? kernels().nr : kMC;
    const ptrdiff_t units = (side + unit - 1) / unit;
    const ptrdiff_t parts = std::min<ptrdiff_t>(units, 2 * ptrdiff_t(threads));
    parallel_for(parts, [&](ptrdiff_t part) {
        const ptrdiff_t lo = std::min(side, units * part / parts * unit);
        const ptrdiff_t hi = std::min(side, units * (part + 1) / parts * unit);
        if (hi <= lo) return;
        if (by_columns)
            blocked_mmul(first, m, hi - lo, p, a, rsa, csa, b + lo * csb, rsb, csb, c + lo * csc,
                         rsc, csc);
        else
            blocked_mmul(first, hi - lo, n, p, a + lo * rsa, rsa, csa, b, rsb, csb, c + lo * rsc,
                         rsc, csc);
    });
}

} // namespace tavo::fast
