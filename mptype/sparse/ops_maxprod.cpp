// Code 36 of impspops_: y = A (x) x for a sparse A and a full column x,
// with the position (a plain sparse marker matrix) and the value of the
// maximising entry of each row.
#include "mptype/sparse/spgateway.h"

#include "host/vembra_numerics.h"
#include "include/tavolib/sparse.h"

namespace tavo {

int spop_max_product(SpCall &call) {
    if (call.rhs != 2 || call.lhs > 3)
        return fail(39);
    const SpOperand &a = call.op[0];
    const SpOperand &x = call.op[1];
    if (!a.sparse() || !x.full())
        return fail(42);
    int m = a.m < 0 ? -a.m : a.m, n = a.n < 0 ? -a.n : a.n;
    const int xm = x.m < 0 ? -x.m : x.m, xn = x.n < 0 ? -x.n : x.n;
    const int il = call.slot_il;
    if ((long long)m * n == 0 || (long long)xm * xn == 0)
        return empty_maxplus(il);
    if (n != xm)
        return fail(10);
    // The kernel reads one value per column of A: a wider x or complex
    // data would be ignored silently.
    if (xn != 1)
        return fail_sparse_message("the product with maximising entries needs a column vector");
    if (a.c || x.c)
        return fail_sparse_message("the product with maximising entries is defined for real data only");

    // Work above a margin, so that the results written from operand 1's
    // slot upwards never reach a source before it has been moved.
    const int y = call.work + 16;
    const int pind = iadr(y + m);
    const int pval = sadr(pind + 2 * m);
    const int w = pval + m;
    if (!has_room((long long)w + m))
        return 0;
    double zero = mpconst_.pczero;
    mpdspmas_(&m, &n, a.re(), const_cast<int *>(&a.nel), a.index(), x.re(), &stk(y), &zero,
              &stk(pval), &istk(pind), &stk(w));

    place_full(il, kMaxplusFull, m, 1, 0, y);
    if (call.lhs >= 2) {
        vstk_.stack_top += 1;
        const int il2 = iadr(variable_start(vstk_.stack_top));
        place_sparse(il2, kPlainSparse, m, n, 0, m, pind, pval);
    }
    if (call.lhs == 3) {
        vstk_.stack_top += 1;
        place_full(iadr(variable_start(vstk_.stack_top)), kPlainFull, m, 1, 0, w);
    }
    return 0;
}

} // namespace tavo
