// Subtraction family of impmatops_: A - B (A (x) B^-1 element-wise) and
// the unary minus.
#include "mptype/dense/matops_elementwise.h"

namespace tavo {
namespace {

// Every part not equal to PCZERO changes sign; PCZERO stays.
void negate_parts(const Operand &o, int l) {
    int count = o.mn * (o.c + 1), one = 1;
    mpchsgn_(&count, &mpconst_.pczero, &stk(l), &one);
}

} // namespace

int matop_subtract(MatopsCall &call) {
    Operand &a = call.op[0];
    if (call.rhs == 1) {
        negate_parts(a, a.l);
        finish_result(a.il, kMaxplusFull, a.m, a.n, a.c);
        return 0;
    }
    if (call.rhs != 2)
        return fail(39);
    Operand &b = call.op[1];

    if (a.empty()) {
        copy_operand_as_result(call, b, b.type);
        if (!com_.call_failed)
            negate_parts(b, a.l);
        return 0;
    }
    if (b.empty()) {
        finish_result(a.il, kMaxplusFull, a.m, a.n, a.c);
        return 0;
    }
    // Identity-shaped operands stand for e (x) I, element by element.
    if (a.identity() || b.identity())
        return elementwise(call, EwKind::Sub, 9);

    if (b.mn == 1) {
        // Every part of A minus b's first part; A kept where b is PCZERO.
        int count = a.mn * (a.c + 1), zero_stride = 0, one = 1;
        double bv = stk(b.l);
        mpddif_(&count, &bv, &zero_stride, &stk(a.l), &one, &mpconst_.pczero);
        finish_result(a.il, kMaxplusFull, a.m, a.n, a.c);
        return 0;
    }
    if (a.mn == 1) {
        // a (x) (-B): B negated, then scaled by a in operand 1's slot.
        double ar = stk(a.l), as = a.c ? stk(a.l + 1) : mpconst_.pczero;
        int values = b.mn * (b.c + 1);
        if (!has_room(a.l + values))
            return 0;
        move_doubles(b.l, a.l, values);
        negate_parts(b, a.l);
        scale_in_place(a.il, a.l, b, ar, as, a.c);
        return 0;
    }
    if (a.m == b.m && a.n == b.n)
        return elementwise(call, EwKind::Sub, 9);
    return fail(9);
}

} // namespace tavo
