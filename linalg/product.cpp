// The max-plus matrix product and one row of it, as plain loops: the fast
// versions elsewhere must give bit-identical results, so these stay the
// reference.
#include "tavolib/linalg.h"
#include "linalg/fast/dense_kernels.h"
#include "tavolib/stop.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {
using std::size_t;

// max over k of A(i, k) + B(k, j), first k = 0, later k only when strictly
// greater.  Minus infinity absorbs without a special case.
inline double row_times_column(const double *A, size_t m, size_t p, const double *B,
                               size_t i, size_t j) {
    double best = A[i] + B[j * p];
    for (size_t k = 1; k < p; ++k) {
        double t = A[i + k * m] + B[k + j * p];
        if (t > best) best = t;
    }
    return best;
}
} // namespace

extern "C" void product(const double *A, int m, int p, const double *B, int n,
                        double *C) {
    if (m <= 0 || n <= 0) return;
    // The packed kernel gives this loop's results bit for bit.  A large
    // product goes in panels of columns, between which the caller may stop
    // it (C is then incomplete and discarded).
    // Panels of 512 columns a thread: as long on many threads as on one,
    // in one round of the threads where n allows it.
    const bool large = double(m) * double(p) * double(n) > double(1 << 30);
    const int panel = large ? 512 * std::min(tavo_fast_threads(), 64) : n;
    bool declined = p <= 0;
    for (int j0 = 0; j0 < n && !declined; j0 += panel) {
        if (large && tavolib_stop_requested()) return;
        const int w = std::min(panel, n - j0);
        declined = tavo_fast_maxplus_mmul(TAVO_FOLD_FIRST_TERM, m, w, p, A, 1, m, B + size_t(j0) * size_t(p), 1,
                                          p, C + size_t(j0) * size_t(m), m) != 0;
    }
    if (!declined) return;
    const size_t rows = size_t(m), inner = p > 0 ? size_t(p) : 0, cols = size_t(n);
    for (size_t i = 0; i < rows; ++i)
        for (size_t j = 0; j < cols; ++j)
            C[i + j * rows] = inner == 0 ? -INFINITY : row_times_column(A, rows, inner, B, i, j);
}

extern "C" void product_line(int r, const double *A, int m, int p, const double *B,
                             int n, double *out) {
    if (n <= 0) return;
    // The row kernel gives this loop's results bit for bit.
    if (p > 0 && tavo_fast_product_row(A + r, m, B, p, p, n, out) == 0) return;
    const size_t inner = p > 0 ? size_t(p) : 0, cols = size_t(n);
    for (size_t j = 0; j < cols; ++j)
        out[j] = inner == 0 ? -INFINITY
                            : row_times_column(A, size_t(m), inner, B, size_t(r), j);
}
