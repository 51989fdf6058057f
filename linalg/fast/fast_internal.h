// fast_internal.h -- what the fast kernels' drivers share with their
// per-instruction-set inner loops.  Not part of the public interface.
#pragma once

#include "linalg/fast/function_ref.h"

#include <cstddef>
#include <cstdint>

namespace tavo::fast {

using std::ptrdiff_t;

// Register tile of the product: MR rows (three 4-wide vectors) by NR columns;
// with 8-wide vectors, 24 rows by 8 columns.  Each instruction set's
// Kernels say which tile its micro-kernel fills.
constexpr ptrdiff_t kMR = 12;
constexpr ptrdiff_t kNR = 4;
constexpr ptrdiff_t kMR512 = 24;
constexpr ptrdiff_t kNR512 = 8;
constexpr ptrdiff_t kMaxTile = kMR512 * kNR512;

// How a micro-kernel starts its accumulators.
enum class Start { Load, Epsilon, FirstTerm };

// C(0..mr-1, 0..nr-1) (leading dimension ldc) from kc steps of the packed
// panels: pa holds mr values per step, pb nr values per step, mr x nr the
// tile of the kernel's instruction set.
// Start::FirstTerm needs kc >= 1.
using MicroKernel = void (*)(Start start, ptrdiff_t kc, const double *pa,
                             const double *pb, double *c, ptrdiff_t ldc);

// One pivot step on one column segment of the closure:
//   col[j] = b[j] == -inf ? col[j] : +inf              when to_top,
//   col[j] = col[j] > b[j] + c ? col[j] : b[j] + c      otherwise.
// col and b may be the same array.
using ClosureColumn = void (*)(double *col, const double *b, ptrdiff_t rows, double c,
                               bool to_top);

// Pivot steps t0..t1-1 (of 0..63) of a closure block on its own 64 rows
// of `cols` columns (column k at c + k*ldc), each column in turn through
// them in order: s = C(t, k) + 0.0 is saved to sr[t*lds + k], then the
// column's 64 entries take the step of ClosureColumn with b = pivot t's
// column on the block's rows, the scalar s and to_top = top[t] || s ==
// +inf, none when s is minus infinity.  Those columns come in `rot`, in
// the order the kernel's registers turn through them: entry r of pivot t's
// column at rot[64*t + rotated_row(t, r)].  Null where the instruction set
// has none (the caller then goes pivot by pivot).
constexpr ptrdiff_t kBlockRows = 64;
using BlockRows = void (*)(double *c, ptrdiff_t ldc, ptrdiff_t cols, const double *rot,
                           double *sr, ptrdiff_t lds, const bool *top, ptrdiff_t t0,
                           ptrdiff_t t1);
// Eight rows to a vector; pivot t's group of eight, t / 8, finds the rows
// of vector u at rows 8 * ((t / 8 + u) % 8) onwards.
constexpr ptrdiff_t rotated_row(ptrdiff_t t, ptrdiff_t r) {
    return 8 * (((r >> 3) - (t >> 3)) & 7) + (r & 7);
}

// One row of a product over an inner-dimension chunk: for j = 0..n-1,
//   out[j] = fold over k = 0..kc-1 of a[k] + b[k + j*ldb]
// by the product rule, started from out[j] (first = false) or from the
// k = 0 term (first = true, kc >= 1).  a is contiguous.
using RowKernel = void (*)(const double *a, const double *b, ptrdiff_t ldb, ptrdiff_t kc,
                           ptrdiff_t n, double *out, bool first);

struct Kernels {
    MicroKernel mmul;
    MicroKernel mmul_keep; // the same with the closure's rule, c > t ? c : t
    ClosureColumn column;
    RowKernel row;
    BlockRows block_rows;
    ptrdiff_t mr, nr; // the tile of mmul
};

// The kernels of the instruction set in use.
const Kernels &kernels();

// Per instruction set; the AVX2 ones are compiled for that set only and
// run only where the processor has it.
void portable_mmul(Start, ptrdiff_t, const double *, const double *, double *, ptrdiff_t);
void portable_mmul_keep(Start, ptrdiff_t, const double *, const double *, double *, ptrdiff_t);
void portable_column(double *, const double *, ptrdiff_t, double, bool);
void portable_row(const double *, const double *, ptrdiff_t, ptrdiff_t, ptrdiff_t, double *, bool);
#if defined(__x86_64__) || defined(__i386__)
void avx2_mmul(Start, ptrdiff_t, const double *, const double *, double *, ptrdiff_t);
void avx2_mmul_keep(Start, ptrdiff_t, const double *, const double *, double *, ptrdiff_t);
void avx2_column(double *, const double *, ptrdiff_t, double, bool);
void avx2_row(const double *, const double *, ptrdiff_t, ptrdiff_t, ptrdiff_t, double *, bool);
#endif
#if defined(__x86_64__)
void avx512_mmul(Start, ptrdiff_t, const double *, const double *, double *, ptrdiff_t);
void avx512_mmul_keep(Start, ptrdiff_t, const double *, const double *, double *, ptrdiff_t);
void avx512_column(double *, const double *, ptrdiff_t, double, bool);
void avx512_block_rows(double *, ptrdiff_t, ptrdiff_t, const double *, double *, ptrdiff_t,
                       const bool *, ptrdiff_t, ptrdiff_t);
#endif

// The blocked product driver (mmul.cpp); arguments as tavo_fast_maxplus_mmul,
// already checked, p >= 1, with C's entry (i, j) at c[i*rsc + j*csc].
// The micro-kernel is kern's mmul, or its mmul_keep when `keep`; its
// tiles are kern's, whatever instruction set is chosen meanwhile.
void blocked_mmul(const Kernels &kern, bool keep, Start first, ptrdiff_t m, ptrdiff_t n, ptrdiff_t p,
                  const double *a, ptrdiff_t rsa, ptrdiff_t csa, const double *b, ptrdiff_t rsb,
                  ptrdiff_t csb, double *c, ptrdiff_t rsc, ptrdiff_t csc);

// Blocks of an m x n result for `threads` threads that together cover it
// once.  A block has whole register tiles (but at the edges) and, while
// there are enough blocks for the threads, no more rows than blocked_mmul
// packs at once for p inner steps, so each block packs its rows of A and
// each strip of B once per inner block.  One block with one thread; none
// for an empty result.
struct BlockGrid {
    ptrdiff_t m, n, mr, nr, row_tiles, col_tiles, row_parts, col_parts;
    ptrdiff_t count() const { return row_parts * col_parts; }
    // Block `index` < count(): rows [r0, r1), columns [c0, c1), maybe empty.
    void block(ptrdiff_t index, ptrdiff_t &r0, ptrdiff_t &r1, ptrdiff_t &c0,
               ptrdiff_t &c1) const;
};
BlockGrid block_grid(int threads, ptrdiff_t m, ptrdiff_t n, ptrdiff_t p);

// Calls part(r0, r1, c0, c1) on the blocks of block_grid, on the kernels'
// threads when `parallel`.
void for_blocks(bool parallel, ptrdiff_t m, ptrdiff_t n, ptrdiff_t p,
                FunctionRef<void(ptrdiff_t, ptrdiff_t, ptrdiff_t, ptrdiff_t)> part);

// blocked_mmul shared among the kernels' threads when the product is large
// enough; the same results.
void parallel_mmul(Start first, ptrdiff_t m, ptrdiff_t n, ptrdiff_t p, const double *a,
                   ptrdiff_t rsa, ptrdiff_t csa, const double *b, ptrdiff_t rsb, ptrdiff_t csb,
                   double *c, ptrdiff_t rsc, ptrdiff_t csc);

// Address range [lo, hi) covered by a rows x cols operand (rows, cols >= 1)
// with strides rs, cs >= 0: the drivers decline operands that overlap the
// output, whose plain loops read what they have just written.
struct Extent {
    std::uintptr_t lo, hi;
};
inline Extent extent(const double *x, ptrdiff_t rows, ptrdiff_t cols, ptrdiff_t rs,
                     ptrdiff_t cs) {
    const std::uintptr_t lo = reinterpret_cast<std::uintptr_t>(x);
    return {lo, lo + sizeof(double) * std::uintptr_t((rows - 1) * rs + (cols - 1) * cs + 1)};
}
inline bool overlap(Extent x, Extent y) { return x.lo < y.hi && y.lo < x.hi; }

// The max-plus sum rules, as the plain loops write them.
inline double take_if_greater(double t, double c) { return t > c ? t : c; }
inline double keep_unless_less(double a, double s) { return a > s ? a : s; }

} // namespace tavo::fast
