// Host functions of the solver rows: "solve2" and "solve3".
#include "host/i_linalg_args.h"
#include "host/libvembra.h"
#include "tavolib/linalg.h"

using namespace tavolib::host_linalg;

namespace {
using solver_function = int (*)(const double *, int, int, const double *, double **,
                                double);

void solver_row(char *name, unsigned long name_len, const char *row,
                solver_function solver) {
    if (!begin(name, name_len, 3, 1)) return;
    int m, n, la, mb, nb, lb;
    double eps;
    if (!read_input(1, "d", m, n, la) || !read_input(2, "d", mb, nb, lb) ||
        !read_tolerance(row, 3, eps))
        return;
    if (mb != m || nb != n) {
        vemprint("Error in %s: A is %d x %d but B is %d x %d; they must have the same shape\n",
                 row, m, n, mb, nb);
        fail();
        return;
    }
    double *out = nullptr;
    int k = solver(&stk(la), m, n, &stk(lb), &out, eps);
    if (k < 0) {
        fail();
        return;
    }
    hand_out(4, n, k, out);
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
