// Sum A (+) B of impspops_ (codes 6, 10, 11, 14, 15): two sparse
// matrices of one shape merge row by row; every other pairing of a
// sparse operand goes back to the host.
#include "mptype/sparse/spgateway.h"

#include "host/vembra_numerics.h"
#include "include/tavolib/sparse.h"

namespace tavo {

int spop_sum(SpCall &call) {
    if (call.rhs != 2)
        return fail(39);
    SpOperand &a = call.op[0];
    SpOperand &b = call.op[1];
    if (a.empty()) {
        place_operand(call.slot_il, b);
        return 0;
    }
    if (b.empty()) {
        place_operand(call.slot_il, a);
        return 0;
    }
    if (a.m < 0 || b.m < 0)
        return decline(call);
    if ((b.elements() == 1) != (a.elements() == 1))
        return decline(call);
    if (a.m != b.m || a.n != b.n)
        return fail(8);
    if (!a.sparse() || !b.sparse())
        return decline(call);

    const int it = a.c > b.c ? a.c : b.c;
    int m = a.m, n = a.n;
    const int p = iadr(call.work);
    if (!has_int_room((long long)p + m))
        return 0;
    int cap = sparse_capacity(p, m, it);
    const int v = values_after_index(p, m, cap);
    int ierr = 0;
    if (!it) {
        mpdspasp_(&m, &n, a.re(), &a.nel, a.index(), b.re(), &b.nel, b.index(), &stk(v), &cap,
                  &istk(p), &ierr);
    } else {
        // A real operand's flag tells the host routine to read its second
        // parts as PCZERO; its first parts stand in as a valid array.
        double *as = a.c ? a.im() : a.re(), *bs = b.c ? b.im() : b.re();
        int capacity = cap;
        wspasp_(&m, &n, a.re(), as, &a.nel, a.index(), b.re(), bs, &b.nel, b.index(), &stk(v),
                &stk(v + cap), &capacity, &istk(p), &a.c, &b.c, &ierr);
        if (ierr == 0 && capacity != cap)
            move_doubles(v + cap, v + capacity, capacity);
        cap = capacity;
    }
    if (ierr != 0) {
        iop_.error_word = 1;
        return fail(17);
    }
    place_sparse(call.slot_il, a.type, m, n, it, cap, p, v);
    return 0;
}

} // namespace tavo
