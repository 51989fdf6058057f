// iKarp: the host function "Karp".  Reads the arc list (1-based), the
// weights (one row per arc, or one row of them), the node count and the start node, checks them
// against each other before any work, runs Karp on the host's own storage
// with 0-based node numbers and hands back the maximal cycle mean reachable
// from the start node.  The host's arc list is shifted back on every path.
#include "host/libvembra.h"
#include "host/row_args.h"
#include "host/table_functions.h"

#include "algorithms/karp_arc_list.h"
#include "tavolib/algorithms.h"

using namespace tavolib::host_rows;

extern "C" int iKarp(char *fname, unsigned long fname_len)
{
    const int ninputs = 4;
    if (!begin(fname, fname_len, ninputs, 1))
        return 0;

    arc_inputs in;
    int m4, n4, l4;
    if (!read_arc_inputs(in) || !read_input(4, "i", m4, n4, l4))
        return 0;

    // One weight per row (or the entries of a single row); a weights
    // argument without columns holds none, so it counts as no arcs rather
    // than one weight per row read past its end.
    const int narcs = arcs_of_weight_rows(in.m_w, in.n_w);
    const int nnodes = in.nnodes();
    const int start = first_or(m4, n4, l4, 0); // 1-based; empty is out of range
    int *ij = in.ij();
    const double *A = in.weights();

    // Every check before any work, in host numbering.
    if (!arc_list_holds(in, narcs, "Error in Karp"))
        return 0;
    if (nnodes < 1) {
        vemprint("Error in Karp: number of nodes must be a positive integer");
        return fail();
    }
    if (start < 1 || start > nnodes) {
        vemprint("Error in Karp: initial point is out of range");
        return fail();
    }
    if (!arcs_in_host_range(ij, nnodes, narcs, "Error in Karp"))
        return 0;
    const int bad_weight = tavolib::paths::first_unusable_weight(A, narcs);
    if (bad_weight >= 0) {
        vemprint("Error in Karp: weight %d is %g; NaN and +Inf are not allowed", bad_weight + 1,
                 A[bad_weight]);
        return fail();
    }
    if (!Karp_Table_Fits(nnodes)) {
        vemprint("Error in Karp: the table of %lld x %lld doubles is too large for this machine; "
                 "karp_big computes the same in linear space",
                 static_cast<long long>(nnodes) + 1, static_cast<long long>(nnodes));
        return fail();
    }

    int lresult;
    if (!create(ninputs + 1, "d", 1, 1, lresult))
        return 0;

    shift_arc_list(ij, narcs, -1);
    const int code = Karp_Checked(ij, A, nnodes, narcs, start - 1, &stk(lresult));
    shift_arc_list(ij, narcs, +1);
    if (code == TAVOLIB_PATH_STOPPED)
        return fail_interrupted();
    if (code != TAVOLIB_PATH_OK) {
        // Only the allocation of the table can fail once the checks passed.
        vemprint("Error in Karp: memory allocation failed; karp_big computes the same in "
                 "linear space");
        return fail();
    }

    output_variable(1) = ninputs + 1;
    putlhsvar_();
    return 0;
}
