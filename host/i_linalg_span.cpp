// Host functions of the span rows: "in_span", "include_span", "weakbasis",
// "weakbasis2" and "rowbasis".
#include "host/i_linalg_args.h"
#include "host/libvembra.h"
#include "linalg/rowbasis_pairs.h"
#include "tavolib/linalg.h"

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

using namespace tavolib::host_linalg;

namespace {
// The answer (0 or 1) of in_span and include_span as output 1, variable 4
// created at lr; a negative result is the algorithm's failure (it has
// printed why).
void hand_out_answer(int lr, int result) {
    // fail() also clears output_variable(1), so the variable already created at lr is not handed
    // to the host.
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
    two_matrices in;
    if (!read_two_matrices("in_span", in)) return 0;
    // in_span gets no length for b and takes m_a entries from it, so the count is checked here.
    // Only the count matters, not the orientation: with a 3 x 2 A, a 1 x 3 b passes and a 2 x 1 b
    // is refused.
    if (elements(in.m_b, in.n_b) < elements(in.m_a, 1)) {
        vemprint("Error in in_span: the vector has %d elements, the matrix %d rows\n",
                 int(elements(in.m_b, in.n_b)), in.m_a);
        fail();
        return 0;
    }
    int lr;
    if (!create(4, "i", 1, 1, lr)) return 0;
    hand_out_answer(lr, in_span(in.a(), in.m_a, in.n_a, in.b(), in.eps));
    return 0;
}

extern "C" int iinclude_span(char *name, unsigned long name_len) {
    if (!begin(name, name_len, 3, 1)) return 0;
    two_matrices in;
    if (!read_two_matrices("include_span", in)) return 0;
    int lr;
    if (!create(4, "i", 1, 1, lr)) return 0;
    // Only m_a is passed on as the row count, so B must share it; the column counts may differ and
    // both are passed.
    if (in.m_a != in.m_b) {
        // cerro marks the call failed and supplies the message; the output is cleared separately,
        // as fail() does.
        no_output();
        cerro("ERROR cannot compare column spaces since number of rows differ\n");
        return 0;
    }
    hand_out_answer(lr, include_span(in.a(), in.m_a, in.n_a, in.b(), in.n_b, in.eps));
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
        if (!stopped_by_interrupt()) fail();
        return;
    }
    // The basis is made of columns of A, so it keeps A's m rows. With two inputs, the next free
    // variable is 3.
    hand_out(3, m, k, out, any_maxplus({1}));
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

// Counts the result columns first and creates the output at that size, then runs the algorithm and
// copies its buffer into the variable. The other matrix rows of this group create nothing before
// their algorithm has run.
extern "C" int irowbasis(char *name, unsigned long name_len) {
    if (!begin(name, name_len, 3, 1)) return 0;
    two_matrices in;
    if (!read_two_matrices("rowbasis", in)) return 0;
    const int n = in.n_a;
    const std::size_t need = elements(n, 1);
    // n comes from the columns of a alone, and both operands must hold at least that many entries.
    // With a of 1 x 3, a b of 3 x 1 passes and one of 1 x 2 fails.
    if (elements(in.m_a, n) < need || elements(in.m_b, in.n_b) < need) {
        vemprint("Error in rowbasis: a and b need %d elements each, they have %d and %d\n", n,
                 int(elements(in.m_a, n)), int(elements(in.m_b, in.n_b)));
        fail();
        return 0;
    }
    // The result's size is known in linear time: one that cannot fit the
    // stack is error 17 before any memory is taken for it.
    const std::size_t pairs = tavolib::linalg::rowbasis_pairs(in.a(), n, in.b(), in.eps);
    int l = 0;
    // The count can reach n squared, which passes the int range from n = 46341 on. Clamping to
    // INT_MAX keeps the request huge, so the host refuses it instead of seeing a wrapped, smaller
    // size.
    if (!create(4, "d", n, pairs > std::size_t(INT_MAX) ? INT_MAX : int(pairs), l)) return 0;
    keep_algebra(4, any_maxplus({1, 2}));
    double *out = nullptr;
    int k = 0;
    if (rowbasis(in.a(), n, in.b(), &out, &k, in.eps) != 0) {
        fail();
        return 0;
    }
    // With k = 0 nothing is copied and the variable goes out as n x 0.
    if (k > 0) {
        // The variable was sized from pairs but k columns are copied, so rowbasis_pairs and
        // rowbasis must agree: a larger k would write past the variable, a smaller one would leave
        // zero columns at its end.
        std::memcpy(&stk(l), out, elements(n, k) * sizeof(double));
        std::free(out);
    }
    output_variable(1) = 4;
    putlhsvar_();
    return 0;
}
