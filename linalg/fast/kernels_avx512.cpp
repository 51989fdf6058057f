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

// GCC 12's _mm512_max_pd and _mm512_permutexvar_pd pass an "undefined"
// vector as the unused merge source, which its uninitialized-use analysis
// reports at every call.
#if !defined(__clang__) // clang has no such warning, and warns of the unknown name
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"

#define TAVO_AVX512 __attribute__((target("avx512f")))

namespace tavo::fast {

static_assert(kMR512 == 24 && kNR512 == 8, "the tile below is written for 24 x 8");

namespace {

// The fold of the product ("t > c ? t : c") or, keep, the closure's rule
// ("c > t ? c : t"): _mm512_max_pd gives its second operand on ties, so
// only the order of the operands differs.
template <bool keep>
TAVO_AVX512 inline __m512d fold(__m512d t, __m512d c) {
    return keep ? _mm512_max_pd(c, t) : _mm512_max_pd(t, c);
}

template <bool keep>
TAVO_AVX512 inline void mmul_24x8(Start start, ptrdiff_t kc, const double *pa, const double *pb,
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
            x[q][0] = fold<keep>(_mm512_add_pd(a0, b), x[q][0]);
            x[q][1] = fold<keep>(_mm512_add_pd(a1, b), x[q][1]);
            x[q][2] = fold<keep>(_mm512_add_pd(a2, b), x[q][2]);
        }
    }
#pragma GCC unroll 8
    for (int q = 0; q < 8; ++q)
#pragma GCC unroll 3
        for (int r = 0; r < 3; ++r) _mm512_storeu_pd(c + q * ldc + 8 * r, x[q][r]);
}

} // namespace

TAVO_AVX512 void avx512_mmul(Start start, ptrdiff_t kc, const double *pa, const double *pb,
                             double *c, ptrdiff_t ldc) {
    mmul_24x8<false>(start, kc, pa, pb, c, ldc);
}

TAVO_AVX512 void avx512_mmul_keep(Start start, ptrdiff_t kc, const double *pa, const double *pb,
                                  double *c, ptrdiff_t ldc) {
    mmul_24x8<true>(start, kc, pa, pb, c, ldc);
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

// W columns of 64 rows, 8 vectors each, through the 64 pivots in
// registers.  Pivot t's scalar is lane t % 8 of vector t / 8, spread over
// a vector by a permutation.  The pivots go in a loop over their 8 groups
// of 8, each group unrolled so that every lane is a constant; after each
// group the vectors turn round by one, so that the group's scalars always
// sit in x[w][0] and no register is indexed at run time, and `rot` holds
// each pivot's column in the same turned order, so that its loads have
// constant offsets too.  (Unrolled over all 64 pivots the loop was 52 KB
// of code, more than the instruction cache holds; this one runs the row
// panel 1.4 times as fast, 16 against 11.5 G pairs/s at n = 1024.)
template <int W>
TAVO_AVX512 inline void block_rows_w(double *c, ptrdiff_t ldc, const double *rot, double *sr,
                                     ptrdiff_t lds, const bool *top, ptrdiff_t t0,
                                     ptrdiff_t t1) {
    __m512d x[W][8];
#pragma GCC unroll 2
    for (int w = 0; w < W; ++w)
#pragma GCC unroll 8
        for (int u = 0; u < 8; ++u) x[w][u] = _mm512_loadu_pd(c + w * ldc + 8 * u);
    const __m512d zero = _mm512_setzero_pd(), ninf = _mm512_set1_pd(-INFINITY),
                  pinf = _mm512_set1_pd(INFINITY);
#pragma GCC unroll 1
    for (int v = 0; v < 8; ++v) {
        // Here x[w][u] holds rows 8 * ((v + u) % 8) onwards of column w.
        if (8 * v + 8 > t0 && 8 * v < t1) {
#pragma GCC unroll 8
            for (int l = 0; l < 8; ++l) {
                const ptrdiff_t t = 8 * v + l;
                if (t < t0 || t >= t1) continue;
                const double *b = rot + t * kBlockRows;
                const __m512i lane = _mm512_set1_epi64(l);
#pragma GCC unroll 2
                for (int w = 0; w < W; ++w) {
                    const __m512d s = _mm512_add_pd(_mm512_permutexvar_pd(lane, x[w][0]), zero);
                    const double scalar = _mm512_cvtsd_f64(s);
                    sr[t * lds + w] = scalar;
                    if (__builtin_expect(scalar == -INFINITY, 0)) continue;
                    if (__builtin_expect(top[t] || scalar == INFINITY, 0)) {
#pragma GCC unroll 8
                        for (int u = 0; u < 8; ++u) {
                            const __mmask8 lift =
                                _mm512_cmp_pd_mask(_mm512_loadu_pd(b + 8 * u), ninf, _CMP_NEQ_UQ);
                            x[w][u] = _mm512_mask_mov_pd(x[w][u], lift, pinf);
                        }
                    } else {
#pragma GCC unroll 8
                        for (int u = 0; u < 8; ++u)
                            x[w][u] = _mm512_max_pd(x[w][u],
                                                    _mm512_add_pd(_mm512_loadu_pd(b + 8 * u), s));
                    }
                }
            }
        }
#pragma GCC unroll 2
        for (int w = 0; w < W; ++w) {
            const __m512d first = x[w][0];
#pragma GCC unroll 7
            for (int u = 0; u < 7; ++u) x[w][u] = x[w][u + 1];
            x[w][7] = first;
        }
    }
    // Eight turns bring every vector back to its own rows.
#pragma GCC unroll 2
    for (int w = 0; w < W; ++w)
#pragma GCC unroll 8
        for (int u = 0; u < 8; ++u) _mm512_storeu_pd(c + w * ldc + 8 * u, x[w][u]);
}

} // namespace

// Two columns side by side: each pivot waits for the entry the previous
// one wrote, and the other column's work fills that wait.
TAVO_AVX512 void avx512_block_rows(double *c, ptrdiff_t ldc, ptrdiff_t cols, const double *rot,
                                   double *sr, ptrdiff_t lds, const bool *top, ptrdiff_t t0,
                                   ptrdiff_t t1) {
    static_assert(kBlockRows == 64, "the loop above is written for 64 rows");
    ptrdiff_t k = 0;
    for (; k + 2 <= cols; k += 2)
        block_rows_w<2>(c + k * ldc, ldc, rot, sr + k, lds, top, t0, t1);
    if (k < cols) block_rows_w<1>(c + k * ldc, ldc, rot, sr + k, lds, top, t0, t1);
}

} // namespace tavo::fast

#endif
