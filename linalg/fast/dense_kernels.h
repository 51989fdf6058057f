/*
 * dense_kernels.h -- fast dense max-plus kernels behind product,
 * product_line, matrix_plus/matrix_star and mpdmmul_.
 *
 * Each kernel gives exactly the results of the plain loop it replaces: the
 * same additions, combined in the same order for every result entry, so
 * infinities, NaN and signed zeros come out as the loop leaves them.  Where
 * that cannot be had cheaply, the kernel checks its preconditions and says
 * so in its result; the caller then runs its plain loop.
 *
 * The kernels run on the best instruction set of the machine, chosen at the
 * first call (AVX-512, else AVX2 where the processor has it, portable C++
 * otherwise).
 * Large products and closures share their work among worker threads
 * (tavo_fast_set_threads); besides that and the instruction set, the
 * kernels keep no state.
 */
#ifndef TAVOLIB_FAST_DENSE_KERNELS_H
#define TAVOLIB_FAST_DENSE_KERNELS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Instruction sets of the fast kernels. */
enum { TAVO_FAST_PORTABLE = 0, TAVO_FAST_AVX2 = 1, TAVO_FAST_AVX512 = 2 };

/* The instruction set the kernels run on now. */
int tavo_fast_isa(void);

/* Chooses the instruction set (for tests and benchmarks): TAVO_FAST_AVX2 or
 * TAVO_FAST_AVX512 is taken only when the processor supports it, anything
 * else selects the portable path.  Returns the set now in use. */
int tavo_fast_select_isa(int isa);

/* The number of threads of the product, the closure and the powers (1 or
 * more).  Chosen at the first use: the environment variable TAVOLIB_THREADS
 * when it holds a whole number from 1 to 256, else every processor the
 * process may run on.  Products and closures below a few million terms run
 * on one thread.  Results are the same, bit for bit, with any count. */
int tavo_fast_threads(void);

/* Sets that number: n from 1 to 256, or anything else for the default
 * above.  Returns the number now in use. */
int tavo_fast_set_threads(int n);

/* How a product entry starts. */
enum {
    /* from the k = 0 term, later terms taken when strictly greater (the
     * rule of `product`); needs p >= 1 */
    TAVO_FOLD_FIRST_TERM = 0,
    /* from minus infinity, every term then taken when strictly greater */
    TAVO_FOLD_FROM_EPSILON = 1,
    /* or-ed into the mode: run the kernel even where the plain loop would
     * be as fast (tests use it to reach every tile shape) */
    TAVO_FOLD_ALWAYS = 0x100
};

/* Max-plus product C = A (x) B with C(i, j) = the fold over k = 0..p-1 of
 * t = A(i, k) + B(k, j) by "c = t > c ? t : c", started as `mode` says.
 *   Entry (i, k) of A is a[i*rsa + k*csa], (k, j) of B is b[k*rsb + j*csb],
 *   (i, j) of C is c[i + j*ldc], so transposed and strided operands need
 *   no copy; strides are >= 0.  A and B are only read.
 * Returns 0 when C is written; 1 when the product is too small or too
 * thin for the kernel to beat the plain loop (fewer than 4096 terms, or
 * one side of C shorter than about a third of a register tile); -1 when
 * an argument is bad (a negative size or stride, ldc < m, a null pointer
 * with entries to read or write, mode unknown, p = 0 with
 * TAVO_FOLD_FIRST_TERM) or when the memory of C overlaps that of A or B.
 * C is untouched unless 0 is returned.
 * Allocates nothing (packing buffers live on the stack, about 310 KB). */
int tavo_fast_maxplus_mmul(int mode, ptrdiff_t m, ptrdiff_t n, ptrdiff_t p,
                           const double *a, ptrdiff_t rsa, ptrdiff_t csa,
                           const double *b, ptrdiff_t rsb, ptrdiff_t csb,
                           double *c, ptrdiff_t ldc);

/* One row of a product: out[j] = the fold over k = 0..p-1 of
 * a[k*inca] + b[k + j*ldb], from the k = 0 term, later terms taken when
 * strictly greater (the rule of product_line), for j = 0..n-1.  Returns 0
 * when out is written, -1 for bad arguments (p < 1, n < 0, inca < 0,
 * ldb < p with n > 1, a null pointer) or when out overlaps a or b; out is
 * untouched then.  Allocates nothing (4 KB of stack). */
int tavo_fast_product_row(const double *a, ptrdiff_t inca, const double *b, ptrdiff_t ldb,
                          ptrdiff_t p, ptrdiff_t n, double *out);

/* The product of mpdmmul_ (l x m times m x n, leading dimensions lda, ldb,
 * ldc) with the dot-product rule of mpddot_ under the constants pczero and
 * pctop.  Runs only where the shared product kernel gives mpddot_'s
 * results: pczero is minus and pctop plus infinity, and no term pairs
 * plus infinity with NaN.  Returns 1 when C is written, 0 when it is not
 * (the caller runs its plain loop).  Allocates nothing. */
int tavo_fast_mpdmmul(const double *a, ptrdiff_t lda, const double *b, ptrdiff_t ldb,
                      double *c, ptrdiff_t ldc, ptrdiff_t l, ptrdiff_t m, ptrdiff_t n,
                      double pczero, double pctop);

/* In-place plus closure of the n x n column-major matrix c (leading
 * dimension n), with the pivot rule of matrix_plus: pivots i = 0..n-1 in
 * order, each updating every entry by secure_max_add with the pivot's
 * scalar star.  Without NaN in c each pivot's updates do not depend on
 * their order, which lets the kernel run several pivots over one tile.
 * Returns 0 when done; 1 when c holds a NaN (c untouched; the caller runs
 * its plain loop); -1 when n < 0 or c is null with n > 0.
 * Uses 256*(n + 8) + 4096 doubles of heap scratch (from the linear algebra's
 * allocation path) when it can get them, and a slower pivot-at-a-time
 * sweep without scratch otherwise; frees what it takes. */
int tavo_fast_plus_closure(double *c, ptrdiff_t n);

/* The same for c = the plus closure of a (n x n, leading dimension n): a
 * is first copied into c (the copy and the NaN check shared among the
 * threads for large n), then closed in place.  On 1 (a NaN) c holds the
 * copy of a.  a may be c; -1 also when a is null with n > 0. */
int tavo_fast_plus_closure_of(const double *a, double *c, ptrdiff_t n);

#ifdef __cplusplus
}
#endif

#endif /* TAVOLIB_FAST_DENSE_KERNELS_H */
