// Transposition A' of impmatops_ (code 17).
#include "mptype/dense/matops.h"

#include "host/vembra_numerics.h"

namespace tavo {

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
    const int copy = call.work;
    if (!has_room(copy + values))
        return 0;
    move_doubles(a.l, copy, values);
    int m = a.m, n = a.n;
    mtran_(&stk(copy), &m, &stk(a.l), &n, &m, &n);
    if (a.c) {
        mtran_(&stk(copy + a.mn), &m, &stk(a.l + a.mn), &n, &m, &n);
        // The transpose conjugates: ordinary negation of the second parts.
        double *im = &stk(a.l + a.mn);
        for (int k = 0; k < a.mn; ++k)
            im[k] = -im[k];
    }
    finish_result(a.il, kMaxplusFull, n, m, a.c);
    return 0;
}

} // namespace tavo
