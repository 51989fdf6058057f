/* tavolib/mptype.h -- part of tavolib.h; include that instead. */
#ifndef TAVOLIB_MPTYPE_H
#define TAVOLIB_MPTYPE_H

#ifdef __cplusplus
extern "C" {
#endif

/* ================================================================== */
/* Max-plus matrix type: type codes, constants, dense kernels,          */
/* operator gateways and display                                        */
/* ================================================================== */

/*
 * Every routine below takes all its arguments by address and counts from
 * 1.  Vectors are (x, incx): x(1), x(1+incx), ...; matrices (a, lda) are
 * column-major with leading dimension lda.  Kernels never allocate, never
 * keep pointers, and read PCZERO/PCTOP from mpconst_ at every call.
 */

/* ---- the max-plus constants record ---------------------------------- */

/* Shared by every kernel and gateway.  Starts at the standard values
 * (pczero = -inf, pcone = 0, pctop = +inf) so kernels called before any
 * gateway give max-plus results.  Every gateway entry sets it again; the
 * dual (minimum) operations swap pczero and pctop until the next entry. */
typedef struct tavolib_mpconst {
    double pczero;    /* zero of the sum (epsilon), absorbing for the product */
    double pcone;     /* unit of the product */
    double pctop;     /* top element */
    double minus_inf; /* work value: minus infinity (from commons_) */
    double plus_inf;  /* work value: plus infinity */
    int one;          /* unit stride for the sparse kernels */
} tavolib_mpconst;

extern tavolib_mpconst mpconst_;

/* ---- type codes --------------------------------------------------------- */

/* Base type of host type number *t: *t modulo 8, sign of *t kept. */
int typecode_(int *t);
/* Type number of base type *b in algebra *a: *b when *a is 0, otherwise
 * *b + 8*(*a) + 248. */
int algtype_(int *a, int *b);
/* Algebra code of *t: 0 when *t <= 256, else (*t - typecode - 256)/8 + 1. */
int algcode_(int *t);
/* Stores minus infinity (-exp(1000.0)) into *x; returns 0. */
int commons_(double *x);
/* Kept for callers of the old interface: ignores its arguments (none is
 * read, any may be NULL) and returns 1.0e6. */
double mpkarp_(void *a1, void *a2, void *a3, void *a4, void *a5);

/* ---- scalar and vector kernels --------------------------------------- */

/* *a (x) *b: pczero when either is pczero (a tested first), else a + b. */
double mpadd_(double *a, double *b);
/* *s (+) (*a (x) *b): *s when a or b is pczero, else max(s, a + b). */
double mpaddmul_(double *s, double *a, double *b);
/* x(k) <- x(k) (x) *a for n elements; nothing when n <= 0 or incx <= 0. */
void mpdscal_(int *n, double *a, double *x, int *incx);
/* Complex scaling in place: (xr, xs)(k) <- (sr, ss) (x) (xr, xs)(k),
 * k = 1 + (i-1)*incx, i = 1..n (a negative incx walks from the far end,
 * as in mpddot_), by mpwmul_, so it traces; nothing when n <= 0. */
void mpwscal_(int *n, double *sr, double *ss, double *xr, double *xs, int *incx);
/* (cr, cs) <- (ar, as) (x) (br, bs), the max-plus complex product.  All
 * inputs are read before writing, so c may alias b.  Writes a trace of
 * its steps on the standard output unit. */
void mpwmul_(double *ar, double *as, double *br, double *bs, double *cr, double *cs);
/* Max-plus dot product (+)_k x(k) (x) y(k): terms with a pczero factor
 * skipped, a pctop factor makes the result pctop; pczero when n <= 0.
 * Negative strides walk from element (1-n)*inc + 1. */
double mpddot_(int *n, double *x, int *incx, double *y, int *incy);
/* Dual dot product: min over k of mpadd_(x(k), y(k)).  Needs n >= 1; for
 * n <= 0 it returns pctop (the empty minimum under the current record). */
double mnddot_(int *n, double *x, int *incx, double *y, int *incy);
/* y <- max(x, y) element-wise; nothing when n <= 0. */
void mpdadd_(int *n, double *x, int *incx, double *y, int *incy);
/* y <- min(x, y) element-wise; nothing when n <= 0. */
void mndadd_(int *n, double *x, int *incx, double *y, int *incy);
/* mpdadd_ when *sel is 1, otherwise mndadd_. */
void mdadd_(int *sel, int *n, double *x, int *incx, double *y, int *incy);
/* x(k) <- -x(k) for every x(k) != *z; nothing when n <= 0 or incx <= 0. */
void mpchsgn_(int *n, double *z, double *x, int *incx);
/* y(k) <- y(k) - x(k) where x(k) != *z; nothing when n < 1.  incx may be
 * 0 (one x for every y). */
void mpddif_(int *n, double *x, int *incx, double *y, int *incy, double *z);
/* Power of a real: *r <- v when p = 1, 0 when p = 0, v*p when v is not
 * pczero, pczero otherwise; *ierr <- 0. */
void mpdipowe_(double *v, int *p, double *r, int *ierr);
/* As mpdipowe_ with a real power: *rr the power, *rs <- pczero,
 * *ierr <- 0, *cflag <- 0. */
void mpddpowe_(double *v, double *p, double *rr, double *rs, int *ierr, int *cflag);
/* Element-wise mpddpowe_ along three strides; *ierr <- 0, *cflag <- 0. */
void mpddpow1_(int *n, double *v, int *incv, double *p, int *incp,
               double *rr, double *rs, int *incr, int *ierr, int *cflag);

/* ---- matrix kernels (an l x m matrix times an m x n matrix) ----------- */

/* c(i,j) <- mpddot_(m, row i of a, column j of b).  c must not overlap a
 * or b. */
void mpdmmul_(double *a, int *lda, double *b, int *ldb, double *c, int *ldc,
              int *l, int *m, int *n);
/* c(i,j) <- mnddot_(m, row i of a, column j of b); m >= 1 (m <= 0 fills
 * c with pctop). */
void mndmmul_(double *a, int *lda, double *b, int *ldb, double *c, int *ldc,
              int *l, int *m, int *n);
/* Max-plus complex matrix product (parts as separate arrays). */
void mpwmmul_(double *ar, double *as, int *lda, double *br, double *bs, int *ldb,
              double *cr, double *cs, int *ldc, int *l, int *m, int *n);
/* Dual product of the parts separately: cr = min_k ar (x) br, cs = min_k
 * as (x) bs; m >= 1 (m <= 0 fills both with pctop). */
void mnwmmul_(double *ar, double *as, int *lda, double *br, double *bs, int *ldb,
              double *cr, double *cs, int *ldc, int *l, int *m, int *n);
/* Kronecker product p = a (x) b: p((i-1)mb+k, (j-1)nb+h) = a(i,j) (x)
 * b(k,h); p has ma*mb rows and na*nb columns, leading dimension ldp, and
 * must not overlap a or b. */
void mpkronr_(double *a, int *lda, int *ma, int *na, double *b, int *ldb,
              int *mb, int *nb, double *p, int *ldp);

/* ---- gateways (called by the host with their words set) ------------- */

/* Operator gateway for full max-plus operands: function_number holds the
 * operation code, rhs_count the operand count; the operands on the host
 * stack are replaced by the result.  Failures go through error_. */
int impmatops_(void);
/* Built-in function gateway for max-plus arguments (function_number 1..39). */
int impelm_(void);
/* Operator gateway for sparse max-plus operands (type 261): codes 1 and
 * 28..31 [A, B], 2, 18, 19 insertion, 3 extraction, 4 and 32..35 [A; B],
 * 5 A', 6, 10, 11, 14, 15 sum, 7, 12, 13, 16, 17 product, 8, 20, 21,
 * 24, 25 ==, 9, 22, 23, 26, 27 <>, 36 the product with maximising
 * entries.  A form it leaves to the host is declined: stack_top as at
 * entry, function_number negated, no result. */
int impspops_(void);
/* Function gateway of the sparse max-plus type: function_number 1 build
 * (intmpsparse_), 2 triplets (intmpspget_), 3 full form (intmpfull_), 4
 * save, 5 load; any other number builds. */
int impspelm_(void);
/* The three conversions, callable on their own with the host's words
 * set; the argument is not used.  Each returns 0. */
int intmpsparse_(void *unused);
int intmpspget_(void *unused);
int intmpfull_(void *unused);

/* ---- section "mpmore": what the operator and function codes compute ---
 *
 * impmatops_ (A operand 1, B operand 2; results of type 257 unless said):
 *   9, 27, 28   A / B: greatest X with X (x) B <= A (error 11: columns
 *               differ); 10, 29, 30  A \ B: greatest X with A (x) X <= B
 *               (error 12: rows differ).  Both leave PCZERO = +inf and
 *               PCTOP = -inf until the next gateway entry.  An empty
 *               shared dimension gives +inf everywhere.
 *   18          A ^ B: element-wise for a scalar A or a vector A with a
 *               scalar B; A^p for square A and whole p >= 0 (p - 1
 *               products, same bits as the column recurrence); negative
 *               p and complex A^p: error 999; other powers are handed to
 *               function 29 of impelm_ (function_request 6).  Error 20: A
 *               not square.
 *   17          A' (second parts negated); 11..16 comparisons, a boolean
 *               result (type 4); 36..47 the same frame, all false.
 *               Errors 57 (ordering of complexes), 60 (shapes differ).
 *   1, 23, 24   [A, B] (error 5); 4, 25, 26 [A; B] (error 6); error 14
 *               for an identity-shaped operand.
 *   3           A(i) (operands i, A), A(i, j) (operands i, j, A): error 21
 *               for an index beyond the matrix or not a positive whole
 *               number, 36 for four operands, 14 for an identity-shaped A.
 *   2, 34, 35   A(i) = B (operands i, B, A), A(i, j) = B (i, j, B, A), A
 *               normally a reference to the named target.  Growth fills
 *               with PCZERO; when A keeps its size and flag it is changed
 *               where it lies and the slot gets the in-place marker (type
 *               word -1, -1, the target's variable number, 0).  An empty B
 *               deletes.  Error 15 for inconsistent sizes.
 * impelm_: 1..7, 22..33, 35 ordinary numeric functions on the stored
 * values; 8, 9 max-plus sum and product of the entries; 10..12 diag,
 * triu, tril; 13..15 identity, random, unit matrices; 16, 17 max, min
 * (and their positions); 18 sort (increasing, with the permutation);
 * 19..21 Kronecker products; 31 clean; 36 first element; 37, 38 save
 * and load on a host file unit (see host/vembra_numerics.h for the
 * record format); 34 and 39 in the frame's section. */

/* ---- display --------------------------------------------------------- */

/* Prints the real m x n matrix x (leading dimension nx) on output unit
 * *unit in aligned columns, -inf as "-.", +inf as "Inf", NaN as "Nan".
 * *m < 0 marks the identity-shaped matrix ("eye *" heading, |m| rows).
 * *maxc: characters of an exponent-form number; *mode 1: each number's
 * form chosen by fmt_, otherwise exponent form; *ll: line length.
 * cw: a line buffer of *cwlen characters (at least *ll); iw: 2n + mn
 * integers of work.  Returns 0. */
int talg_p__(double *x, int *nx, int *m, int *n, int *maxc, int *mode, int *ll,
             int *unit, char *cw, int *iw, int *cwlen);
/* Display entry: prints the top variable of the host stack on the
 * console with talg_p__ (maxc, mode and line length from the host's
 * display words).  Returns 0. */
int inttalg_p__(void);

#ifdef __cplusplus
}
#endif

#endif
