// The packed, register-blocked max-plus product.
//
// Loop nest of the classic blocked product: inner-dimension blocks of kKC,
// row blocks of kMC packed into micro-panels of kMR rows, column strips of
// kNR packed per block, and a kMR x kNR register tile that runs kKC steps.
// Every result entry still sees its terms k = 0, 1, ..., p-1 in order, so
// the fold gives the plain loop's result bit for bit.
#include "linalg/fast/dense_kernels.h"
#include "linalg/fast/fast_internal.h"

#include <algorithm>
#include <cmath>

namespace tavo::fast {
namespace {

constexpr ptrdiff_t kKC = 128;     // inner steps per block: panels stay in L1
constexpr ptrdiff_t kMC = 6 * kMR; // rows per packed block: the block stays in L2

// Copies rows [0, mc) x steps [0, kc) of A into micro-panels of kMR rows,
// step-major; rows past mc are padded (their results are thrown away).
void pack_a(const double *a, ptrdiff_t rsa, ptrdiff_t csa, ptrdiff_t mc, ptrdiff_t kc,
            double *dst) {
    for (ptrdiff_t r0 = 0; r0 < mc; r0 += kMR) {
        const ptrdiff_t rows = std::min(kMR, mc - r0);
        for (ptrdiff_t k = 0; k < kc; ++k) {
            const double *src = a + r0 * rsa + k * csa;
            ptrdiff_t r = 0;
            for (; r < rows; ++r) dst[r] = src[r * rsa];
            for (; r < kMR; ++r) dst[r] = 0.0;
            dst += kMR;
        }
    }
}

// Copies steps [0, kc) x columns [0, nr) of B, kNR values per step.
void pack_b(const double *b, ptrdiff_t rsb, ptrdiff_t csb, ptrdiff_t nr, ptrdiff_t kc,
            double *dst) {
    for (ptrdiff_t k = 0; k < kc; ++k) {
        ptrdiff_t q = 0;
        for (; q < nr; ++q) dst[q] = b[k * rsb + q * csb];
        for (; q < kNR; ++q) dst[q] = 0.0;
        dst += kNR;
    }
}

// Runs the micro-kernel on a tile of rows x cols <= kMR x kNR of C, whose
// entry (r, q) is c[r*rsc + q*csc].  Partial or transposed tiles go through
// a local copy, so nothing outside C is touched.
void run_tile(MicroKernel kernel, Start start, ptrdiff_t kc, const double *pa,
              const double *pb, double *c, ptrdiff_t rsc, ptrdiff_t csc, ptrdiff_t rows,
              ptrdiff_t cols) {
    if (rows == kMR && cols == kNR && rsc == 1) {
        kernel(start, kc, pa, pb, c, csc);
        return;
    }
    alignas(32) double tile[kMR * kNR] = {};
    if (start == Start::Load)
        for (ptrdiff_t q = 0; q < cols; ++q)
            for (ptrdiff_t r = 0; r < rows; ++r) tile[r + q * kMR] = c[r * rsc + q * csc];
    kernel(start, kc, pa, pb, tile, kMR);
    for (ptrdiff_t q = 0; q < cols; ++q)
        for (ptrdiff_t r = 0; r < rows; ++r) c[r * rsc + q * csc] = tile[r + q * kMR];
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
    const MicroKernel kernel = kernels().mmul;
    alignas(32) double packed_a[kMC * kKC];
    alignas(32) double packed_b[kKC * kNR];
    for (ptrdiff_t pc = 0; pc < p; pc += kKC) {
        const ptrdiff_t kc = std::min(kKC, p - pc);
        const Start start = pc == 0 ? first : Start::Load;
        for (ptrdiff_t ic = 0; ic < m; ic += kMC) {
            const ptrdiff_t mc = std::min(kMC, m - ic);
            pack_a(a + ic * rsa + pc * csa, rsa, csa, mc, kc, packed_a);
            for (ptrdiff_t jr = 0; jr < n; jr += kNR) {
                const ptrdiff_t nr = std::min(kNR, n - jr);
                pack_b(b + pc * rsb + jr * csb, rsb, csb, nr, kc, packed_b);
                for (ptrdiff_t ir = 0; ir < mc; ir += kMR)
                    run_tile(kernel, start, kc, packed_a + ir * kc, packed_b,
                             c + (ic + ir) * rsc + jr * csc, rsc, csc, std::min(kMR, mc - ir),
                             nr);
            }
        }
    }
}

} // namespace tavo::fast
