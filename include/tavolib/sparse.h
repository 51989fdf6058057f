/* tavolib/sparse.h -- part of tavolib.h; include that instead. */
#ifndef TAVOLIB_SPARSE_H
#define TAVOLIB_SPARSE_H

#ifdef __cplusplus
extern "C" {
#endif

/* ================================================================== */
/* Sparse max-plus kernels                                              */
/* ================================================================== */

/*
 * A sparse m x n matrix with nel stored entries is three arrays, 1-based:
 *   ind: m + nel integers: ind(1..m) the number of stored entries of each
 *        row, then the column index of every entry, row 1 first; within a
 *        row the columns are strictly increasing;
 *   a:   nel values in the same order (complex: a second array of nel
 *        second parts).
 * A position that is not stored is PCZERO.  A stored entry may hold
 * PCZERO: these kernels store every position the operands' structure
 * reaches and never drop an entry for its value.  A kernel with a sparse
 * result takes a capacity nelc (entries the caller's storage holds) and
 * returns the stored count in it; *ierr 1 says the capacity was too small
 * (the result is then incomplete; exactly the capacity is enough).
 * (x) is mpadd_ (PCZERO when a factor is PCZERO, else the sum) and
 * "c <- max(c, t)" keeps c when c >= t, else takes t.  PCZERO is read
 * from mpconst_ at every call.  No kernel checks dimensions, and none
 * allocates except mpdspmsp_ on several threads: a large product takes
 * one block of scratch for its workers, and runs on one thread, with the
 * same result, when that block cannot be had.
 */

/* C <- A (+) B, both m x n; a column stored in both holds the larger
 * value, a column stored in one keeps that value. */
void mpdspasp_(int *m, int *n, double *a, int *nela, int *inda, double *b, int *nelb,
               int *indb, double *c, int *nelc, int *indc, int *ierr);
/* Full C (ma x nb, ldc) <- A (x) B, A full ma x na (lda), B sparse
 * na x nb; every element starts from *z. */
void mpdsmsp_(int *ma, int *na, int *nb, double *a, int *lda, double *b, int *nelb,
              int *indb, double *c, int *ldc, double *z);
/* Full C (ma x nb, ldc) <- A (x) B, A sparse ma x na, B full na x nb
 * (ldb); every element starts from *z. */
void mpdspms_(int *ma, int *na, int *nb, double *a, int *nela, int *inda, double *b,
              int *ldb, double *c, int *ldc, double *z);
/* Sparse C (ma x nb) <- A (x) B, both sparse: every pair of stored
 * A(i, l), B(l, j) makes (i, j) stored.  Work: rb na + 1 integers, rc
 * ma + 1 integers (row starts of B and C on return), x nb doubles, mark
 * nb integers; what x and mark hold afterwards is unspecified (on
 * several threads the workers use their own). */
void mpdspmsp_(int *ma, int *na, int *nb, double *a, int *nela, int *inda, double *b,
               int *nelb, int *indb, double *c, int *nelc, int *indc, int *rb, int *rc,
               double *x, int *mark, int *ierr);
/* Dual product: full C(i, j) <- min(z, min over stored B(l, j) of
 * A(i, l) (x) B(l, j)), A full (lda), B sparse. */
void mndsmsp_(int *ma, int *na, int *nb, double *a, int *lda, double *b, int *nelb,
              int *indb, double *c, int *ldc, double *z);
/* Right residuation of sparse A (ma x na) by sparse B (nb x na) into full
 * C (ma x nb, ldc): C(i, j) = min(z, min over stored B(j, l) of
 * A(i, l) (x) -B(j, l)); with z = PCTOP the largest X with X (x) B <= A.
 * Work: w1 na + 1 integers, w2 na integers, bt nelb doubles, indbt
 * na + nelb integers (the negated transpose of B), af ma * na doubles (A
 * in full).  B is left as it was. */
void mpdspdrsp_(int *ma, int *na, int *nb, double *a, int *nela, int *inda, double *b,
                int *nelb, int *indb, int *w1, double *bt, int *w2, int *indbt, double *af,
                double *c, int *ldc, double *z);
/* Full r (m x n, leading dimension m) <- the sparse matrix, PCZERO where
 * nothing is stored. */
void mpdspful_(int *m, int *n, double *a, int *nel, int *ind, double *r);
/* Complex form: both parts PCZERO where nothing is stored. */
void mpwspful_(int *m, int *n, double *ar, double *as, int *nel, int *ind, double *rr,
               double *rs);
/* For each row i of the sparse m x n A and the full vector x (n): y(i) <-
 * the largest A(i, j) + x(j) over the row's stored entries (plain sums;
 * the first of equal sums wins), w(i) <- that A(i, j); an empty row gives
 * y(i) = *z, column 1 and w(i) = PCZERO.  (p, indp) <- the sparse m x n
 * marker: one entry 1.0 per row at the chosen column (indp: 2m integers,
 * p: m doubles). */
void mpdspmas_(int *m, int *n, double *a, int *nel, int *ind, double *x, double *y,
               double *z, double *p, int *indp, double *w);

/* ---- insertion: R <- A with the block (i, j) assigned from full B -------
 *
 * A is ma x na; i (ni numbers) lists rows and j (nj numbers) columns, a
 * negative count meaning all of them (the list is then not read).  B is
 * mb x nb (leading dimension mb); a 1 x 1 B is used for every position of
 * a block of more than one.  R is mr x nr (mr: ma, or the largest listed
 * row when larger; nr likewise), rows in order and columns increasing.  A
 * number listed twice takes B's row (column) of its last position; a
 * number below 1 selects nothing.  PCZERO values of B are not stored, so
 * assigning PCZERO removes an entry.  nelr: capacity in, count out.  The
 * capacity tests: the whole matrix must fit (mb * nb, or ma * na for a
 * 1 x 1 B); a listed row of all columns needs its count + 1 free slots; a
 * single entry needs 2 free slots (one spare).  *ierr 1 when a test
 * fails.  Each call of mpdspis_ first writes the record
 * " PCZERO in mpdspis=" and PCZERO on the standard output unit. */
void mpdspis_(int *ma, int *na, double *a, int *nela, int *inda, int *i, int *ni, int *j,
              int *nj, int *mb, int *nb, double *b, int *mr, int *nr, double *r, int *nelr,
              int *indr, int *ierr);
/* Complex form; ita, itb: 1 when A, B are complex (0: the second-part
 * array is not read and counts as PCZERO).  A real B: PCZERO values are
 * not stored except when B replaces the whole matrix; a complex B: every
 * value is stored except a 1 x 1 B equal to (PCZERO, PCZERO) spread over
 * the whole matrix.  Writes no record. */
void mpwspis_(int *ma, int *na, double *ar, double *as, int *nela, int *inda, int *i,
              int *ni, int *j, int *nj, int *mb, int *nb, double *br, double *bs, int *mr,
              int *nr, double *rr, double *rs, int *nelr, int *indr, int *ierr, int *ita,
              int *itb);

#ifdef __cplusplus
}
#endif

#endif
