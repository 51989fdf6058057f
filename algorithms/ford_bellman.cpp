// Bellman-Ford longest paths from one node: repeated passes over every arc
// in list order, each relaxation seen at once by the arcs after it, until a
// pass changes nothing or nnodes passes have run.  If the nnodes-th pass
// still raised a weight, a circuit of positive weight is reachable.
#include "tavolib/algorithms.h"

#include "algorithms/karp_arc_list.h"

#include <cstdio>
#include <limits>

extern "C" int FordBellman(const int *ij, const double *A, int nnodes, int narcs, int s,
                           double *dist, int *pred, int *passes)
{
    // Step 1: the start node (this also covers nnodes < 1), then the arcs,
    // before anything is written.
    if (s < 0 || s >= nnodes) {
        std::printf("Error: initial point is out of range!\n");
        return TAVOLIB_PATH_START_OUT_OF_RANGE;
    }
    if (narcs < 0) {
        std::printf("Error in FordBellman: number of arcs must not be negative\n");
        return TAVOLIB_PATH_BAD_NARCS;
    }
    const int bad_arc = tavolib::paths::first_arc_out_of_range(ij, nnodes, narcs);
    if (bad_arc >= 0) {
        std::printf("Error in FordBellman: arc %d (%d->%d) has a node outside 0..%d\n",
                    bad_arc, ij[2 * bad_arc], ij[2 * bad_arc + 1], nnodes - 1);
        return TAVOLIB_PATH_ARC_OUT_OF_RANGE;
    }

    // Step 2.
    for (int x = 0; x < nnodes; ++x)
        dist[x] = -std::numeric_limits<double>::infinity();
    dist[s] = 0.0;
    pred[s] = s;

    // Step 3: the passes.
    int pass = 0;
    bool changed = true;
    while (changed && pass < nnodes) {
        changed = false;
        ++pass;
        for (int k = 0; k < narcs; ++k) {
            const int tail = ij[2 * k];
            const int head = ij[2 * k + 1];
            const double candidate = A[k] + dist[tail];
            if (candidate > dist[head]) {
                pred[head] = tail;
                dist[head] = candidate;
                changed = true;
            }
        }
    }

    // Steps 4 and 5.
    *passes = pass;
    if (changed) {
        std::printf("Error in FordBellman, the digraph contains a circuit with positive weight\n");
        return TAVOLIB_PATH_POSITIVE_CIRCUIT;
    }
    return TAVOLIB_PATH_OK;
}
