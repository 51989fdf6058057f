// iFordBellman: the host function "hFordBellman".  Reads the arc list
// (1-based), the weights (a row or a column, one per arc), the node count and the start
// node, runs FordBellman on the host's own storage with 0-based node numbers
// and hands back the distances, the predecessors (1-based; 0 for a node the
// start node does not reach) and the number of passes.  The host's arc list
// is shifted back on every path.
#include "host/libvembra.h"
#include "host/row_args.h"
#include "host/table_functions.h"

#include "tavolib/algorithms.h"

using namespace tavolib::host_rows;

extern "C" int iFordBellman(char *fname, unsigned long fname_len)
{
    const int ninputs = 4;
    if (!begin(fname, fname_len, ninputs, 3))
        return 0;

    arc_inputs in;
    int m4, n4, l4;
    if (!read_arc_inputs(in) || !read_input(4, "i", m4, n4, l4))
        return 0;

    // One weight per arc, as a row or a column: a column used to count as
    // one arc and silently drop the others.
    int narcs = 0;
    if (!weights_per_arc(in, "Error in FordBellman", narcs))
        return 0;
    const int nnodes = in.nnodes();
    const int start = first_or(m4, n4, l4, 0); // 1-based; empty is out of range
    int *ij = in.ij();

    // The start node first, as FordBellman checks it, but here: a failing
    // call shows one message, not the algorithm's line as well.  Then the
    // arcs, in host numbering.
    if (start < 1 || start > nnodes) {
        vemprint("Error in FordBellman: initial point is out of range");
        return fail();
    }
    if (!arcs_in_host_range(ij, nnodes, narcs, "Error in FordBellman"))
        return 0;

    const int rows = nnodes > 0 ? nnodes : 0;
    int ldist, lpred, lpasses;
    if (!create(ninputs + 1, "d", rows, 1, ldist) || !create(ninputs + 2, "i", rows, 1, lpred) ||
        !create(ninputs + 3, "i", 1, 1, lpasses))
        return 0;

    // FordBellman leaves pred of unreached nodes alone: -1 becomes the
    // marker 0 once raised to host numbering.
    int *pred = &istk(lpred);
    for (int x = 0; x < rows; ++x)
        pred[x] = -1;

    shift_arc_list(ij, narcs, -1);
    // Quiet: the message below is the only one a failing call shows.
    const int code = FordBellman_Quiet(ij, in.weights(), nnodes, narcs, start - 1, &stk(ldist),
                                       pred, &istk(lpasses));
    shift_arc_list(ij, narcs, +1);
    if (code == TAVOLIB_PATH_POSITIVE_CIRCUIT) {
        vemprint("Error in FordBellman: the digraph has a circuit with positive weight");
        return fail();
    }
    if (code != TAVOLIB_PATH_OK) {
        vemprint("Error in FordBellman: failed with code %d", code);
        return fail();
    }
    for (int x = 0; x < rows; ++x)
        pred[x] += 1;

    output_variable(1) = ninputs + 1; // dist
    output_variable(2) = ninputs + 2; // pred
    output_variable(3) = ninputs + 3; // passes
    putlhsvar_();
    return 0;
}
