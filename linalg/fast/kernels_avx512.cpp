// AVX-512 inner loops of the product and the closure: the AVX2 loops at
// twice the width, with a register tile of 24 rows by 8 columns.  Compiled
// for AVX-512F function by function; the dispatcher calls them only where
// the processor (and the system) has it.
//
// _mm512_max_pd(x, y) is "x > y ? x : y" lane by lane (NaN or equal
// operands give y), the plain loops' rule with the operands in that order;
// no fused or reassociated arithmetic is used.
#if defined(__x86_64__)

#include "linalg/fast/fast_internal.h"

#include <immintrin.h>

#include <cmath>

// GCC 12's _mm512_max_pd passes an "undefined" vector as the unused merge
// source, which its uninitialized-use analysis reports at every call.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define TAVO_AVX512 __attribute__((target("avx512f")))

namespace tavo::fast {

static_assert(kMR512 == 24 && kNR512 == 8, "the tile below is written for 24 x 8");

TAVO_AVX512 void avx512_mmul(Start start, ptrdiff_t kc, const double *pa, const double *pb,
                             double *c, ptrdiff_t ldc) {
    __m512d x[8][3];
    ptrdiff_t k = 0;
    if (start == Start::Load) {
#pragma GCC unroll 8
        for (int q = 0; q < 8; ++q)
#pragma GCC unroll 3
            for (int r = 0; r < 3; ++r) x[q][r] = _mm512_loadu_pd(c + q * ldc + 8 * r);
    } else if (start == Start::Epsilon) {
        const __m512d e = _mm512_set1_pd(-INFINITY);
#pragma GCC unroll 8
        for (int q = 0; q < 8; ++q)
#pragma GCC unroll 3
            for (int r = 0; r < 3; ++r) x[q][r] = e;
    } else {
        const __m512d a0 = _mm512_load_pd(pa), a1 = _mm512_load_pd(pa + 8),
                      a2 = _mm512_load_pd(pa + 16);
#pragma GCC unroll 8
        for (int q = 0; q < 8; ++q) {
            const __m512d b = _mm512_set1_pd(pb[q]);
            x[q][0] = _mm512_add_pd(a0, b);
            x[q][1] = _mm512_add_pd(a1, b);
            x[q][2] = _mm512_add_pd(a2, b);
        }
        k = 1;
    }
    pa += k * kMR512;
    pb += k * kNR512;
    for (; k < kc; ++k, pa += kMR512, pb += kNR512) {
        const __m512d a0 = _mm512_load_pd(pa), a1 = _mm512_load_pd(pa + 8),
                      a2 = _mm512_load_pd(pa + 16);
#pragma GCC unroll 8
        for (int q = 0; q < 8; ++q) {
            const __m512d b = _mm512_set1_pd(pb[q]);
            x[q][0] = _mm512_max_pd(_mm512_add_pd(a0, b), x[q][0]);
            x[q][1] = _mm512_max_pd(_mm512_add_pd(a1, b), x[q][1]);
            x[q][2] = _mm512_max_pd(_mm512_add_pd(a2, b), x[q][2]);
        }
    }
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q)
#pragma GCC unroll 3
        for (int r = 0; r < 3; ++r) _mm512_storeu_pd(c + q * ldc + 8 * r, x[q][r]);
}

TAVO_AVX512 void avx512_column(double *col, const double *b, ptrdiff_t rows, double c,
                               bool to_top) {
    ptrdiff_t j = 0;
    if (to_top) {
        const __m512d ninf = _mm512_set1_pd(-INFINITY), top = _mm512_set1_pd(INFINITY);
        for (; j + 8 <= rows; j += 8) {
            const __mmask8 lift = _mm512_cmp_pd_mask(_mm512_loadu_pd(b + j), ninf, _CMP_NEQ_UQ);
            _mm512_storeu_pd(col + j, _mm512_mask_mov_pd(_mm512_loadu_pd(col + j), lift, top));
        }
        for (; j < rows; ++j)
            if (b[j] != -INFINITY) col[j] = INFINITY;
        return;
    }
    const __m512d cv = _mm512_set1_pd(c);
    for (; j + 8 <= rows; j += 8) {
        const __m512d s = _mm512_add_pd(_mm512_loadu_pd(b + j), cv);
        _mm512_storeu_pd(col + j, _mm512_max_pd(_mm512_loadu_pd(col + j), s));
    }
    for (; j < rows; ++j) col[j] = keep_unless_less(col[j], b[j] + c);
}

