// AVX2 inner loops of the fast kernels.  Compiled for AVX2 function by
// function, so the library still loads on processors without it; the
// dispatcher calls these only where the processor reports AVX2.
//
// _mm256_max_pd(x, y) is exactly "x > y ? x : y" lane by lane (NaN or equal
// operands give y), which is each plain loop's rule with the operands in
// the right order; no fused or reassociated arithmetic is used.
#if defined(__x86_64__) || defined(__i386__)

#include "linalg/fast/fast_internal.h"

#include <immintrin.h>

#include <cmath>

#define TAVO_AVX2 __attribute__((target("avx2")))

namespace tavo::fast {

TAVO_AVX2 void avx2_mmul(Start start, ptrdiff_t kc, const double *pa, const double *pb,
                         double *c, ptrdiff_t ldc) {
    __m256d c00, c10, c20, c01, c11, c21, c02, c12, c22, c03, c13, c23;
    ptrdiff_t k = 0;
    if (start == Start::Load) {
        c00 = _mm256_loadu_pd(c), c10 = _mm256_loadu_pd(c + 4), c20 = _mm256_loadu_pd(c + 8);
        c01 = _mm256_loadu_pd(c + ldc), c11 = _mm256_loadu_pd(c + ldc + 4),
        c21 = _mm256_loadu_pd(c + ldc + 8);
        c02 = _mm256_loadu_pd(c + 2 * ldc), c12 = _mm256_loadu_pd(c + 2 * ldc + 4),
        c22 = _mm256_loadu_pd(c + 2 * ldc + 8);
        c03 = _mm256_loadu_pd(c + 3 * ldc), c13 = _mm256_loadu_pd(c + 3 * ldc + 4),
        c23 = _mm256_loadu_pd(c + 3 * ldc + 8);
    } else if (start == Start::Epsilon) {
        const __m256d e = _mm256_set1_pd(-INFINITY);
        c00 = c10 = c20 = c01 = c11 = c21 = c02 = c12 = c22 = c03 = c13 = c23 = e;
    } else {
        const __m256d a0 = _mm256_load_pd(pa), a1 = _mm256_load_pd(pa + 4),
                      a2 = _mm256_load_pd(pa + 8);
        __m256d b = _mm256_broadcast_sd(pb);
        c00 = _mm256_add_pd(a0, b), c10 = _mm256_add_pd(a1, b), c20 = _mm256_add_pd(a2, b);
        b = _mm256_broadcast_sd(pb + 1);
        c01 = _mm256_add_pd(a0, b), c11 = _mm256_add_pd(a1, b), c21 = _mm256_add_pd(a2, b);
        b = _mm256_broadcast_sd(pb + 2);
        c02 = _mm256_add_pd(a0, b), c12 = _mm256_add_pd(a1, b), c22 = _mm256_add_pd(a2, b);
        b = _mm256_broadcast_sd(pb + 3);
        c03 = _mm256_add_pd(a0, b), c13 = _mm256_add_pd(a1, b), c23 = _mm256_add_pd(a2, b);
        k = 1;
    }
    pa += k * kMR;
    pb += k * kNR;
    for (; k < kc; ++k, pa += kMR, pb += kNR) {
        const __m256d a0 = _mm256_load_pd(pa), a1 = _mm256_load_pd(pa + 4),
                      a2 = _mm256_load_pd(pa + 8);
        __m256d b = _mm256_broadcast_sd(pb);
        c00 = _mm256_max_pd(_mm256_add_pd(a0, b), c00);
        c10 = _mm256_max_pd(_mm256_add_pd(a1, b), c10);
        c20 = _mm256_max_pd(_mm256_add_pd(a2, b), c20);
        b = _mm256_broadcast_sd(pb + 1);
        c01 = _mm256_max_pd(_mm256_add_pd(a0, b), c01);
        c11 = _mm256_max_pd(_mm256_add_pd(a1, b), c11);
        c21 = _mm256_max_pd(_mm256_add_pd(a2, b), c21);
        b = _mm256_broadcast_sd(pb + 2);
        c02 = _mm256_max_pd(_mm256_add_pd(a0, b), c02);
        c12 = _mm256_max_pd(_mm256_add_pd(a1, b), c12);
        c22 = _mm256_max_pd(_mm256_add_pd(a2, b), c22);
        b = _mm256_broadcast_sd(pb + 3);
        c03 = _mm256_max_pd(_mm256_add_pd(a0, b), c03);
        c13 = _mm256_max_pd(_mm256_add_pd(a1, b), c13);
        c23 = _mm256_max_pd(_mm256_add_pd(a2, b), c23);
    }
    _mm256_storeu_pd(c, c00), _mm256_storeu_pd(c + 4, c10), _mm256_storeu_pd(c + 8, c20);
    c += ldc;
    _mm256_storeu_pd(c, c01), _mm256_storeu_pd(c + 4, c11), _mm256_storeu_pd(c + 8, c21);
    c += ldc;
    _mm256_storeu_pd(c, c02), _mm256_storeu_pd(c + 4, c12), _mm256_storeu_pd(c + 8, c22);
    c += ldc;
    _mm256_storeu_pd(c, c03), _mm256_storeu_pd(c + 4, c13), _mm256_storeu_pd(c + 8, c23);
}

TAVO_AVX2 void avx2_column(double *col, const double *b, ptrdiff_t rows, double c,
                           bool to_top) {
    ptrdiff_t j = 0;
    if (to_top) {
        const __m256d ninf = _mm256_set1_pd(-INFINITY), top = _mm256_set1_pd(INFINITY);
        for (; j + 4 <= rows; j += 4) {
            const __m256d keep = _mm256_cmp_pd(_mm256_loadu_pd(b + j), ninf, _CMP_EQ_OQ);
            _mm256_storeu_pd(col + j, _mm256_blendv_pd(top, _mm256_loadu_pd(col + j), keep));
        }
        for (; j < rows; ++j)
            if (b[j] != -INFINITY) col[j] = INFINITY;
        return;
    }
    const __m256d cv = _mm256_set1_pd(c);
    for (; j + 4 <= rows; j += 4) {
        const __m256d s = _mm256_add_pd(_mm256_loadu_pd(b + j), cv);
        _mm256_storeu_pd(col + j, _mm256_max_pd(_mm256_loadu_pd(col + j), s));
    }
    for (; j < rows; ++j) col[j] = keep_unless_less(col[j], b[j] + c);
}

namespace {

// 12 rows x 4 columns held in registers through the q steps.
TAVO_AVX2 inline void tile_12x4(double *c, ptrdiff_t ldc, const double *sc, const double *sr,
                                ptrdiff_t lds, ptrdiff_t q) {
    __m256d x[4][3];
#pragma GCC unroll 4
    for (int u = 0; u < 4; ++u)
#pragma GCC unroll 3
        for (int v = 0; v < 3; ++v) x[u][v] = _mm256_loadu_pd(c + u * ldc + 4 * v);
    for (ptrdiff_t t = 0; t < q; ++t, sc += lds, sr += lds) {
        const __m256d b0 = _mm256_loadu_pd(sc), b1 = _mm256_loadu_pd(sc + 4),
                      b2 = _mm256_loadu_pd(sc + 8);
#pragma GCC unroll 4
        for (int u = 0; u < 4; ++u) {
            const __m256d r = _mm256_broadcast_sd(sr + u);
            x[u][0] = _mm256_max_pd(x[u][0], _mm256_add_pd(b0, r));
            x[u][1] = _mm256_max_pd(x[u][1], _mm256_add_pd(b1, r));
            x[u][2] = _mm256_max_pd(x[u][2], _mm256_add_pd(b2, r));
        }
    }
#pragma GCC unroll 4
    for (int u = 0; u < 4; ++u)
#pragma GCC unroll 3
        for (int v = 0; v < 3; ++v) _mm256_storeu_pd(c + u * ldc + 4 * v, x[u][v]);
}

// Rows past the last full 12: one vector or one scalar at a time, one column.
TAVO_AVX2 inline void tile_rest(double *c, ptrdiff_t rows, const double *sc, const double *sr,
                                ptrdiff_t lds, ptrdiff_t q) {
    ptrdiff_t j = 0;
    for (; j + 4 <= rows; j += 4) {
        __m256d x = _mm256_loadu_pd(c + j);
        for (ptrdiff_t t = 0; t < q; ++t)
            x = _mm256_max_pd(x, _mm256_add_pd(_mm256_loadu_pd(sc + t * lds + j),
                                               _mm256_broadcast_sd(sr + t * lds)));
        _mm256_storeu_pd(c + j, x);
    }
    for (; j < rows; ++j) {
        double x = c[j];
        for (ptrdiff_t t = 0; t < q; ++t) x = keep_unless_less(x, sc[t * lds + j] + sr[t * lds]);
        c[j] = x;
    }
}

} // namespace

TAVO_AVX2 void avx2_tile(double *c, ptrdiff_t ldc, ptrdiff_t rows, ptrdiff_t cols,
                         const double *sc, const double *sr, ptrdiff_t lds, ptrdiff_t q) {
    const ptrdiff_t full_rows = rows - rows % 12;
    ptrdiff_t k = 0;
    for (; k + 4 <= cols; k += 4) {
        for (ptrdiff_t j = 0; j < full_rows; j += 12)
            tile_12x4(c + j + k * ldc, ldc, sc + j, sr + k, lds, q);
        for (ptrdiff_t u = 0; u < 4; ++u)
            tile_rest(c + full_rows + (k + u) * ldc, rows - full_rows, sc + full_rows,
                      sr + k + u, lds, q);
    }
    for (; k < cols; ++k) tile_rest(c + k * ldc, rows, sc, sr + k, lds, q);
}

namespace {

// Columns j..j+3 of b at steps k..k+3, turned into four vectors, one per
// step, holding the four columns.
TAVO_AVX2 inline void transpose4(const double *b, ptrdiff_t ldb, __m256d v[4]) {
    const __m256d r0 = _mm256_loadu_pd(b), r1 = _mm256_loadu_pd(b + ldb),
                  r2 = _mm256_loadu_pd(b + 2 * ldb), r3 = _mm256_loadu_pd(b + 3 * ldb);
    const __m256d t0 = _mm256_unpacklo_pd(r0, r1), t1 = _mm256_unpackhi_pd(r0, r1),
                  t2 = _mm256_unpacklo_pd(r2, r3), t3 = _mm256_unpackhi_pd(r2, r3);
    v[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
    v[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
    v[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
    v[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
}

TAVO_AVX2 inline __m256d gather4(const double *b, ptrdiff_t ldb, ptrdiff_t k) {
    return _mm256_set_pd(b[k + 3 * ldb], b[k + 2 * ldb], b[k + ldb], b[k]);
}

} // namespace

TAVO_AVX2 void avx2_row(const double *a, const double *b, ptrdiff_t ldb, ptrdiff_t kc,
                        ptrdiff_t n, double *out, bool first) {
    ptrdiff_t j = 0;
    for (; j + 4 <= n; j += 4) {
        const double *bj = b + j * ldb;
        __m256d s = first ? _mm256_add_pd(_mm256_broadcast_sd(a), gather4(bj, ldb, 0))
                          : _mm256_loadu_pd(out + j);
        ptrdiff_t k = first ? 1 : 0;
        // Single steps up to a multiple of four, then four at a time.
        for (; k < kc && k % 4 != 0; ++k)
            s = _mm256_max_pd(_mm256_add_pd(_mm256_broadcast_sd(a + k), gather4(bj, ldb, k)), s);
        for (; k + 4 <= kc; k += 4) {
            __m256d v[4];
            transpose4(bj + k, ldb, v);
            s = _mm256_max_pd(_mm256_add_pd(_mm256_broadcast_sd(a + k), v[0]), s);
            s = _mm256_max_pd(_mm256_add_pd(_mm256_broadcast_sd(a + k + 1), v[1]), s);
            s = _mm256_max_pd(_mm256_add_pd(_mm256_broadcast_sd(a + k + 2), v[2]), s);
            s = _mm256_max_pd(_mm256_add_pd(_mm256_broadcast_sd(a + k + 3), v[3]), s);
        }
        for (; k < kc; ++k)
            s = _mm256_max_pd(_mm256_add_pd(_mm256_broadcast_sd(a + k), gather4(bj, ldb, k)), s);
        _mm256_storeu_pd(out + j, s);
    }
    if (j < n) portable_row(a, b + j * ldb, ldb, kc, n - j, out + j, first);
}

} // namespace tavo::fast

#endif
