// Host functions of the span rows: "in_span", "include_span", "weakbasis",
// "weakbasis2" and "rowbasis".
#include "host/i_linalg_args.h"
#include "host/libvembra.h"
#include "tavolib/linalg.h"

#include <cstddef>

using namespace tavolib::host_linalg;

namespace {
// The answer (0 or 1) of in_span and include_span as output 1, variable 4
// created at lr; a negative result is the algorithm's failure (it has
// printed why).
void hand_out_answer(int lr, int result) {
    if (result < 0) {
        fail();
        return;
    }
    istk(lr) = result;
    output_variable(1) = 4;
    putlhsvar_();
}
} // namespace

extern "C" int iin_span(char *name, unsigned long name_len) {
    if (!begin(name, name_len, 3, 1)) return 0;
    int m, n, la, mb, nb, lb;
    double eps;
    if (!read_input(1, "d", m, n, la) || !read_input(2, "d", mb, nb, lb) ||
        !read_tolerance("in_span", 3, eps))
        return 0;
    if (elements(mb, nb) < elements(m, 1)) {
        vemprint("Error in in_span: the vector has %d elements, the matrix %d rows\n",
                 int(elements(mb, nb)), m);
        fail();
        return 0;
    }
    int lr;
    if (!create(4, "i", 1, 1, lr)) return 0;
    hand_out_answer(lr, in_span(&stk(la), m, n, &stk(lb), eps));
    return 0;
}

extern "C" int iinclude_span(char *name, unsigned long name_len) {
    if (!begin(name, name_len, 3, 1)) return 0;
    int m, p, la, r, q, lb;
    double eps;
    if (!read_input(1, "d", m, p, la) || !read_input(2, "d", r, q, lb) ||
        !read_tolerance("include_span", 3, eps))
        return 0;
    int lr;
    if (!create(4, "i", 1, 1, lr)) return 0;
    if (m != r) {
        no_output();
        cerro("ERROR cannot compare column spaces since number of rows differ\n");
        return 0;
    }
    hand_out_answer(lr, include_span(&stk(la), m, p, &stk(lb), q, eps));
    return 0;
}

namespace {
using basis_function = int (*)(const double *, int, int, double **, int *, double);

// "weakbasis" and "weakbasis2" differ only in their algorithm.
void basis_row(char *name, unsigned long name_len, const char *row, basis_function basis) {
    if (!begin(name, name_len, 2, 1)) return;
    int m, n, la;
    double eps;
    if (!read_input(1, "d", m, n, la) || !read_tolerance(row, 2, eps)) return;
    double *out = nullptr;
    int k = 0;
    if (basis(&stk(la), m, n, &out, &k, eps) != 0) {
        fail();
        return;
    }
    hand_out(3, m, k, out);
}
} // namespace

extern "C" int iweakbasis(char *name, unsigned long name_len) {
    basis_row(name, name_len, "weakbasis", weakbasis);
    return 0;
}

extern "C" int iweakbasis2(char *name, unsigned long name_len) {
    basis_row(name, name_len, "weakbasis2", weakbasis2);
    return 0;
}

extern "C" int irowbasis(char *name, unsigned long name_len) {
    if (!begin(name, name_len, 3, 1)) return 0;
    int ma, n, la, mb, nb, lb;
    double eps;
    if (!read_input(1, "d", ma, n, la) || !read_input(2, "d", mb, nb, lb) ||
        !read_tolerance("rowbasis", 3, eps))
        return 0;
    const std::size_t need = elements(n, 1);
    if (elements(ma, n) < need || elements(mb, nb) < need) {
        vemprint("Error in rowbasis: a and b need %d elements each, they have %d and %d\n", n,
                 int(elements(ma, n)), int(elements(mb, nb)));
        fail();
        return 0;
    }
    double *out = nullptr;
    int k = 0;
    if (rowbasis(&stk(la), n, &stk(lb), &out, &k, eps) != 0) {
        fail();
        return 0;
    }
    hand_out(4, n, k, out);
    return 0;
}
