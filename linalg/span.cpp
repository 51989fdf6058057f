// Membership of a vector in a max-plus column span, and inclusion of one
// span in another, up to a tolerance.
#include "linalg/alloc.h"
#include "tavolib/linalg.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using tavolib::linalg::alloc_doubles;
using tavolib::linalg::checked_alloc;

extern "C" int in_span(const double *A, int m, int n, const double *b, double eps) {
    if (m < 0 || n < 0) return -1;
    const std::size_t rows = std::size_t(m), cols = std::size_t(n);
    // Step 1: a row is covered from the start when b is minus infinity there.
    auto *covered = static_cast<unsigned char *>(checked_alloc(1, rows));
    if (!covered) {
        std::printf("error in in_span... cannot allocate vector of size %d\n", m);
        return -1;
    }
    for (std::size_t r = 0; r < rows; ++r) covered[r] = b[r] <= eps + -INFINITY;

    // Step 2: x_j is the greatest coefficient with A(:, j) + x_j <= b; the
    // rows where that column reaches b within eps are covered.
    for (std::size_t j = 0; j < cols; ++j) {
        const double *col = A + j * rows;
        double x = INFINITY;
        for (std::size_t r = 0; r < rows; ++r)
            if (col[r] > -INFINITY && b[r] - col[r] < x) x = b[r] - col[r];
        if (x == INFINITY) continue;
        for (std::size_t r = 0; r < rows; ++r)
            if (b[r] - col[r] <= x + eps) covered[r] = 1;
    }

    // Step 3: b lies in the span when every row is covered.
    int all = 1;
    for (std::size_t r = 0; r < rows; ++r)
        if (!covered[r]) all = 0;
    std::free(covered);
    return all;
}

extern "C" int include_span(const double *A, int m, int p, const double *B, int q,
                            double eps) {
    if (m < 0 || p < 0 || q < 0) return -1;
    const std::size_t rows = std::size_t(m);
    double *work = alloc_doubles(rows);
    if (!work) {
        std::printf("error in include_span... cannot allocate memory\n");
        return -1;
    }
    int result = 1;
    for (std::size_t j = 0; j < std::size_t(q) && result == 1; ++j) {
        if (rows) std::memcpy(work, B + j * rows, rows * sizeof(double));
        result = in_span(A, m, p, work, eps);
    }
    std::free(work);
    return result;
}
