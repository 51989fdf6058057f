// One row of a max-plus product (product_line): row r of A against every
// column of B.  Row r is copied in chunks so that its strided entries are
// read once per chunk instead of once per column; each result entry still
// takes its terms k = 0, 1, ... in order.
#include "linalg/fast/dense_kernels.h"
#include "linalg/fast/fast_internal.h"

#include <algorithm>

namespace tavo::fast {

void portable_row(const double *a, const double *b, ptrdiff_t ldb, ptrdiff_t kc, ptrdiff_t n,
                  double *out, bool first) {
    const ptrdiff_t k0 = first ? 1 : 0;
    ptrdiff_t j = 0;
    // Four columns at once: four independent chains.
    for (; j + 4 <= n; j += 4) {
        const double *b0 = b + j * ldb, *b1 = b0 + ldb, *b2 = b1 + ldb, *b3 = b2 + ldb;
        double s0 = first ? a[0] + b0[0] : out[j], s1 = first ? a[0] + b1[0] : out[j + 1],
               s2 = first ? a[0] + b2[0] : out[j + 2], s3 = first ? a[0] + b3[0] : out[j + 3];
        for (ptrdiff_t k = k0; k < kc; ++k) {
            s0 = take_if_greater(a[k] + b0[k], s0);
            s1 = take_if_greater(a[k] + b1[k], s1);
            s2 = take_if_greater(a[k] + b2[k], s2);
            s3 = take_if_greater(a[k] + b3[k], s3);
        }
        out[j] = s0, out[j + 1] = s1, out[j + 2] = s2, out[j + 3] = s3;
    }
    for (; j < n; ++j) {
        const double *bj = b + j * ldb;
        double s = first ? a[0] + bj[0] : out[j];
        for (ptrdiff_t k = k0; k < kc; ++k) s = take_if_greater(a[k] + bj[k], s);
        out[j] = s;
    }
}

} // namespace tavo::fast

extern "C" int tavo_fast_product_row(const double *a, ptrdiff_t inca, const double *b,
                                     ptrdiff_t ldb, ptrdiff_t p, ptrdiff_t n, double *out) {
    if (p < 1 || n < 0 || inca < 0 || (n > 1 && ldb < p)) return -1;
    if (n == 0) return 0;
    if (!a || !b || !out) return -1;
    // The plain loop writes out while it reads: an overlapping out is its.
    using tavo::fast::extent;
    using tavo::fast::overlap;
    const tavo::fast::Extent oe = extent(out, n, 1, 1, 0);
    if (overlap(oe, extent(a, p, 1, inca, 0)) || overlap(oe, extent(b, p, n, 1, ldb))) return -1;
    const tavo::fast::RowKernel row = tavo::fast::kernels().row;
    constexpr ptrdiff_t kChunk = 512; // 4 KB of the row on the stack
    double chunk[kChunk];
    for (ptrdiff_t k0 = 0; k0 < p; k0 += kChunk) {
        const ptrdiff_t kc = std::min(kChunk, p - k0);
        for (ptrdiff_t k = 0; k < kc; ++k) chunk[k] = a[(k0 + k) * inca];
        row(chunk, b + k0, ldb, kc, n, out, k0 == 0);
    }
    return 0;
}
