// Scalar numeric routines of the host: moduli, rounding, floor and ceiling
// of vectors, and the complex square root, logarithm and arc tangent.
// Complex values come as separate first and second parts, as the host
// stores them.
#include "host/vembra_numerics.h"

#include <cmath>
#include <complex>

extern "C" double pythag_(double *a, double *b) { return std::hypot(*a, *b); }

// Halves go away from zero, as users of rounding in numerical tools expect.
extern "C" double round_(double *x) { return std::round(*x); }

extern "C" double d_int(double *x) { return std::trunc(*x); }

namespace {
template <double (*F)(double)>
void map_vector(int n, const double *x, int incx, double *y, int incy) {
    if (n <= 0)
        return;
    // Negative strides walk from the far end, as in the vector kernels.
    int ix = incx < 0 ? (1 - n) * incx : 0;
    int iy = incy < 0 ? (1 - n) * incy : 0;
    for (int k = 0; k < n; ++k, ix += incx, iy += incy)
        y[iy] = F(x[ix]);
}
double floor_of(double v) { return std::floor(v); }
double ceil_of(double v) { return std::ceil(v); }
} // namespace

extern "C" void vfloor_(int *n, double *x, int *incx, double *y, int *incy) {
    map_vector<floor_of>(*n, x, *incx, y, *incy);
}

extern "C" void vceil_(int *n, double *x, int *incx, double *y, int *incy) {
    map_vector<ceil_of>(*n, x, *incx, y, *incy);
}

extern "C" void wsqrt_(double *xr, double *xi, double *yr, double *yi) {
    std::complex<double> r = std::sqrt(std::complex<double>(*xr, *xi));
    *yr = r.real();
    *yi = r.imag();
}

extern "C" void wlog_(double *xr, double *xi, double *yr, double *yi) {
    std::complex<double> r = std::log(std::complex<double>(*xr, *xi));
    *yr = r.real();
    *yi = r.imag();
}

extern "C" void watan_(double *xr, double *xi, double *yr, double *yi) {
    // atan(z) has poles at z = +-i; the caller refuses those first.
    std::complex<double> r = std::atan(std::complex<double>(*xr, *xi));
    *yr = r.real();
    *yi = r.imag();
}
