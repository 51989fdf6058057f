// Checks of an arc list shared by Karp, Karp_Big and FordBellman: the
// algorithms index their rows with node numbers straight from the caller,
// so every number is checked before the first pass.
#pragma once

#include <cmath>

namespace tavolib::paths {

// Index of the first arc whose tail or head lies outside 0..nnodes-1, or
// -1 when every arc is in range.
inline int first_arc_out_of_range(const int *ij, int nnodes, int narcs)
{
    for (int k = 0; k < narcs; ++k) {
        const int tail = ij[2 * k];
        const int head = ij[2 * k + 1];
        if (tail < 0 || tail >= nnodes || head < 0 || head >= nnodes)
            return k;
    }
    return -1;
}

// The same for an arc list in host numbering (1..nnodes), checked as it is:
// shifting first could overflow on extreme values.
inline int first_host_arc_out_of_range(const int *ij, int nnodes, int narcs)
{
    for (int k = 0; k < narcs; ++k) {
        const int tail = ij[2 * k];
        const int head = ij[2 * k + 1];
        if (tail < 1 || tail > nnodes || head < 1 || head > nnodes)
            return k;
    }
    return -1;
}

// Index of the first arc whose weight is NaN or plus infinity, or -1.
// Karp's formula subtracts path weights; an infinite one would turn the
// result into NaN.  Minus infinity is an absent arc and is fine.
inline int first_unusable_weight(const double *A, int narcs)
{
    for (int k = 0; k < narcs; ++k)
        if (std::isnan(A[k]) || A[k] == INFINITY)
            return k;
    return -1;
}

} // namespace tavolib::paths
