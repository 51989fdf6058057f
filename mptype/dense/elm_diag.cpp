// Diagonal (10), upper (11) and lower (12) triangles of impelm_.
#include "mptype/dense/elm_support.h"

#include "host/vembra_numerics.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tavo {
namespace {

// A row or column of N values becomes the square matrix of order
// N + |k| with the values on diagonal k.
int diagonal_matrix(const Operand &v, int k, int free_at) {
    const int count = v.mn;
    const long long order = (long long)count + (k < 0 ? -(long long)k : k);
    const long long values = order * order * (v.c + 1);
    if (values > INT_MAX / 2) {
        iop_.error_word = INT_MAX; // beyond any arena
        return fail(17);
    }
    // The values wait above both the arguments and the growing result.
    const int copy = free_at > v.l + int(values) ? free_at : v.l + int(values);
    if (!has_room(copy + count * (v.c + 1)))
        return 0;
    move_doubles(v.l, copy, count * (v.c + 1));
    int n = int(values), one = 1;
    dset_(&n, &mpconst_.pczero, &stk(v.l), &one);
    const int o = int(order);
    const int row0 = k < 0 ? -k : 0, col0 = k > 0 ? k : 0;
    for (int p = 0; p < count; ++p) {
        const long long at = (row0 + p) + (long long)(col0 + p) * o;
        stk(v.l + int(at)) = stk(copy + p);
        if (v.c)
            stk(v.l + o * o + int(at)) = stk(copy + count + p);
    }
    finish_result(v.il, v.type, o, o, v.c);
    return 0;
}

// Diagonal k of a matrix as a column.
int diagonal_of(const Operand &a, int k) {
    long long count = k >= 0 ? std::min<long long>(a.m, (long long)a.n - k)
                             : std::min<long long>((long long)a.m + k, a.n);
    if (count <= 0) {
        finish_result(a.il, a.type, 0, 0, 0);
        return 0;
    }
    const int row0 = k < 0 ? -k : 0, col0 = k > 0 ? k : 0;
    // Element p lies at or after position p, so an in-order move never
    // overwrites a value still to be read; second parts move after all
    // first parts are in place.
    for (int part = 0; part <= a.c; ++part)
        for (int p = 0; p < count; ++p) {
            const long long at = (row0 + p) + (long long)(col0 + p) * a.m;
            stk(a.l + part * int(count) + p) = stk(a.l + part * a.mn + int(at));
        }
    finish_result(a.il, a.type, int(count), 1, a.c);
    return 0;
}

void triangle(const Operand &a, int k, bool upper) {
    for (int part = 0; part <= a.c; ++part) {
        double *x = &stk(a.l + part * a.mn);
        for (int j = 0; j < a.n; ++j)
            for (int i = 0; i < a.m; ++i) {
                const long long d = (long long)j - i;
                if (upper ? d < k : d > k)
                    x[i + (long long)j * a.m] = mpconst_.pczero;
            }
    }
}

} // namespace

int elm_diagonal(ElmCall &call) {
    if (call.rhs != 1 && call.rhs != 2)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    int k = 0;
    if (call.rhs == 2) {
        const Operand &kv = call.top;
        if (kv.type % 8 != VEMBRA_T_MATRIX || kv.mn < 1)
            return fail_at(2, 53);
        const double v = std::trunc(stk(kv.l));
        if (!(std::fabs(v) < double(INT_MAX / 2)))
            return fail_at(2, 53);
        k = int(v);
    }
    const Operand a = arg(call, 1);
    int type = a.type;
    if (typecode_(&type) != VEMBRA_T_MATRIX || type < 0) {
        if (type == VEMBRA_T_POLY) {
            com_.function_request = 16;
            return 0;
        }
        return fail_at(1, 53);
    }
    if (a.reference)
        return fail_message("diag: the argument must be a value, not a reference");
    const int free_at = variable_start(vstk_.stack_top + 1);
    vstk_.stack_top = arg_slot(call, 1);
    variable_start(vstk_.stack_top + 1) = a.end();
    if (a.m < 0)
        return fail(14);
    switch (call.fn) {
    case 10:
        if (a.m == 1 || a.n == 1)
            return diagonal_matrix(a, k, free_at);
        return diagonal_of(a, k);
    case 11:
        triangle(a, k, true);
        return 0;
    default:
        triangle(a, k, false);
        return 0;
    }
}

} // namespace tavo
