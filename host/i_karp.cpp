// iKarp: the host function "Karp".  Reads the arc list (1-based), the
// weights (one row per arc), the node count and the start node, checks them
// against each other before any work, runs Karp on the host's own storage
// with 0-based node numbers and hands back the maximal cycle mean reachable
// from the start node.  The host's arc list is shifted back on every path.
#include "host/libvembra.h"
#include "host/table_functions.h"

#include "algorithms/karp_arc_list.h"
#include "tavolib/algorithms.h"

namespace {

int fail(void)
{
    output_variable(1) = 0;
    int code = 999;
    error_(&code);
    return 0;
}

// The first element of an integer input, or `otherwise` when it is empty.
int first_or(int m, int n, int l, int otherwise)
{
    return static_cast<long long>(m) * n >= 1 ? istk(l) : otherwise;
}

void shift_arc_list(int *ij, int narcs, int by)
{
    for (long long e = 0; e < 2LL * narcs; ++e)
        ij[e] += by;
}

} // namespace

extern "C" int iKarp(char *fname, unsigned long fname_len)
{
    char type_i[] = "i";
    char type_d[] = "d";
    int ninputs = 4;
    int noutputs = 1;

    intervem_.variable_count = 0;
    if (!checkrhs_(fname, &ninputs, &ninputs, fname_len))
        return 0;
    if (!checklhs_(fname, &noutputs, &noutputs, fname_len))
        return 0;

    int position = 1;
    int m1, n1, l1, m2, n2, l2, m3, n3, l3, m4, n4, l4;
    if (!getrhsvar_(&position, type_i, &m1, &n1, &l1, 1))
        return 0;
    position = 2;
    if (!getrhsvar_(&position, type_d, &m2, &n2, &l2, 1))
        return 0;
    position = 3;
    if (!getrhsvar_(&position, type_i, &m3, &n3, &l3, 1))
        return 0;
    position = 4;
    if (!getrhsvar_(&position, type_i, &m4, &n4, &l4, 1))
        return 0;

    // One weight per row; a weights argument without columns holds none,
    // so it counts as no arcs rather than m2 weights read past its end.
    const int narcs = n2 >= 1 ? m2 : 0;
    const int nnodes = first_or(m3, n3, l3, 0);
    const int start = first_or(m4, n4, l4, 0); // 1-based; empty is out of range
    int *ij = &istk(l1);
    const double *A = &stk(l2);

    // Every check before any work, in host numbering.
    const long long given = static_cast<long long>(m1) * n1;
    if (given < 2LL * narcs) {
        vemprint("Error in Karp: the arc list holds %lld node numbers, 2 x %d are needed "
                 "(one column per arc)",
                 given, narcs);
        return fail();
    }
    if (nnodes < 1) {
        vemprint("Error in Karp: number of nodes must be a positive integer");
        return fail();
    }
    if (start < 1 || start > nnodes) {
        vemprint("Error in Karp: initial point is out of range");
        return fail();
    }
    const int bad_arc = tavolib::paths::first_host_arc_out_of_range(ij, nnodes, narcs);
    if (bad_arc >= 0) {
        vemprint("Error in Karp: arc %d has a node number outside 1..%d", bad_arc + 1, nnodes);
        return fail();
    }
    const int bad_weight = tavolib::paths::first_unusable_weight(A, narcs);
    if (bad_weight >= 0) {
        vemprint("Error in Karp: weight %d is %g; NaN and +Inf are not allowed", bad_weight + 1,
                 A[bad_weight]);
        return fail();
    }
    if (!Karp_Table_Fits(nnodes)) {
        vemprint("Error in Karp: the table of %d x %d doubles is too large for this machine; "
                 "karp_big computes the same in linear space",
                 nnodes + 1, nnodes);
        return fail();
    }

    int one = 1;
    int lresult;
    position = ninputs + 1;
    if (!createvar_(&position, type_d, &one, &one, &lresult, 1))
        return 0;

    shift_arc_list(ij, narcs, -1);
    const int code = Karp_Checked(ij, A, nnodes, narcs, start - 1, &stk(lresult));
    shift_arc_list(ij, narcs, +1);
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
