/*
 * vembra_numerics.h -- the host's numeric and output routines that the
 * gateways call.  Implemented in libvembra (vembra/numerics/).
 *
 * Every routine takes its arguments by address; stack positions are
 * 1-based as in libvembra.h; character arguments carry a trailing hidden
 * length.  None of them allocates on behalf of the caller or keeps a
 * pointer after returning.
 */
#ifndef VEMBRA_NUMERICS_H
#define VEMBRA_NUMERICS_H

#ifdef __cplusplus
extern "C" {
#endif

/* ---- vector routines (section "mptype") ----------------------------- */

/* y <- x for n doubles along strides.  A negative stride walks from the
 * far end (element (1-n)*inc + 1 first), so copying a block up with both
 * strides -1 (or down with both +1) is safe when the two overlap.
 * Nothing when n <= 0. */
void dcopy_(int *n, double *x, int *incx, double *y, int *incy);
/* x(k) <- *value for n elements; nothing when n <= 0 or incx <= 0. */
void dset_(int *n, double *value, double *x, int *incx);
/* x(k) <- *a * x(k) (ordinary product); nothing when n <= 0 or incx <= 0. */
void dscal_(int *n, double *a, double *x, int *incx);
/* Integer copy, same stride rules as dcopy_. */
void icopy_(int *n, int *x, int *incx, int *y, int *incy);
/* x(k) <- *value for n integers; nothing when n <= 0 or incx <= 0. */
void iset_(int *n, int *value, int *x, int *incx);
/* Copies the m x n block a (leading dimension lda) into b (ldb).  Safe
 * in place when a == b and lda == ldb. */
void dmcopy_(double *a, int *lda, double *b, int *ldb, int *m, int *n);
/* b (n x m, leading dimension ldb) <- transpose of the m x n block a;
 * a and b must not overlap. */
void mtran_(double *a, int *lda, double *b, int *ldb, int *m, int *n);
/* Ordinary sum of the n elements (0 when n <= 0 or incx <= 0). */
double dsum_(int *n, double *x, int *incx);
/* Sum of absolute values, as the standard BLAS routine. */
double dasum_(int *n, double *x, int *incx);
/* Nearest integer, halves away from zero; saturates at the int range,
 * NaN gives 0. */
int i_dnnt(double *x);
/* Machine parameters as LAPACK's dlamch: "e" eps, "s" safe minimum,
 * "b" base, "p" eps*base, "n" digits, "r" rounding, "m" emin, "u"
 * underflow, "l" emax, "o" overflow.  Case is ignored; other letters 0. */
double dlamch_(char *cmach, unsigned long cmach_len);
/* Number of elements of the range start:step:end, the values start and
 * start + k*step (k = 1, 2, ...) that do not pass end, an end missed only
 * by the rounding of the bounds included.  0 for a zero step, a NaN or a
 * step walking away from end; 1 when start equals end or the step is
 * infinite; LLONG_MAX for a range without end (an infinite bound and a
 * finite step) or beyond 2^62 elements. */
long long vembra_range_count(double start, double step, double end);
/* Copies src (srclen characters) into dst (dstlen characters); when src
 * is shorter the rest of dst is filled with NUL characters, when longer
 * it is cut to dstlen - 1 characters and NUL-terminated. */
void s_copy(char *dst, const char *src, long dstlen, long srclen);

/* ---- stack routines --------------------------------------------------- */

/* When the top variable is a reference (negative type word: position,
 * variable number), copies the referenced value into the top slot so
 * that the slot holds a value.  Error 17 when it does not fit. */
void ref2val_(void);
/* Creates, at variable number *position, an integer matrix of *m x *n
 * (type word 8, data right after the four header words) and stores the
 * integer position of its first element in *lr; sets
 * variable_start(*position + 1).  Returns nonzero on success; 0 after
 * reporting error 17 (error_word holds the overflow) or a bad shape. */
int crewimat_(char *fname, int *position, int *m, int *n, int *lr,
              unsigned long fname_len);

/* ---- output ------------------------------------------------------------ */

/* Writes one line (len characters, trailing blanks dropped) on output
 * unit *lunit; every unit is the host console.  *io <- 0, or -1 when the
 * display has been stopped (the line budget of outlimit_ ran out) and
 * nothing was written. */
int basout_(int *io, int *lunit, char *string, unsigned long len);
/* Column-block heading of a matrix display: a blank line, " column c1
 * to c2" (" column c1" when equal) and a blank line, through basout_.
 * *io as basout_. */
int blktit_(int *lunit, int *c1, int *c2, int *io);
/* Sets the line budget of basout_: after *lines more lines every basout_
 * reports -1; a negative value (the default) means no limit. */
void outlimit_(int *lines);
/* Chooses the display form of the non-negative number *a for *maxc
 * characters: *typ 2 fixed with *w characters and *d decimals, 1
 * exponent form (*w = *maxc), -1 infinite, -2 NaN. */
int fmt_(double *a, int *maxc, int *typ, int *w, int *d);
/* Writes *x in the fixed form "(Fw.d)" into out (*w characters, right
 * aligned; d = 0 writes no decimal point); asterisks when it does not
 * fit.  out must hold *w characters. */
void fmtfixed_(double *x, int *w, int *d, char *out, unsigned long out_len);
/* Writes *x in the exponent form "1PDw.d" (one digit before the point,
 * d after, exponent letter D: "1.234D+05", "1.234+105" for three-digit
 * exponents) into out, *w characters right aligned; asterisks when it
 * does not fit.  Infinities and NaN write "Infinity", "-Infinity", "NaN". */
void fmt1pd_(double *x, int *w, int *d, char *out, unsigned long out_len);
/* Writes *x as list-directed output does (a blank, then the shortest text
 * that reads back exactly; "Infinity", "-Infinity", "NaN") into out,
 * NUL-terminated; returns the characters written (without the NUL). */
int dlistfmt_(double *x, char *out, unsigned long out_len);

/* ==== section "mpmore": index lists, numeric functions, test matrices,
 * ==== matrix exponential, random numbers, sort, save and load ========= */

/* ---- index lists ------------------------------------------------------ */

/* Turns the index variable whose header is at integer position *il (a
 * reference is followed) into 1-based positions for a dimension of *siz
 * elements.  Accepted: a real full matrix of positive whole numbers (any
 * algebra), a boolean matrix (the positions of its true elements), the
 * whole-range index (identity-shaped: 1..*siz) and the compact loop range.
 * The list is written from integer position *ilr = iadr(*lw); *lw then
 * moves past it.  *mi <- the count, *mx <- the largest position (0 when
 * none; *siz for the whole range).  With *iopt = 11 the whole range gives
 * a negative count (the list is written all the same).  Positions beyond
 * *siz are listed: the caller checks *mx.  Failure: error 21 (not a
 * positive whole number, complex, or not an index type) or 17 (no room
 * below the named area) through error_, error_word positive; on success
 * error_word is 0. */
void indxg_(int *il, int *siz, int *ilr, int *mi, int *mx, int *lw, int *iopt);
/* The complement: the positions of 1..*siz that the index variable does
 * not name, increasing.  A named position beyond *siz is error 21. */
void indxgc_(int *il, int *siz, int *ilr, int *mi, int *mx, int *lw);

/* ---- scalar and vector functions -------------------------------------- */

/* sqrt(a^2 + b^2) without overflow. */
double pythag_(double *a, double *b);
/* Nearest whole number, halves away from zero. */
double round_(double *x);
/* Truncation toward zero. */
double d_int(double *x);
/* y(k) <- floor(x(k)) / ceil(x(k)) for n elements along the strides
 * (negative strides walk from the far end); y may be x. */
void vfloor_(int *n, double *x, int *incx, double *y, int *incy);
void vceil_(int *n, double *x, int *incx, double *y, int *incy);
/* Complex square root, logarithm and arc tangent of (xr, xi) into
 * (yr, yi), principal branches.  watan_ is infinite at (0, +-1): callers
 * refuse those points. */
void wsqrt_(double *xr, double *xi, double *yr, double *yi);
void wlog_(double *xr, double *xi, double *yr, double *yi);
void watan_(double *xr, double *xi, double *yr, double *yi);

/* ---- test matrices (n x n into a, leading dimension lda) -------------- */

/* Hilbert matrix: a(i, j) = 1 / (i + j - 1). */
void hilber_(double *a, int *lda, int *n);
/* Frank matrix: a(i, j) = n + 1 - max(i, j) for j >= i - 1, else 0;
 * nothing for n <= 0. */
void franck_(double *a, int *lda, int *n);
/* Magic square of order n (rows, columns and both diagonals sum to
 * n(n^2 + 1)/2); nothing for n <= 0 and for n = 2, which has none. */
void magic_(double *a, int *lda, int *n);

/* ---- matrix exponential ------------------------------------------------ */

/* ea <- exp(a) for the n x n matrix a, by scaling and squaring with the
 * degree-6 Pade approximant.  work: 5 n^2 doubles; iwork: n integers.
 * ea may be a (same leading dimension).  *ierr <- 0 on success; 1 an
 * entry is not finite, 2 the approximant's denominator is singular, 3 the
 * result overflows; ea is then untouched. */
void dexpm1_(int *n, double *a, int *lda, double *ea, int *ldea,
             double *work, int *iwork, int *ierr);
/* Complex form, parts as separate arrays; work: 10 n^2 doubles. */
void wexpm1_(int *n, double *ar, double *ai, int *lda, double *ear, double *eai,
             int *ldea, double *work, int *iwork, int *ierr);

/* ---- random numbers and sorting ---------------------------------------- */

/* Next value of the uniform generator, in [0, 1); advances *seed (a 31-bit
 * multiplicative-congruential sequence; any seed, 0 and negatives
 * included, is valid).  The same seed gives the same values everywhere. */
double urand_(int *seed);
/* Sorts x(1..n) in place, increasing (ties keep their order, NaN last),
 * as the host sorts plain values; index(k) <- the original 1-based
 * position of the k-th value.
 * Nothing when n <= 0. */
void dsort_(double *x, int *n, int *index);

/* ---- arguments and hand-offs ------------------------------------------- */

/* Checks that variable *lw holds a real 1 x 1 full matrix (any algebra;
 * a reference is followed) and stores its double position in *lr;
 * returns 1.  Otherwise sets error_word to the argument's position
 * (*lw - (*topk - rhs_count)), reports error 53 (not a matrix), 52
 * (complex) or 89 (not 1 x 1) and returns 0.  fname is for messages. */
int getscalar_(char *fname, int *topk, int *lw, int *lr, unsigned long fname_len);
/* Records the name of the host function that function_request -1 asks
 * the host to run; *position is the argument's variable number. */
void funnam_(char *name, int *position, unsigned long name_len);
/* The name last given to funnam_ ("" before any), owned by the host. */
const char *vembra_requested_function(void);
/* Operations on the polynomial types: this host has none, so it reports
 * "polynomials are not supported" (cerro) and returns 0. */
int polops_(void);

/* ---- file units, save and load ----------------------------------------- */

/* Opens path and returns its unit number (>= 1), or 0 when it cannot be
 * opened (vembra_unit_message says why).  Modes:
 *   "rb"  reads a regular file (a device or pipe is refused);
 *   "wb"  replaces path as vembra_replace_begin does (host/vembra_files.h):
 *         what is written reaches path only when the unit is closed, so a
 *         failed or interrupted write leaves the old file as it was;
 *   "ab"  appends to a regular file, created when missing. */
int vembra_unit_open(const char *path, const char *mode);
/* The reason of the last failed vembra_unit_open or vembra_unit_close. */
const char *vembra_unit_message(void);
/* Closes a unit, and for "wb" puts the new content in place; 0 on success,
 * -1 when it was not open or closing (or the replacement) failed. */
int vembra_unit_close(int unit);
/* Closes a unit without putting a "wb" unit's content in place: the file
 * keeps its old content.  0 on success, -1 when it was not open. */
int vembra_unit_discard(int unit);
/* Appends the variable whose header is at *il (a reference is followed)
 * to unit *unit as one record: "VEMVAR1\n", int32 0x01020304 (byte
 * order), int32 w (words), then the w 32-bit words of the variable as it
 * lies in the arena, header first, doubles bit for bit.  Full matrices of
 * any algebra, booleans and sparse matrices can be saved.  *ierr <- 0, or
 * nonzero after the failure was reported (cerro). */
void savemat_(int *unit, int *il, int *ierr);
/* Reads the next record of *unit into the arena from header position
 * *il; *size <- its size in words.  Error 17 when it does not fit below
 * the named area; a record that is not one, truncated or inconsistent
 * with its own header is refused (cerro).  *ierr <- 0 on success. */
void loadmat_(int *unit, int *il, int *size, int *ierr);

/* ==== section "sparse": the host's sparse max-plus arithmetic and the
 * ==== builds of sparse matrices from full data and from triplets ======
 *
 * Sparse matrices are in the kernel form of the sparse max-plus kernels
 * (include/tavolib/mptype.h): an index array of m row counts followed by
 * the column index of every stored entry, row by row, columns strictly
 * increasing within a row; values in the same order.  The complex routines
 * take first and second parts as separate arrays and compute in max-plus
 * complex arithmetic: (ar, as) (+) (br, bs) = (max(ar, br), max(as, bs)),
 * (ar, as) (x) (br, bs) = (max(ar(x)br, as(x)bs), max(ar(x)bs, as(x)br)),
 * the scalar (x) giving -inf when a factor is -inf.  A flag ita / itb of 0
 * says the operand is real: its second-part array is not read and counts
 * as -inf everywhere.  None of them allocates. */

/* C <- A (+) B, both m x n; nelc: capacity in, stored count out; every
 * position stored in A or B is stored in C.  *ierr <- 0, or 1 when the
 * capacity is too small (C is then incomplete). */
void wspasp_(int *m, int *n, double *ar, double *ai, int *nela, int *inda,
             double *br, double *bi, int *nelb, int *indb, double *cr, double *ci,
             int *nelc, int *indc, int *ita, int *itb, int *ierr);
/* Full C (ma x nb, ldc) <- A (x) B, A full ma x na (lda), B sparse
 * na x nb; every element of C starts from (*z, *z). */
void wsmsp_(int *ma, int *na, int *nb, double *ar, double *ai, int *lda,
            double *br, double *bi, int *nelb, int *indb, double *cr, double *ci,
            int *ldc, double *z, int *ita, int *itb);
/* Full C (ma x nb, ldc) <- A (x) B, A sparse ma x na, B full na x nb
 * (ldb); C starts from (*z, *z). */
void wspms_(int *ma, int *na, int *nb, double *ar, double *ai, int *nela, int *inda,
            double *br, double *bi, int *ldb, double *cr, double *ci, int *ldc,
            double *z, int *ita, int *itb);
/* Sparse C (ma x nb) <- A (x) B, both sparse, with the structure of the
 * real product: every reached position stored, columns increasing.
 * Work: rb na + 1 and rc ma + 1 integers, xr and xi nb doubles, mark nb
 * integers.  nelc: capacity in, count out; *ierr 1 when it is too small. */
void wspmsp_(int *ma, int *na, int *nb, double *ar, double *ai, int *nela, int *inda,
             double *br, double *bi, int *nelb, int *indb, double *cr, double *ci,
             int *nelc, int *indc, int *rb, int *rc, double *xr, double *xi, int *mark,
             int *ita, int *itb, int *ierr);
/* (xr, xi)(k) <- (sr, si) (x) (xr, xi)(k) for n elements along *incx
 * (a negative stride walks from the far end); nothing when n <= 0. */
void wscal_(int *n, double *sr, double *si, double *xr, double *xi, int *incx);

/* Sorts a(1..n) increasing; ties keep their order.  When *iflag is 1,
 * perm(k) <- the original 1-based position of the k-th value (perm is
 * written in any case: it is also the work array).  Nothing when
 * n <= 0. */
void isort1_(int *a, int *n, int *perm, int *iflag);
/* x(k) <- x(perm(k)) for k = 1..n, in place; perm is a permutation of
 * 1..n and is given back unchanged. */
void dperm_(double *x, int *n, int *perm);

/* Sparse form of the full m x n matrix a (leading dimension m): every
 * element that differs from *zero is stored (NaN included), row by row.
 * ind: m + m*n integers of room, r: m*n doubles; *nel <- the count.  r
 * and ind must not overlap a. */
void dful2sp_(int *m, int *n, double *a, int *nel, int *ind, double *r, double *zero);
/* Complex form: an element is left out when both parts equal (zr, zi). */
void wful2sp_(int *m, int *n, double *ar, double *ai, int *nel, int *ind,
              double *rr, double *ri, double *zr, double *zi);

/* Sparse matrix from nel triplets: ij holds the rows (ij(1..nel)) then
 * the columns (ij(nel+1..2 nel)) of a nel x 2 matrix, v the values.  Every
 * listed position is stored, whatever its value; repeated positions are
 * stored once with the max-plus sum (maximum, NaN winning) of their
 * values.  *m, *n: the size, or -1 each to take the largest row and
 * column (0 x 0 without triplets).  The values are sorted in place into
 * storage order (v(1..*nel) on return) and ind receives the index array
 * (*m + nel integers of room); *nel <- the stored count.  work: *lw
 * integers, at least m + nel.  *ierr <- 0; 1 a position below 1 (entier_
 * marks every number that is no whole 32-bit integer so) or beyond a
 * given size; 2 work too small; 3 a size whose index array would not fit
 * 32 bits.  On an error nothing but work is written. */
void dij2sp_(int *m, int *n, int *nel, int *ij, double *v, int *ind, int *lw,
             int *work, int *ierr);
/* Complex form: repeated positions combine part by part. */
void wij2sp_(int *m, int *n, int *nel, int *ij, double *vr, double *vi, int *ind,
             int *lw, int *work, int *ierr);
/* Boolean form: v(k) nonzero is true; false triplets are left out and
 * repeated positions are true when one of them is.  No values result. */
void lij2sp_(int *m, int *n, int *nel, int *ij, int *v, int *ind, int *lw, int *work,
             int *ierr);

/* s(k) <- d(k) for n doubles when d(k) is a whole number in the 32-bit
 * range; INT_MIN otherwise (NaN, infinite, fractional, too large), which
 * no valid position equals.  s may be d (the ints are packed in place). */
void entier_(int *n, double *d, int *s);
/* dy <- dx converted to doubles, strides as dcopy_; dy may start where
 * dx starts (the ints are widened in place). */
void int2db_(int *n, int *dx, int *incx, double *dy, int *incy);

/* ==== section "sparse structure": transposition, concatenation,
 * ==== extraction, insertion, comparison, save and load of sparse
 * ==== matrices =======================================================
 *
 * Kernel form as in the section above.  Results always have strictly
 * increasing columns in each row.  These routines serve the sparse
 * max-plus gateway, so a position that is not stored holds minus infinity
 * (complex: both parts; a real operand, flag 0, has no second parts and
 * its second-part argument is not read).  A count argument below 0 for an
 * index list means all rows (or columns) in order; the list is then not
 * read.  None of them allocates. */

/* Transpose of the m x n matrix (a, ind) into (at, indt), n x m: indt has
 * n + nel integers of room.  ptr(1..m+1): A's row starts (ptr(1) = 1,
 * ptr(i+1) = ptr(i) + row count i); work: n + 1 integers.  The complex
 * form moves the second parts along (no conjugation). */
void dspt_(int *m, int *n, double *a, int *nel, int *ind, int *ptr, double *at, int *work,
           int *indt);
void wspt_(int *m, int *n, double *ar, double *ai, int *nel, int *ind, int *ptr, double *atr,
           double *ati, int *work, int *indt);

/* [A, B] (*dir 0, equal row counts) or [A; B] (*dir 1, equal column
 * counts) into (c, indc); indc has (rows of the result) + nela + nelb
 * integers of room, c nela + nelb values; *nelc <- the stored count. */
void dspcsp_(int *dir, int *ma, int *na, double *a, int *nela, int *inda, int *mb, int *nb,
             double *b, int *nelb, int *indb, double *c, int *nelc, int *indc);
void wspcsp_(int *dir, int *ma, int *na, double *ar, double *ai, int *nela, int *inda, int *mb,
             int *nb, double *br, double *bi, int *nelb, int *indb, double *cr, double *ci,
             int *nelc, int *indc, int *ita, int *itb);

/* R <- A(ir, jc): row k of R is row ir(k) of A, column l of R is column
 * jc(l) of A; repeated numbers repeat rows or columns, in any order.  The
 * lists must lie in 1..m and 1..n.  *mr, *nrr <- the result's size.
 * *nelr: capacity in (indr has *mr + capacity integers of room, r the
 * capacity in values), stored count out.  work: m + n + 2 integers.
 * *ierr <- 0, 1 when the capacity is too small (R incomplete), 2 when a
 * listed number lies outside A.  The
 * cost is the entries moved when jc is increasing or all columns, and
 * the list length per selected row otherwise. */
void dspe2_(int *m, int *n, double *a, int *nel, int *ind, int *ir, int *nr, int *jc, int *nc,
            int *mr, int *nrr, double *r, int *nelr, int *indr, int *work, int *ierr);
void wspe2_(int *m, int *n, double *ar, double *ai, int *nel, int *ind, int *ir, int *nr, int *jc,
            int *nc, int *mr, int *nrr, double *rr, double *ri, int *nelr, int *indr, int *work,
            int *ierr);

/* A(:): the index array of A as one column of *mn = m * n rows into indr
 * (*mn + nel integers), and A's values (both parts) reordered in place
 * into that column's order (column by column).  work: 3 nel integers.
 * Nothing is written when *mn is not m * n. */
void dspmat_(int *m, int *n, double *a, int *nel, int *ind, int *mn, int *indr, int *work);
void wspmat_(int *m, int *n, double *ar, double *ai, int *nel, int *ind, int *mn, int *indr,
             int *work);

/* R (*mr x *nr, at least A's size) <- A with R(i, j) = B for the listed
 * rows and columns (count < 0: all of R's rows or columns).  B full:
 * mb x nb with mb * nb equal to the block's size, its elements taken
 * column by column, one row list element after the other; an element
 * equal to minus infinity (complex: both parts) removes the position.
 * B sparse (dspisp_): its stored entries are stored, its unstored
 * positions in the block are removed (work is not read).  A number
 * repeated in a list: the last occurrence gives the value.  Cost: the
 * entries of A and of the block, with a scan of a list per block row
 * and column when the list is not increasing.
 * *nelr: capacity in (indr has *mr + capacity integers), count out.
 * *ierr <- 0; 1 capacity too small; 2 the lists or B do not fit (a
 * position outside R, or B's size). */
void dspis_(int *ma, int *na, double *a, int *nela, int *inda, int *i, int *ni, int *j, int *nj,
            int *mb, int *nb, double *b, int *mr, int *nr, double *r, int *nelr, int *indr,
            int *ierr);
void wspis_(int *ma, int *na, double *ar, double *ai, int *nela, int *inda, int *i, int *ni, int *j,
            int *nj, int *mb, int *nb, double *br, double *bi, int *mr, int *nr, double *rr,
            double *ri, int *nelr, int *indr, int *ierr, int *ita, int *itb);
void dspisp_(int *ma, int *na, double *a, int *nela, int *inda, int *i, int *ni, int *j, int *nj,
             int *mb, int *nb, double *b, int *nelb, int *indb, int *mr, int *nr, double *r,
             int *nelr, int *indr, int *work, int *ierr);
void wspisp_(int *ma, int *na, double *ar, double *ai, int *nela, int *inda, int *i, int *ni,
             int *j, int *nj, int *mb, int *nb, double *br, double *bi, int *nelb, int *indb,
             int *mr, int *nr, double *rr, double *ri, int *nelr, int *indr, int *work, int *ierr,
             int *ita, int *itb);

/* The 1-based position of the LAST occurrence of *number in list(1..*count)
 * (so a repeated index behaves as repeated assignments), 0 when absent. */
int findl_(int *number, int *list, int *count);

/* Element-wise comparison into a boolean sparse matrix (indc, no values):
 * *op 50 equality, 119 inequality.  The result has A's shape, or B's when
 * A has one element (a one-element operand is compared with every
 * position).  Unstored positions hold minus infinity; NaN equals nothing.
 * *nelc: capacity in (indc has rows + capacity integers), count out;
 * *ierr <- 0, 1 when the capacity is too small, 2 for another *op or
 * shapes that do not agree. */
void dsosp_(int *op, int *ma, int *na, double *a, int *mb, int *nb, double *b, int *nelb,
            int *indb, int *nelc, int *indc, int *ierr);
void wsosp_(int *op, int *ma, int *na, double *ar, double *ai, int *mb, int *nb, double *br,
            double *bi, int *nelb, int *indb, int *nelc, int *indc, int *ierr, int *ita, int *itb);
void dspos_(int *op, int *ma, int *na, double *a, int *nela, int *inda, int *mb, int *nb,
            double *b, int *nelc, int *indc, int *ierr);
void wspos_(int *op, int *ma, int *na, double *ar, double *ai, int *nela, int *inda, int *mb,
            int *nb, double *br, double *bi, int *nelc, int *indc, int *ierr, int *ita, int *itb);
void dsposp_(int *op, int *ma, int *na, double *a, int *nela, int *inda, int *mb, int *nb,
             double *b, int *nelb, int *indb, int *nelc, int *indc, int *ierr);
void wsposp_(int *op, int *ma, int *na, double *ar, double *ai, int *nela, int *inda, int *mb,
             int *nb, double *br, double *bi, int *nelb, int *indb, int *nelc, int *indc,
             int *ierr, int *ita, int *itb);

/* Save and load of one sparse variable (types 5, 6, 261) as a savemat_
 * record.  savesparse_ writes the variable at header *il (a reference is
 * followed); loadsparse_ reads the next record of *unit into header *il,
 * refuses one that is not a well-formed sparse matrix (counts, columns
 * increasing and in range, sizes), and *size <- the variable's size in
 * integer positions from *il.  *ierr <- 0, nonzero after a report. */
void savesparse_(int *unit, int *il, int *ierr);
void loadsparse_(int *unit, int *il, int *size, int *ierr);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VEMBRA_NUMERICS_H */
