// Generators of the solutions of one two-sided equation a (x) x = b (x) x:
// one column per pair (i, j) with a_i >= b_i and b_j >= a_j (within eps),
// the vector with b_j at i and a_i at j, for which both sides equal
// a_i + b_j.  Pairs are taken with i outer and j inner.  An equation no
// coordinate enters (every a_i and b_i epsilon) holds for every vector: its
// pairs (i, i) then stand for the unit vectors, not for epsilon columns,
// so that a solver keeps the generators it has.
#include "linalg/alloc.h"
#include "linalg/rowbasis_pairs.h"
#include "tavolib/linalg.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using tavolib::linalg::alloc_doubles;

namespace {
using std::size_t;

// A pair (i, j) is accepted when i is a row side and j a column side, so
// the pairs can be counted before any column is made.
inline bool row_side(const double *a, const double *b, size_t i, double eps) { return a[i] + eps >= b[i]; }
inline bool column_side(const double *a, const double *b, size_t j, double eps) { return b[j] + eps >= a[j]; }
inline bool accepted(const double *a, const double *b, size_t i, size_t j, double eps) {
    return row_side(a, b, i, eps) && column_side(a, b, j, eps);
}

// True when every a_i and b_i is epsilon.
bool holds_everywhere(const double *a, size_t n, const double *b) {
    for (size_t i = 0; i < n; ++i)
        if (a[i] != -INFINITY || b[i] != -INFINITY) return false;
    return true;
}

// Fills `work` (room for the accepted pairs' columns of n) with the
// generators; returns their number.
size_t pair_generators(const double *a, size_t n, const double *b, double *work,
                       double eps) {
    const bool everywhere = holds_everywhere(a, n, b);
    size_t k = 0;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) {
            if (!accepted(a, b, i, j, eps)) continue;
            double *col = work + k * n;
            for (size_t r = 0; r < n; ++r) col[r] = -INFINITY;
            col[i] = b[j];
            col[j] = i == j && everywhere ? 0.0 : a[i]; // for i = j this leaves a_i
            ++k;
        }
    return k;
}

// The pair count n*n must fit the int results.
inline bool countable(int n) { return n >= 0 && size_t(n) * size_t(n) <= size_t(INT_MAX); }

// The n x n x n work buffer of rowbasis and rowbasis2; NULL (text printed)
// when it cannot be had or n is out of range.
double *pair_buffer(int n) {
    double *work = countable(n) ? alloc_doubles(size_t(n), size_t(n), size_t(n)) : nullptr;
    if (!work) std::printf("error in weakbasis... cannot allocate memory\n");
    return work;
}

} // namespace

std::size_t tavolib::linalg::rowbasis_pairs(const double *a, int n, const double *b, double eps) {
    size_t rows = 0, columns = 0;
    for (size_t i = 0; i < size_t(n > 0 ? n : 0); ++i) {
        rows += row_side(a, b, i, eps);
        columns += column_side(a, b, i, eps);
    }
    return rows * columns;
}

extern "C" int rowbasis(const double *a, int n, const double *b, double **out, int *k,
                        double eps) {
    if (!countable(n)) {
        std::printf("error in weakbasis... cannot allocate memory\n");
        return 1;
    }
    // Only the result is allocated, at its size counted first: a buffer
    // for all n*n pairs would take n^3 doubles whatever the count.
    const size_t count = tavolib::linalg::rowbasis_pairs(a, n, b, eps);
    if (count > 0) {
        double *result = alloc_doubles(size_t(n), count);
        if (!result) {
            std::printf("error in rowbasis... cannot allocate memory for the output\n");
            return 1;
        }
        pair_generators(a, size_t(n), b, result, eps);
        *out = result;
    }
    *k = int(count);
    return 0;
}

extern "C" int rowbasis2(const double *a, int n, const double *b, double **out,
                         double eps) {
    double *work = pair_buffer(n);
    if (!work) return -1;
    const size_t count = pair_generators(a, size_t(n), b, work, eps);
    *out = work;
    return int(count);
}

extern "C" int rowbasis3(const double *a, int n, const double *b, int r, const double *P,
                         double **out, double eps) {
    double *work = !countable(n) || r < 0 ? nullptr
                                          : alloc_doubles(size_t(r), size_t(n), size_t(n));
    if (!work) {
        std::printf("error in row basis... cannot allocate memory\n");
        return -1;
    }
    const size_t N = size_t(n), R = size_t(r);
    const bool everywhere = holds_everywhere(a, N, b);
    size_t k = 0;
    for (size_t i = 0; i < N; ++i)
        for (size_t j = 0; j < N; ++j) {
            if (!accepted(a, b, i, j, eps)) continue;
            double *col = work + k * R;
            const double *Pi = P + i * R, *Pj = P + j * R;
            if (i == j && everywhere) {
                for (size_t e = 0; e < R; ++e) col[e] = Pi[e];
            } else if (a[i] <= eps + -INFINITY) {
                for (size_t e = 0; e < R; ++e) col[e] = Pi[e] + b[j];
            } else {
                // P (x) generator, shifted by -a_i.
                for (size_t e = 0; e < R; ++e) {
                    double shifted = Pi[e] + b[j] - a[i];
                    col[e] = Pj[e] > shifted ? Pj[e] : shifted;
                }
            }
            ++k;
        }
    *out = work;
    return int(k);
}
