// iFordBellman: the host function "hFordBellman".  Reads the arc list
// (1-based), the weights (one column per arc), the node count and the start
// node, runs FordBellman on the host's own storage with 0-based node numbers
// and hands back the distances, the predecessors (1-based; 0 for a node the
// start node does not reach) and the number of passes.  The host's arc list
// is shifted back on every path.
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

extern "C" int iFordBellman(char *fname, unsigned long fname_len)
{
    char type_i[] = "i";
    char type_d[] = "d";
    int ninputs = 4;
    int noutputs = 3;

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

    // This row counts the weights by columns; a weights argument without
    // rows holds none, so it counts as no arcs rather than n2 weights read
    // past its end.
    const int narcs = m2 >= 1 ? n2 : 0;
    const int nnodes = first_or(m3, n3, l3, 0);
    const int start = first_or(m4, n4, l4, 0); // 1-based; empty is out of range
    int *ij = &istk(l1);

    const long long given = static_cast<long long>(m1) * n1;
    if (given < 2LL * narcs) {
        vemprint("Error in FordBellman: the arc list holds %lld node numbers, 2 x %d are "
                 "needed (one column per arc)",
                 given, narcs);
        return fail();
    }
    // A start node out of range is reported by FordBellman itself (with
    // its own line first); with the start in range the arcs are checked
    // here, in host numbering.
    const bool start_in_range = start >= 1 && start <= nnodes;
    if (start_in_range) {
        const int bad_arc = tavolib::paths::first_host_arc_out_of_range(ij, nnodes, narcs);
        if (bad_arc >= 0) {
            vemprint("Error in FordBellman: arc %d has a node number outside 1..%d",
                     bad_arc + 1, nnodes);
            return fail();
        }
    }

    int rows = nnodes > 0 ? nnodes : 0;
    int one = 1;
    int ldist, lpred, lpasses;
    position = ninputs + 1;
    if (!createvar_(&position, type_d, &rows, &one, &ldist, 1))
        return 0;
    position = ninputs + 2;
    if (!createvar_(&position, type_i, &rows, &one, &lpred, 1))
        return 0;
    position = ninputs + 3;
    if (!createvar_(&position, type_i, &one, &one, &lpasses, 1))
        return 0;

    // FordBellman leaves pred of unreached nodes alone: -1 becomes the
    // marker 0 once raised to host numbering.
    int *pred = &istk(lpred);
    for (int x = 0; x < rows; ++x)
        pred[x] = -1;

    // The arcs were checked (and may be shifted) only with the start node
    // in range; otherwise FordBellman refuses the start before reading them.
    if (start_in_range)
        shift_arc_list(ij, narcs, -1);
    const int code = FordBellman(ij, &stk(l2), nnodes, narcs, start_in_range ? start - 1 : -1,
                                 &stk(ldist), pred, &istk(lpasses));
    if (start_in_range)
        shift_arc_list(ij, narcs, +1);
    if (code == TAVOLIB_PATH_POSITIVE_CIRCUIT) {
        vemprint("Error in FordBellman: the digraph has a circuit with positive weight");
        return fail();
    }
    if (code == TAVOLIB_PATH_START_OUT_OF_RANGE) {
        vemprint("Error in FordBellman: initial point is out of range");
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
