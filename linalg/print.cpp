// The greatest entry of a matrix and the plain printers used by the
// solvers' traces.
#include "tavolib/linalg.h"

#include <cmath>
#include <cstddef>
#include <cstdio>

// Takes the maximum in one flat scan, while the printers write tab-separated text to stdout.
extern "C" double norm(const double *A, int m, int n) {
    double best = -INFINITY;
    // Returning here keeps a negative size from wrapping in the size_t product.
    if (m <= 0 || n <= 0) return best;
    const std::size_t count = std::size_t(m) * std::size_t(n);
    // A NaN entry fails the comparison and is skipped.
    for (std::size_t e = 0; e < count; ++e)
        if (A[e] > best) best = A[e];
    return best;
}

extern "C" void print_matrix(const double *M, int rows, int columns) {
    for (int r = 0; r < rows; ++r) {
        // Columns are contiguous: with rows = 2, entry (1, 2) is M[5].
        for (int c = 0; c < columns; ++c)
            std::printf("%g\t", M[std::size_t(r) + std::size_t(c) * std::size_t(rows)]);
        std::printf("\n");
    }
}

extern "C" void print_vector(const double *v, int length) {
    for (int e = 0; e < length; ++e) std::printf("%g\t", v[e]);
    // A length of zero still prints the newline.
    std::printf("\n");
}
