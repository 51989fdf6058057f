// Scalar and vector max-plus kernels.  PCZERO and PCTOP are read from the
// constants record at every call, so the dual operations' swap reaches
// them; every comparison with them is an exact equality.
#include "include/tavolib/mptype.h"

namespace {

// First element of a strided walk: negative strides start at the far end.
inline int first_index(int n, int inc) { return inc < 0 ? (1 - n) * inc : 0; }

} // namespace

// PCZERO absorbs whatever it is added to. Without the test, -inf plus +inf would give NaN instead
// of PCZERO.
extern "C" double mpadd_(double *a, double *b) {
    const double zero = mpconst_.pczero;
    if (*a == zero || *b == zero)
        return zero;
    return *a + *b;
}

// Returns max(s, a + b) without storing it, so callers assign the result back to their
// accumulator. A term with a PCZERO factor leaves s as it was.
extern "C" double mpaddmul_(double *s, double *a, double *b) {
    const double zero = mpconst_.pczero;
    if (*a == zero || *b == zero)
        return *s;
    double t = *a + *b;
    return *s < t ? t : *s;
}

extern "C" void mpdscal_(int *n, double *a, double *x, int *incx) {
    // A zero or negative stride leaves x untouched, whereas mpwscal_ walks a negative stride from
    // the far end.
    if (*n <= 0 || *incx <= 0)
        return;
    const double zero = mpconst_.pczero;
    // The factor is copied before the loop, so a may point at an element of x.
    const double s = *a;
    auto scale = [&](double &v) { v = (v == zero || s == zero) ? zero : v + s; };
    if (*incx == 1) {
        // The remainder goes first so that the unrolled loop runs in whole groups of five: n = 12
        // handles 0 and 1, then 2 to 6, then 7 to 11.
        int lead = *n % 5;
        for (int k = 0; k < lead; ++k)
            scale(x[k]);
        for (int k = lead; k < *n; k += 5) {
            scale(x[k]);
            scale(x[k + 1]);
            scale(x[k + 2]);
            scale(x[k + 3]);
            scale(x[k + 4]);
        }
        return;
    }
    for (long k = 0; k < long(*n) * *incx; k += *incx)
        scale(x[k]);
}

extern "C" void mpwscal_(int *n, double *sr, double *ss, double *xr, double *xs, int *incx) {
    if (*n <= 0)
        return;
    // mpwmul_ reads all inputs first, so the result may overwrite x.
    long k = first_index(*n, *incx);
    // The factor is read again through sr and ss for each element, so it must not lie inside x.
    for (int i = 0; i < *n; ++i, k += *incx)
        mpwmul_(sr, ss, &xr[k], &xs[k], &xr[k], &xs[k]);
}

extern "C" double mpddot_(int *n, double *x, int *incx, double *y, int *incy) {
    const double zero = mpconst_.pczero;
    const double top = mpconst_.pctop;
    double s = zero;
    if (*n <= 0)
        return s;
    // PCZERO is tested before PCTOP, so a pair holding both is skipped. For x = (1, -inf, 2) and y
    // = (3, +inf, 0) under the usual constants, the terms are 4, skipped and 2, and the result is
    // 4.
    auto term = [&](double a, double b) {
        if (a == zero || b == zero)
            return;
        if (a != top && b != top) {
            double t = a + b;
            if (s < t)
                s = t;
        } else {
            s = top;
        }
    };
    if (*incx == 1 && *incy == 1) {
        for (int k = 0; k < *n; ++k)
            term(x[k], y[k]);
        return s;
    }
    // For n = 4 and stride -2 the first index is 6, and the walk visits 6, 4, 2, 0.
    long ix = first_index(*n, *incx), iy = first_index(*n, *incy);
    for (int k = 0; k < *n; ++k, ix += *incx, iy += *incy)
        term(x[ix], y[iy]);
    return s;
}

extern "C" double mnddot_(int *n, double *x, int *incx, double *y, int *incy) {
    // The empty minimum is the top of the order under the current record.
    if (*n <= 0)
        return mpconst_.pctop;
    long ix = first_index(*n, *incx), iy = first_index(*n, *incy);
    // The first pair seeds the minimum, which is why n <= 0 has to return earlier. Sums go through
    // mpadd_, so PCZERO still absorbs: x = (2, -inf) and y = (3, 7) give 5, then -inf, and the
    // result is -inf.
    double s = mpadd_(&x[ix], &y[iy]);
    for (int k = 1; k < *n; ++k) {
        ix += *incx;
        iy += *incy;
        double t = mpadd_(&x[ix], &y[iy]);
        if (s > t)
            s = t;
    }
    return s;
}

