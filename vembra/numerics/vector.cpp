// The host's small vector and matrix routines (no BLAS is linked, so no
// two libraries define them).
#include "host/vembra_numerics.h"

#include <cmath>

namespace {

inline long first_index(int n, int inc) { return inc < 0 ? long(1 - n) * inc : 0; }

template <class T> void strided_copy(int n, const T *x, int incx, T *y, int incy) {
    if (n <= 0)
        return;
    long ix = first_index(n, incx), iy = first_index(n, incy);
    for (int k = 0; k < n; ++k, ix += incx, iy += incy)
        y[iy] = x[ix];
}

} // namespace

extern "C" void dcopy_(int *n, double *x, int *incx, double *y, int *incy) {
    strided_copy(*n, x, *incx, y, *incy);
}

extern "C" void icopy_(int *n, int *x, int *incx, int *y, int *incy) {
    strided_copy(*n, x, *incx, y, *incy);
}

extern "C" void dset_(int *n, double *value, double *x, int *incx) {
    if (*n <= 0 || *incx <= 0)
        return;
    const double v = *value;
    for (long k = 0; k < long(*n) * *incx; k += *incx)
        x[k] = v;
}

extern "C" void iset_(int *n, int *value, int *x, int *incx) {
    if (*n <= 0 || *incx <= 0)
        return;
    const int v = *value;
    for (long k = 0; k < long(*n) * *incx; k += *incx)
        x[k] = v;
}

extern "C" void dscal_(int *n, double *a, double *x, int *incx) {
    if (*n <= 0 || *incx <= 0)
        return;
    const double f = *a;
    for (long k = 0; k < long(*n) * *incx; k += *incx)
        x[k] *= f;
}

extern "C" void dmcopy_(double *a, int *lda, double *b, int *ldb, int *m, int *n) {
    if (*m <= 0 || *n <= 0)
        return;
    if (a == b && *lda == *ldb)
        return;
    for (int j = 0; j < *n; ++j)
        for (int i = 0; i < *m; ++i)
            b[i + long(j) * *ldb] = a[i + long(j) * *lda];
}

// In square tiles, so that both the reads and the writes of a tile stay
// in the cache, and within a tile the writes run along memory: at
// power-of-two sizes the other way round sends a tile's writes to a
// handful of cache sets (several times slower at 1024 and 2048).
extern "C" void mtran_(double *a, int *lda, double *b, int *ldb, int *m, int *n) {
    constexpr int kTile = 32;
    const int rows = *m, cols = *n;
    const long la = *lda, lb = *ldb;
    for (int i0 = 0; i0 < rows; i0 += kTile)
        for (int j0 = 0; j0 < cols; j0 += kTile) {
            const int i_end = rows - i0 < kTile ? rows : i0 + kTile;
            const int j_end = cols - j0 < kTile ? cols : j0 + kTile;
            for (int i = i0; i < i_end; ++i)
                for (int j = j0; j < j_end; ++j)
                    b[j + i * lb] = a[i + j * la];
        }
}

extern "C" double dsum_(int *n, double *x, int *incx) {
    double s = 0.0;
    if (*n <= 0 || *incx <= 0)
        return s;
    for (long k = 0; k < long(*n) * *incx; k += *incx)
        s += x[k];
    return s;
}

extern "C" double dasum_(int *n, double *x, int *incx) {
    double s = 0.0;
    if (*n <= 0 || *incx <= 0)
        return s;
    for (long k = 0; k < long(*n) * *incx; k += *incx)
        s += std::fabs(x[k]);
    return s;
}
