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

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* VEMBRA_NUMERICS_H */
