// Star and plus closures by in-place pivoting (a Floyd-Warshall sweep in
// the max-plus semiring), with infinities kept apart so that minus
// infinity stays absorbing and plus infinity dominant.
#include "tavolib/linalg.h"
#include "tavolib/stop.h"
#include "linalg/fast/dense_kernels.h"

#include <cmath>
#include <cstddef>

extern "C" double scalar_star(double x) { return x > 0 ? INFINITY : 0.0; }

extern "C" double secure_max_add(double a, double b, double c, double d) {
    if (b == -INFINITY || c == -INFINITY || d == -INFINITY) return a;
    if (b == INFINITY || c == INFINITY || d == INFINITY) return INFINITY;
    double s = (b + c) + d;
    return s >= a ? s : a;
}

extern "C" void matrix_plus(const double *A, int n, double *C) {
    if (n <= 0) return;
    const std::size_t N = std::size_t(n);
    // The fast sweep gives this loop's results; it declines NaN input,
    // having copied A into C.
    if (tavo_fast_plus_closure_of(A, C, n) == 0) return;
    for (std::size_t i = 0; i < N && !tavolib_stop_requested(); ++i) {
        // Taken once: the pivot's own entry may change during its sweep.
        const double s = scalar_star(C[i + i * N]);
        for (std::size_t j = 0; j < N; ++j)
            for (std::size_t k = 0; k < N; ++k)
                C[j + k * N] = secure_max_add(C[j + k * N], C[j + i * N], C[i + k * N], s);
    }
}

extern "C" void matrix_star(const double *A, int n, double *C) {
    matrix_plus(A, n, C);
    for (std::size_t i = 0; n > 0 && i < std::size_t(n); ++i) {
        double &d = C[i + i * std::size_t(n)];
        if (!(d > 0)) d = 0.0;
    }
}
