// Matrix exponential of the host: scaling and squaring with the diagonal
// Pade approximant of degree 6 (Moler and Van Loan, "Nineteen dubious
// ways", method 3).  Real and complex versions share one template; the
// complex one works on interleaved copies in the caller's work space.
#include "host/vembra_numerics.h"

#include <cmath>
#include <complex>

namespace {

constexpr int kPadeDegree = 6;

template <class T> double magnitude(const T &v) { return std::abs(v); }

// One-norm of the n x n matrix x (leading dimension n); -1 when an entry
// is not finite.
template <class T> double one_norm(const T *x, int n) {
    double best = 0.0;
    for (int j = 0; j < n; ++j) {
        double s = 0.0;
        for (int i = 0; i < n; ++i) {
            double v = magnitude(x[i + j * n]);
            if (!std::isfinite(v))
                return -1.0;
            s += v;
        }
        best = s > best ? s : best;
    }
    return best;
}

template <class T> void multiply(const T *a, const T *b, T *c, int n) {
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            T s = T(0);
            for (int k = 0; k < n; ++k)
                s += a[i + k * n] * b[k + j * n];
            c[i + j * n] = s;
        }
}

// Solves d x = b in place (b becomes x) by Gaussian elimination with
// partial pivoting; d is destroyed.  False when d is singular.
template <class T> bool solve(T *d, T *b, int *pivot, int n) {
    for (int k = 0; k < n; ++k) {
        int p = k;
        for (int i = k + 1; i < n; ++i)
            if (magnitude(d[i + k * n]) > magnitude(d[p + k * n]))
                p = i;
        if (magnitude(d[p + k * n]) == 0.0)
            return false;
        pivot[k] = p;
        if (p != k) {
            for (int j = 0; j < n; ++j) {
                std::swap(d[k + j * n], d[p + j * n]);
                std::swap(b[k + j * n], b[p + j * n]);
            }
        }
        for (int i = k + 1; i < n; ++i) {
            T f = d[i + k * n] / d[k + k * n];
            if (f == T(0))
                continue;
            for (int j = k; j < n; ++j)
                d[i + j * n] -= f * d[k + j * n];
            for (int j = 0; j < n; ++j)
                b[i + j * n] -= f * b[k + j * n];
        }
    }
    for (int j = 0; j < n; ++j)
        for (int i = n - 1; i >= 0; --i) {
            T s = b[i + j * n];
            for (int k = i + 1; k < n; ++k)
                s -= d[i + k * n] * b[k + j * n];
            b[i + j * n] = s / d[i + i * n];
        }
    return true;
}

// x (n x n, leading dimension n) becomes exp(x).  work: 4 n^2 values.
template <class T> int expm_in_place(T *x, int n, T *work, int *pivot) {
    int nn = n * n;
    double norm = one_norm(x, n);
    if (norm < 0.0)
        return 1;
    // Scale so that the norm is at most 1/2, where the approximant is
    // accurate to machine precision.
    int squarings = 0;
    if (norm > 0.5) {
        squarings = int(std::ceil(std::log2(norm / 0.5)));
        double f = std::ldexp(1.0, -squarings);
        for (int k = 0; k < nn; ++k)
            x[k] *= f;
    }
    T *power = work, *num = work + nn, *den = work + 2 * nn, *tmp = work + 3 * nn;
    for (int k = 0; k < nn; ++k) {
        power[k] = x[k];
        num[k] = den[k] = T(0);
    }
    for (int i = 0; i < n; ++i)
        num[i + i * n] = den[i + i * n] = T(1);
    double c = 1.0;
    for (int k = 1; k <= kPadeDegree; ++k) {
        c *= double(kPadeDegree - k + 1) / double(k * (2 * kPadeDegree - k + 1));
        double sign = (k % 2 == 0) ? 1.0 : -1.0;
        for (int e = 0; e < nn; ++e) {
            num[e] += c * power[e];
            den[e] += sign * c * power[e];
        }
        if (k < kPadeDegree) {
            multiply(power, x, tmp, n);
            for (int e = 0; e < nn; ++e)
                power[e] = tmp[e];
        }
    }
    if (!solve(den, num, pivot, n))
        return 2;
    for (int s = 0; s < squarings; ++s) {
        multiply(num, num, tmp, n);
        for (int e = 0; e < nn; ++e)
            num[e] = tmp[e];
    }
    for (int e = 0; e < nn; ++e) {
        if (!std::isfinite(magnitude(num[e])))
            return 3;
        x[e] = num[e];
    }
    return 0;
}

} // namespace

extern "C" void dexpm1_(int *n, double *a, int *lda, double *ea, int *ldea,
                        double *work, int *iwork, int *ierr) {
    int order = *n;
    *ierr = 0;
    if (order <= 0)
        return;
    double *x = work;
    for (int j = 0; j < order; ++j)
        for (int i = 0; i < order; ++i)
            x[i + j * order] = a[i + j * *lda];
    *ierr = expm_in_place(x, order, work + order * order, iwork);
    if (*ierr != 0)
        return;
    for (int j = 0; j < order; ++j)
        for (int i = 0; i < order; ++i)
            ea[i + j * *ldea] = x[i + j * order];
}

extern "C" void wexpm1_(int *n, double *ar, double *ai, int *lda, double *ear, double *eai,
                        int *ldea, double *work, int *iwork, int *ierr) {
    int order = *n;
    *ierr = 0;
    if (order <= 0)
        return;
    // std::complex<double> is layout-compatible with two doubles.
    auto *x = reinterpret_cast<std::complex<double> *>(work);
    for (int j = 0; j < order; ++j)
        for (int i = 0; i < order; ++i)
            x[i + j * order] = {ar[i + j * *lda], ai[i + j * *lda]};
    *ierr = expm_in_place(x, order, x + order * order, iwork);
    if (*ierr != 0)
        return;
    for (int j = 0; j < order; ++j)
        for (int i = 0; i < order; ++i) {
            ear[i + j * *ldea] = x[i + j * order].real();
            eai[i + j * *ldea] = x[i + j * order].imag();
        }
}