// Stores max(x, y) in y. The negated comparison also holds when either value is NaN, so x then
// replaces y: a NaN in y is overwritten, and one in x is passed on.
extern "C" void mpdadd_(int *n, double *x, int *incx, double *y, int *incy) {
    if (*n <= 0)
        return;
    long ix = first_index(*n, *incx), iy = first_index(*n, *incy);
    for (int k = 0; k < *n; ++k, ix += *incx, iy += *incy)
        if (!(x[ix] < y[iy]))
            y[iy] = x[ix];
}

// The minimum counterpart of mpdadd_, with the same treatment of NaN.
extern "C" void mndadd_(int *n, double *x, int *incx, double *y, int *incy) {
    if (*n <= 0)
        return;
    long ix = first_index(*n, *incx), iy = first_index(*n, *incy);
    for (int k = 0; k < *n; ++k, ix += *incx, iy += *incy)
        if (!(x[ix] > y[iy]))
            y[iy] = x[ix];
}

// Selector 1 takes the maximum; every other value takes the minimum.
extern "C" void mdadd_(int *sel, int *n, double *x, int *incx, double *y, int *incy) {
    if (*sel == 1)
        mpdadd_(n, x, incx, y, incy);
    else
        mndadd_(n, x, incx, y, incy);
}

extern "C" void mpchsgn_(int *n, double *z, double *x, int *incx) {
    if (*n <= 0 || *incx <= 0)
        return;
    // Elements equal to z keep their sign. With z = -inf, (3, -inf, +inf) becomes (-3, -inf,
    // -inf). The copy lets z point into x.
    const double keep = *z;
    auto flip = [&](double &v) {
        if (v != keep)
            v = -v;
    };
    if (*incx == 1) {
        int lead = *n % 5;
        for (int k = 0; k < lead; ++k)
            flip(x[k]);
        for (int k = lead; k < *n; k += 5) {
            flip(x[k]);
            flip(x[k + 1]);
            flip(x[k + 2]);
            flip(x[k + 3]);
            flip(x[k + 4]);
        }
        return;
    }
    for (long k = 0; k < long(*n) * *incx; k += *incx)
        flip(x[k]);
}

extern "C" void mpddif_(int *n, double *x, int *incx, double *y, int *incy, double *z) {
    if (*n < 1)
        return;
    // Where x equals z, y is left alone: with z = -inf, x = (2, -inf) and y = (5, 4) give (3, 4).
    const double keep = *z;
    long ix = first_index(*n, *incx), iy = first_index(*n, *incy);
    for (int k = 0; k < *n; ++k, ix += *incx, iy += *incy)
        if (x[ix] != keep)
            y[iy] -= x[ix];
}

// A max-plus power is an ordinary product, so 3 to the power 4 is 12. Exponent 0 is tested before
// PCZERO, so PCZERO to the power 0 gives the unit 0.0. The PCZERO test keeps -inf times a negative
// exponent from becoming +inf.
extern "C" void mpdipowe_(double *v, int *p, double *r, int *ierr) {
    if (*p == 1)
        *r = *v;
    else if (*p == 0)
        *r = 0.0;
    else if (*v != mpconst_.pczero)
        *r = *v * *p;
    else
        *r = mpconst_.pczero;
    *ierr = 0;
}

// Follows the same order of cases as mpdipowe_ with a real exponent: 3 to the power 0.5 is 1.5.
// The result is real, so the second part is PCZERO and cflag is 0.
extern "C" void mpddpowe_(double *v, double *p, double *rr, double *rs, int *ierr, int *cflag) {
    if (*p == 1.0)
        *rr = *v;
    else if (*p == 0.0)
        *rr = 0.0;
    else if (*v != mpconst_.pczero)
        *rr = *v * *p;
    else
        *rr = mpconst_.pczero;
    *rs = mpconst_.pczero;
    *ierr = 0;
    *cflag = 0;
}

extern "C" void mpddpow1_(int *n, double *v, int *incv, double *p, int *incp, double *rr,
                          double *rs, int *incr, int *ierr, int *cflag) {
    *ierr = 0;
    *cflag = 0;
    if (*n <= 0)
        return;
    // A stride of 0 for p is valid here: its index stays at 0 and one exponent serves the whole
    // vector.
    long iv = first_index(*n, *incv), ip = first_index(*n, *incp), ir = first_index(*n, *incr);
    for (int k = 0; k < *n; ++k, iv += *incv, ip += *incp, ir += *incr) {
        int e = 0, f = 0;
        mpddpowe_(&v[iv], &p[ip], &rr[ir], &rs[ir], &e, &f);
        if (f > *cflag)
            *cflag = f;
    }
}