namespace {

// 24 rows x 8 columns held in registers through the q steps.
TAVO_AVX512 inline void tile_24x8(double *c, ptrdiff_t ldc, const double *sc, const double *sr,
                                  ptrdiff_t lds, ptrdiff_t q) {
    __m512d x[8][3];
#pragma GCC unroll 8
    for (int u = 0; u < 8; ++u)
#pragma GCC unroll 3
        for (int v = 0; v < 3; ++v) x[u][v] = _mm512_loadu_pd(c + u * ldc + 8 * v);
    for (ptrdiff_t t = 0; t < q; ++t, sc += lds, sr += lds) {
        const __m512d b0 = _mm512_loadu_pd(sc), b1 = _mm512_loadu_pd(sc + 8),
                      b2 = _mm512_loadu_pd(sc + 16);
#pragma GCC unroll 8
        for (int u = 0; u < 8; ++u) {
            const __m512d r = _mm512_set1_pd(sr[u]);
            x[u][0] = _mm512_max_pd(x[u][0], _mm512_add_pd(b0, r));
            x[u][1] = _mm512_max_pd(x[u][1], _mm512_add_pd(b1, r));
            x[u][2] = _mm512_max_pd(x[u][2], _mm512_add_pd(b2, r));
        }
    }
#pragma GCC unroll 8
    for (int u = 0; u < 8; ++u)
#pragma GCC unroll 3
        for (int v = 0; v < 3; ++v) _mm512_storeu_pd(c + u * ldc + 8 * v, x[u][v]);
}

// Rows past the last full 24: one vector or one scalar at a time, one column.
TAVO_AVX512 inline void tile_rest(double *c, ptrdiff_t rows, const double *sc, const double *sr,
                                  ptrdiff_t lds, ptrdiff_t q) {
    ptrdiff_t j = 0;
    for (; j + 8 <= rows; j += 8) {
        __m512d x = _mm512_loadu_pd(c + j);
        for (ptrdiff_t t = 0; t < q; ++t)
            x = _mm512_max_pd(x, _mm512_add_pd(_mm512_loadu_pd(sc + t * lds + j),
                                               _mm512_set1_pd(sr[t * lds])));
        _mm512_storeu_pd(c + j, x);
    }
    for (; j < rows; ++j) {
        double x = c[j];
        for (ptrdiff_t t = 0; t < q; ++t) x = keep_unless_less(x, sc[t * lds + j] + sr[t * lds]);
        c[j] = x;
    }
}

} // namespace

TAVO_AVX512 void avx512_tile(double *c, ptrdiff_t ldc, ptrdiff_t rows, ptrdiff_t cols,
                             const double *sc, const double *sr, ptrdiff_t lds, ptrdiff_t q) {
    const ptrdiff_t full_rows = rows - rows % 24;
    ptrdiff_t k = 0;
    for (; k + 8 <= cols; k += 8) {
        for (ptrdiff_t j = 0; j < full_rows; j += 24) {
            // The next tile's lines while this one runs (its columns lie
            // ldc apart, which no hardware prefetcher follows).
            if (j + 24 < full_rows)
                for (int u = 0; u < 8; ++u)
                    for (int v = 0; v < 3; ++v)
                        _mm_prefetch(reinterpret_cast<const char *>(c + j + 24 + 8 * v + (k + u) * ldc),
                                     _MM_HINT_T0);
            tile_24x8(c + j + k * ldc, ldc, sc + j, sr + k, lds, q);
        }
        for (ptrdiff_t u = 0; u < 8; ++u)
            tile_rest(c + full_rows + (k + u) * ldc, rows - full_rows, sc + full_rows,
                      sr + k + u, lds, q);
    }
    for (; k < cols; ++k) tile_rest(c + k * ldc, rows, sc, sr + k, lds, q);
}

} // namespace tavo::fast

#endif
