// Host functions of the solver rows: "solve2" and "solve3".
#include "host/i_linalg_args.h"
#include "host/libvembra.h"
#include "tavolib/linalg.h"

using namespace tavolib::host_linalg;

namespace {
using solver_function = int (*)(const double *, int, int, const double *, double **,
                                double);

// Runs either two-sided solver behind one set of checks. Inputs 1 to 3 are A, B and the tolerance,
// so the result becomes variable 4.
void solver_row(char *name, unsigned long name_len, const char *row,
                solver_function solver) {
    if (!begin(name, name_len, 3, 1)) return;
    two_matrices in;
    if (!read_two_matrices(row, in)) return;
    // The solver is given only A's shape and reads B with it, so a B of another shape would be
    // read wrongly.
    if (in.m_b != in.m_a || in.n_b != in.n_a) {
        vemprint("Error in %s: A is %d x %d but B is %d x %d; they must have the same shape\n",
                 row, in.m_a, in.n_a, in.m_b, in.n_b);
        fail();
        return;
    }
    double *out = nullptr;
    int k = solver(in.a(), in.m_a, in.n_a, in.b(), &out, in.eps);
    // Zero is a valid count: it gives an n x 0 result. Only a negative k is a failure, and an
    // interrupt has already failed the call itself.
    if (k < 0) {
        if (!stopped_by_interrupt()) fail();
        return;
    }
    // Each generator is a solution x with one entry per column of A, hence n_a rows and k columns.
    hand_out(4, in.n_a, k, out, any_maxplus({1, 2}));
}
} // namespace

extern "C" int isolve2(char *name, unsigned long name_len) {
    solver_row(name, name_len, "solve2", solve2);
    return 0;
}

extern "C" int isolve3(char *name, unsigned long name_len) {
    solver_row(name, name_len, "solve3", solve3);
    return 0;
}
