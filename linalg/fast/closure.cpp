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

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

constexpr ptrdiff_t kPivots = 16; // pivots per block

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

// Pivots [i0, i0 + q): rows and columns of the block pivot by pivot, with
// the snapshots sc (columns) and sr (rows, + 0.0) taken; then the rest.
void sweep_block(const Kernels &kern, double *C, ptrdiff_t n, ptrdiff_t i0, ptrdiff_t q,
                 double *sc, double *sr) {
    const ptrdiff_t i1 = i0 + q;
    bool tops = false;
    for (ptrdiff_t t = 0; t < q; ++t) {
        const ptrdiff_t i = i0 + t;
        double *col = sc + t * n, *row = sr + t * n;
        const bool top = C[i + i * n] > 0;
        tops = tops || top;
        std::copy(C + i * n, C + (i + 1) * n, col);
        for (ptrdiff_t k = 0; k < n; ++k) row[k] = C[i + k * n] + 0.0;
        for (ptrdiff_t k = 0; k < n; ++k) {
            if (k >= i0 && k < i1)
                pivot_column(kern, C + k * n, C + i * n, n, row[k], top);
            else
                pivot_column(kern, C + i0 + k * n, C + i0 + i * n, q, row[k], top);
        }
    }
    const ptrdiff_t ranges[2][2] = {{0, i0}, {i1, n}};
    if (!tops && no_plus_infinity(sc, q * n) && no_plus_infinity(sr, q * n)) {
        for (const auto &rows : ranges)
            for (const auto &cols : ranges)
                if (rows[1] > rows[0] && cols[1] > cols[0])
                    kern.tile(C + rows[0] + cols[0] * n, n, rows[1] - rows[0],
                              cols[1] - cols[0], sc + rows[0], sr + cols[0], n, q);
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
        for (ptrdiff_t i = 0; i < n; ++i) sweep_one_pivot(kern, C, n, i);
        return 0;
    }
    for (ptrdiff_t i0 = 0; i0 < n; i0 += kPivots)
        sweep_block(kern, C, n, i0, std::min(kPivots, n - i0), scratch, scratch + q * n);
    std::free(scratch);
    return 0;
}
