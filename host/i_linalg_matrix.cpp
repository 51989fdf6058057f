// Host functions of the matrix rows: "Max_Full" (arc list to full
// matrix), "product", "star" and "plus".
#include "host/i_linalg_args.h"
#include "host/libvembra.h"
#include "tavolib/linalg.h"

#include <cmath>
#include <cstddef>

using namespace tavolib::host_linalg;

extern "C" int isparse2full(char *name, unsigned long name_len) {
    if (!begin(name, name_len, 3, 1)) return 0;
    arc_inputs in;
    if (!read_arc_inputs(in)) return 0;
    // One weight per row (or the entries of a single row); weights without
    // columns hold none, as in the other arc-list rows.
    const int narcs = arcs_of_weight_rows(in.m_w, in.n_w);
    if (elements(in.m_n, in.n_n) == 0) {
        vemprint("Error in Max_Full: the order (argument 3) must not be empty\n");
        fail();
        return 0;
    }
    const int n = istk(in.l_n);
    if (n < 0) {
        vemprint("Error in Max_Full: the order must not be negative (%d)\n", n);
        fail();
        return 0;
    }
    if (elements(in.m_w, in.n_w) < std::size_t(narcs) ||
        elements(in.m_ij, in.n_ij) < 2 * std::size_t(narcs)) {
        vemprint("Error in Max_Full: %d weights need an arc list of 2 x %d node numbers\n",
                 narcs, narcs);
        fail();
        return 0;
    }
    const int *ij = in.ij();
    for (int k = 0; k < narcs; ++k) {
        const int tail = ij[2 * k], head = ij[2 * k + 1];
        if (tail < 1 || tail > n || head < 1 || head > n) {
            vemprint("Error in Max_Full: arc %d goes from node %d to node %d, outside 1..%d\n",
                     k + 1, tail, head, n);
            fail();
            return 0;
        }
    }
    int lr;
    if (!create(4, "d", n, n, lr)) return 0;
    keep_algebra(4, any_maxplus({2}));
    double *full = &stk(lr);
    const double *weights = in.weights();
    const std::size_t order = std::size_t(n);
    for (std::size_t e = 0; e < order * order; ++e) full[e] = -INFINITY;
    // In arc order, so that a later arc between the same nodes wins.
    for (int k = 0; k < narcs; ++k)
        full[std::size_t(ij[2 * k] - 1) + std::size_t(ij[2 * k + 1] - 1) * order] = weights[k];
    output_variable(1) = 4;
    putlhsvar_();
    return 0;
}

extern "C" int iproduct(char *name, unsigned long name_len) {
    if (!begin(name, name_len, 2, 1)) return 0;
    int m, p, la, q, n, lb;
    if (!read_input(1, "d", m, p, la) || !read_input(2, "d", q, n, lb)) return 0;
    if (p != q) {
        no_output();
        cerro("ERROR : incompatible dimension in matrix product");
        return 0;
    }
    if (p == 0) {
        // An empty inner dimension has no first term to start the maximum.
        no_output();
        cerro("ERROR : empty inner dimension in matrix product");
        return 0;
    }
    int lc;
    if (!create(3, "d", m, n, lc)) return 0;
    keep_algebra(3, any_maxplus({1, 2}));
    product(&stk(la), m, p, &stk(lb), n, &stk(lc));
    if (stopped_by_interrupt()) return 0;
    output_variable(1) = 3;
    putlhsvar_();
    return 0;
}

namespace {
// "star" and "plus" differ only in their closure.
void closure_row(char *name, unsigned long name_len, void (*closure)(const double *, int,
                                                                      double *)) {
    if (!begin(name, name_len, 1, 1)) return;
    int m, n, la;
    if (!read_input(1, "d", m, n, la)) return;
    if (m != n) {
        vemprint("Error in star: number of rows and columns differ");
        fail();
        return;
    }
    int lc;
    if (!create(2, "d", n, n, lc)) return;
    keep_algebra(2, any_maxplus({1}));
    closure(&stk(la), n, &stk(lc));
    if (stopped_by_interrupt()) return;
    output_variable(1) = 2;
    putlhsvar_();
}
} // namespace

extern "C" int istar(char *name, unsigned long name_len) {
    closure_row(name, name_len, matrix_star);
    return 0;
}

extern "C" int iplus(char *name, unsigned long name_len) {
    closure_row(name, name_len, matrix_plus);
    return 0;
}
