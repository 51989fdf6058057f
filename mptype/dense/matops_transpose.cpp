// Transposition A' of impmatops_ (code 17).
#include "mptype/dense/matops.h"

#include "host/vembra_numerics.h"

namespace tavo {
namespace {

// b (n x m) <- transpose of a (m x n): the host's tiled transposition.
void transpose(const double *a, int m, int n, double *b) { mtran_(const_cast<double *>(a), &m, b, &n, &m, &n); }

// The second parts: the transpose conjugates, an ordinary negation.
void conjugate(const double *a, int m, int n, double *b) {
    transpose(a, m, n, b);
    const long long mn = (long long)m * n;
    for (long long k = 0; k < mn; ++k)
        b[k] = -b[k];
}

} // namespace

int matop_transpose(MatopsCall &call) {
    if (call.rhs != 1)
        return fail(39);
    Operand &a = call.op[0];
    // Empty, identity-shaped (its own transpose) and loop-range values
    // come back as they are.
    if (a.empty() || a.m < 0) {
        variable_start(vstk_.stack_top + 1) = a.end();
        return 0;
    }
    const int values = a.mn * (a.c + 1);
    int m = a.m, n = a.n;
    if (a.reference) {
        // Read where it is, written into the slot.
        bool in_room;
        double *out = result_data(a.slot, a.il, values, in_room);
        if (out == nullptr)
            return 0;
        transpose(&stk(a.l), m, n, out);
        if (a.c)
            conjugate(&stk(a.l + a.mn), m, n, out + a.mn);
        finish_result_at(a.il, kMaxplusFull, n, m, a.c, in_room);
        return 0;
    }
    const int copy = call.work;
    if (!has_room(copy + values))
        return 0;
    move_doubles(a.l, copy, values);
    transpose(&stk(copy), m, n, &stk(a.l));
    if (a.c)
        conjugate(&stk(copy + a.mn), m, n, &stk(a.l + a.mn));
    finish_result(a.il, kMaxplusFull, n, m, a.c);
    return 0;
}

} // namespace tavo
