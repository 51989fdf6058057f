// The arcs of a digraph arranged for Karp's walk recursion
//   D_k(j) = max over the arcs (i, j) of w + D_(k-1)(i),
// computed one row at a time by pulling at every head.
//
// The nodes are renumbered by in-degree (a row holds them in that order)
// and each run of nodes with the same in-degree d is cut into groups of
// four nodes (the last may be narrower).  A group keeps its arcs as d
// slices one after the other: slice t holds the t-th arc (in list order)
// of each node of the group.  A row is then one pass over the arcs in
// memory order, four independent updates at a time, with no branch on the
// length of an arc list and no chain between nodes.  The
// maximum of the same terms does not depend on their order, so every row
// is exactly the one that relaxing the arcs in list order gives.
#pragma once

#include <cstddef>

namespace tavolib::karp {

// The one allocation path of Karp and Karp_Big: `bytes` aligned to
// `alignment` (a power of two), released with std::free; nullptr when the
// memory cannot be had.  Tests replace it to fail chosen allocations.
extern void *(*allocate)(std::size_t bytes, std::size_t alignment);

struct HeadRun {
    int begin;  // first position of the run
    int count;  // its number of nodes
    int degree; // their in-degree
    int offset; // index of the run's first arc slot; group g (of four
                // nodes) starts at offset + 4 * g * degree
};

struct HeadIndex {
    void *block = nullptr; // owns every array below
    double *weight = nullptr;
    int *tail = nullptr;     // as positions
    int *position = nullptr; // position of node x in a row
    HeadRun *runs = nullptr;
    int nruns = 0;
    int nnodes = 0;
};

// Builds the index of the arc list (node numbers already checked).  Returns
// false, with nothing held, when memory runs out.
bool build_head_index(const int *ij, const double *A, int nnodes, int narcs, HeadIndex &index);
// Releases what the index holds; releasing an empty index does nothing.
void release_head_index(HeadIndex &index);
// next = the row after prev, both by position.
void relax_row(const HeadIndex &index, const double *prev, double *next);

} // namespace tavolib::karp
