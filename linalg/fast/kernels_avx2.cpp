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

namespace {

// The fold of the product ("t > c ? t : c") or, keep, the closure's rule
// ("c > t ? c : t"): _mm256_max_pd gives its second operand on ties, so
// only the order of the operands differs.
template <bool keep>
TAVO_AVX2 inline __m256d fold(__m256d t, __m256d c) {
    return keep ? _mm256_max_pd(c, t) : _mm256_max_pd(t, c);
}

template <bool keep>
TAVO_AVX2 inline void mmul_12x4(Start start, ptrdiff_t kc, const double *pa, const double *pb,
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
        c00 = fold<keep>(_mm256_add_pd(a0, b), c00);
        c10 = fold<keep>(_mm256_add_pd(a1, b), c10);
        c20 = fold<keep>(_mm256_add_pd(a2, b), c20);
        b = _mm256_broadcast_sd(pb + 1);
        c01 = fold<keep>(_mm256_add_pd(a0, b), c01);
        c11 = fold<keep>(_mm256_add_pd(a1, b), c11);
        c21 = fold<keep>(_mm256_add_pd(a2, b), c21);
        b = _mm256_broadcast_sd(pb + 2);
        c02 = fold<keep>(_mm256_add_pd(a0, b), c02);
        c12 = fold<keep>(_mm256_add_pd(a1, b), c12);
        c22 = fold<keep>(_mm256_add_pd(a2, b), c22);
        b = _mm256_broadcast_sd(pb + 3);
        c03 = fold<keep>(_mm256_add_pd(a0, b), c03);
        c13 = fold<keep>(_mm256_add_pd(a1, b), c13);
        c23 = fold<keep>(_mm256_add_pd(a2, b), c23);
    }
    _mm256_storeu_pd(c, c00), _mm256_storeu_pd(c + 4, c10), _mm256_storeu_pd(c + 8, c20);
    c += ldc;
    _mm256_storeu_pd(c, c01), _mm256_storeu_pd(c + 4, c11), _mm256_storeu_pd(c + 8, c21);
    c += ldc;
    _mm256_storeu_pd(c, c02), _mm256_storeu_pd(c + 4, c12), _mm256_storeu_pd(c + 8, c22);
    c += ldc;
    _mm256_storeu_pd(c, c03), _mm256_storeu_pd(c + 4, c13), _mm256_storeu_pd(c + 8, c23);
}

} // namespace

TAVO_AVX2 void avx2_mmul(Start start, ptrdiff_t kc, const double *pa, const double *pb,
                         double *c, ptrdiff_t ldc) {
    mmul_12x4<false>(start, kc, pa, pb, c, ldc);
}

TAVO_AVX2 void avx2_mmul_keep(Start start, ptrdiff_t kc, const double *pa, const double *pb,
                              double *c, ptrdiff_t ldc) {
    mmul_12x4<true>(start, kc, pa, pb, c, ldc);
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
