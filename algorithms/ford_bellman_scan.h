// FordBellman's one read of the arc list before any pass: whether every
// node number is in range and whether the list is sorted by tail.
#pragma once

namespace tavolib::paths {

// What one read of the arc list tells: the first arc with a node outside
// 0..nnodes-1 (-1 when none) and whether the tails never decrease (false
// whenever first_bad is not -1: the read stops there).
struct ArcListScan {
    int first_bad;
    bool sorted_by_tail;
};

// Arcs k0..k1-1, their tails also against the tail of arc k0-1 when
// k0 > 0.  AVX-512 or AVX2 where the fast kernels run on it, else
// portable loops; all give the same answer.  0 < nnodes, 0 <= k0 <= k1,
// ij holds arcs 0..k1-1 (arc k0-1 may be read whole).
ArcListScan scan_arcs(const int *ij, int nnodes, int k0, int k1);

} // namespace tavolib::paths
