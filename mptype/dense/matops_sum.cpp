// Element-wise families of impmatops_: the max-plus sum (maximum) and the
// dual sum (minimum), and the element-wise engine they share with the
// subtraction.
#include "mptype/dense/matops_elementwise.h"

#include <cmath>

namespace tavo {
namespace {

// The value of operand `o` at (i, j) of the result, part `second`:
// broadcast for one element, e (x) I for identity-shaped, else its entry.
struct Reader {
    const Operand *o;
    double r0 = 0, s0 = 0; // saved single value (scalar or identity)
    bool single = false;
    bool identity = false;

    double get(long idx, int i, int j, bool second) const {
        const double zero = mpconst_.pczero;
        if (second && o->c == 0)
            return zero;
        if (identity)
            return i == j ? (second ? s0 : r0) : zero;
        if (single)
            return second ? s0 : r0;
        return stk(o->l + (second ? o->mn : 0) + idx);
    }
};

Reader make_reader(const Operand &o, bool single) {
    Reader r;
    r.o = &o;
    r.identity = o.identity();
    r.single = single || r.identity;
    if (r.single) {
        r.r0 = stk(o.l);
        r.s0 = o.c ? stk(o.l + 1) : mpconst_.pczero;
    }
    return r;
}

// Both operands referenced (matops.cpp): each part of the result is
// written into operand 1's slot from the two operands where they lie.
int elementwise_apart(MatopsCall &call, EwKind kind, int shape_error) {
    const Operand &a = call.op[0];
    const Operand &b = call.op[1];
    const bool a_single = a.identity() || a.mn == 1, b_single = b.identity() || b.mn == 1;
    int rm, rn;
    if (a.identity() && b.identity())
        rm = -1, rn = -1;
    else if (!b_single && (a_single || (a.m == b.m && a.n == b.n)))
        rm = b.m, rn = b.n;
    else if (b_single)
        rm = a.identity() ? b.m : a.m, rn = a.identity() ? b.n : a.n;
    else
        return fail(shape_error);
    const int rc = a.c > b.c ? a.c : b.c;
    const long rmn = rm < 0 ? 1 : long(rm) * rn;
    bool in_room;
    double *cell = result_data(a.slot, a.il, rmn * (rc + 1), in_room);
    if (cell == nullptr)
        return 0;
    const Reader ra = make_reader(a, a_single), rb = make_reader(b, b_single);
    if (!a_single && !b_single && !rc && kind == EwKind::Max) {
        // The common case in one pass the compiler can vectorise.
        const double *x = &stk(a.l), *y = &stk(b.l);
        for (long k = 0; k < rmn; ++k)
            cell[k] = x[k] < y[k] ? y[k] : x[k];
    } else if (rm < 0) {
        for (int part = 0; part <= rc; ++part)
            cell[part] = ew_apply(kind, ra.get(0, 0, 0, part == 1), rb.get(0, 0, 0, part == 1));
    } else {
        for (int part = 0; part <= rc; ++part)
            for (int j = 0; j < rn; ++j)
                for (int i = 0; i < rm; ++i) {
                    const long idx = i + long(j) * rm;
                    cell[part * rmn + idx] = ew_apply(kind, ra.get(idx, i, j, part == 1), rb.get(idx, i, j, part == 1));
                }
    }
    finish_result_at(a.il, kMaxplusFull, rm, rn, rc, in_room);
    return 0;
}

} // namespace

double ew_apply(EwKind kind, double a, double b) {
    switch (kind) {
    case EwKind::Max:
        return a < b ? b : a;
    case EwKind::Min:
        return a > b ? b : a;
    case EwKind::Sub:
        return b == mpconst_.pczero ? a : a - b;
    }
    return a;
}

int elementwise(MatopsCall &call, EwKind kind, int shape_error) {
    if (call.op[0].reference)
        return elementwise_apart(call, kind, shape_error);
    Operand &a = call.op[0];
    Operand &b = call.op[1];
    const int rc = a.c > b.c ? a.c : b.c;

    // Both identity-shaped: the result is identity-shaped too.
    if (a.identity() && b.identity()) {
        double br = stk(b.l), bs = b.c ? stk(b.l + 1) : mpconst_.pczero;
        double as = a.c ? stk(a.l + 1) : mpconst_.pczero;
        if (!has_room(a.l + 1 + rc))
            return 0;
        stk(a.l) = ew_apply(kind, stk(a.l), br);
        if (rc)
            stk(a.l + 1) = ew_apply(kind, as, bs);
        finish_result(a.il, kMaxplusFull, -1, -1, rc);
        return 0;
    }

    // Which operand gives the shape, and how the other one is read.
    bool from_b;
    bool other_single;
    if (a.identity()) {
        from_b = true, other_single = true;
    } else if (b.identity()) {
        from_b = false, other_single = true;
    } else if (b.mn == 1) {
        from_b = false, other_single = true;
    } else if (a.mn == 1) {
        from_b = true, other_single = true;
    } else if (a.m == b.m && a.n == b.n) {
        from_b = false, other_single = false;
    } else {
        return fail(shape_error);
    }
    const Operand &shape = from_b ? b : a;
    const int rm = shape.m, rn = shape.n;
    const long rmn = long(rm) * rn;
    if (!has_room(a.l + rmn * (rc + 1)))
        return 0;

    Reader other = make_reader(from_b ? a : b, other_single);
    if (from_b) {
        // B's data come down into operand 1's slot (a's values are saved).
        move_doubles(b.l, a.l, int(rmn * (b.c + 1)));
    } else if (!other_single && rc && !a.c && !b.reference) {
        // A's new second parts would cover B: move B above them first.
        const int to = int(a.l + 2 * rmn);
        if (b.l < to) {
            if (!has_room((long long)to + b.mn * (b.c + 1)))
                return 0;
            move_doubles(b.l, to, b.mn * (b.c + 1));
            b.l = to;
        }
    }
    if (rc && !shape.c)
        for (long k = 0; k < rmn; ++k)
            stk(a.l + rmn + k) = mpconst_.pczero;

    double *re = &stk(a.l);
    double *im = &stk(a.l + rmn);
    for (int j = 0; j < rn; ++j)
        for (int i = 0; i < rm; ++i) {
            long idx = i + long(j) * rm;
            for (int part = 0; part <= rc; ++part) {
                double *cell = part ? &im[idx] : &re[idx];
                double o = other.get(idx, i, j, part == 1);
                *cell = from_b ? ew_apply(kind, o, *cell) : ew_apply(kind, *cell, o);
            }
        }
    finish_result(a.il, kMaxplusFull, rm, rn, rc);
    return 0;
}

int copy_operand_as_result(MatopsCall &call, const Operand &from, int type) {
    Operand &a = call.op[0];
    const int values = from.mn * (from.c + 1);
    if (!has_room(a.l + values))
        return 0;
    move_doubles(from.l, a.l, values);
    finish_result(a.il, type, from.m, from.n, from.c);
    return 0;
}

namespace {

// A + B of either kind (Max or, for the dual sum, Min): an empty operand
// gives the other one.
int sum_of_kind(MatopsCall &call, EwKind kind) {
    if (call.rhs != 2)
        return fail(39);
    if (call.op[0].empty())
        return copy_operand_as_result(call, call.op[1], call.op[1].type);
    if (call.op[1].empty())
        return copy_operand_as_result(call, call.op[0], kMaxplusFull);
    return elementwise(call, kind, 8);
}

} // namespace

int matop_sum(MatopsCall &call) {
    return sum_of_kind(call, EwKind::Max);
}

int matop_dual_sum(MatopsCall &call) {
    // The dual operations run with zero and top exchanged until the next
    // gateway entry.
    mpconst_.pczero = mpconst_.plus_inf;
    mpconst_.pctop = mpconst_.minus_inf;
    return sum_of_kind(call, EwKind::Min);
}

} // namespace tavo
