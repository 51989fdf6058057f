// Kronecker products (19, 20, 21) and clean (31) of impelm_.
#include "mptype/dense/elm_support.h"

#include "host/vembra_numerics.h"

#include <climits>
#include <cmath>

namespace tavo {
namespace {

// A's elements become their ordinary reciprocals; false after error 27.
bool reciprocals(const Operand &a) {
    double *re = &stk(a.l);
    double *im = a.c ? &stk(a.l + a.mn) : nullptr;
    for (int k = 0; k < a.mn; ++k) {
        if (!a.c) {
            if (re[k] == 0.0)
                return fail(27), false;
            re[k] = 1.0 / re[k];
            continue;
        }
        // r is computed before either part is overwritten. The reciprocal of x + iy is (x - iy) /
        // r, so 3 + 4i has r = 25 and becomes 0.12 - 0.16i.
        const double x = re[k], y = im[k], r = x * x + y * y;
        if (r == 0.0)
            return fail(27), false;
        re[k] = x / r;
        im[k] = -y / r;
    }
    return true;
}

// Dimensions of an operand, an identity-shaped one counting as 1 x 1.
void dims(const Operand &x, int &m, int &n) {
    m = x.m < 0 ? 1 : x.m;
    n = x.m < 0 ? 1 : x.n;
}

} // namespace

// Functions 19 and 21 share this path and differ only in the reciprocals step; 20 ends with error
// 52. Both operands are copied out of the way so that mpkronr_ can write the product over argument
// 1.
int elm_kron(ElmCall &call) {
    if (call.rhs != 2)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    if (call.fn == 20)
        return fail(52);
    const Operand a = arg(call, 1), b = arg(call, 2);
    if (a.type % 8 != VEMBRA_T_MATRIX || a.type < 0)
        return fail_at(1, 53);
    if (b.type % 8 != VEMBRA_T_MATRIX || b.type < 0)
        return fail_at(2, 53);
    // The product, and for function 21 the reciprocals, are written at a.l, which for a reference
    // would be another variable's data. Argument 2 is only read, so it may be a reference.
    if (a.reference)
        return fail_message("kron: the first argument must be a value, not a reference");
    if (call.fn == 21 && !reciprocals(a))
        return 0;
    if (a.c || b.c)
        return fail(52);
    int ma, na, mb, nb;
    dims(a, ma, na);
    dims(b, mb, nb);
    const long long rm = (long long)ma * mb, rn = (long long)na * nb;
    if (rm * rn > INT_MAX / 4) {
        iop_.error_word = INT_MAX; // beyond any arena
        return fail(17);
    }
    const int result = int(rm * rn);
    // Both operands are copied above the result and the arguments.
    const int free_at = variable_start(vstk_.stack_top + 1);
    // The copies start above whichever ends later, the arguments or the product. With a.l = 101,
    // free_at = 150 and a 2 x 3 by 4 x 5 product of 120 values, copy is 221 and the second
    // operand's copy starts at 227.
    const int copy = free_at > a.l + result ? free_at : a.l + result;
    const int na_values = ma * na, nb_values = mb * nb;
    if (!has_room(copy + na_values + nb_values))
        return 0;
    move_doubles(b.l, copy + na_values, nb_values);
    move_doubles(a.l, copy, na_values);
    int lda = ma, ldb = mb, ldp = int(rm);
    mpkronr_(&stk(copy), &lda, &ma, &na, &stk(copy + na_values), &ldb, &mb, &nb, &stk(a.l), &ldp);
    vstk_.stack_top = arg_slot(call, 1);
    finish_result(a.il, kMaxplusFull, int(rm), int(rn), 0);
    return 0;
}

int elm_clean(ElmCall &call) {
    if (call.rhs != 1 && call.rhs != 2)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    double threshold = -1.0e10;
    if (call.rhs == 2) {
        const Operand &t = call.top;
        if (t.type % 8 != VEMBRA_T_MATRIX || t.mn < 1)
            return fail_at(2, 53);
        const double v = stk(t.l);
        // The argument can raise the threshold but not lower it: -5 gives -5, while -1e12 or NaN
        // leaves -1e10.
        threshold = v > threshold ? v : threshold;
    }
    const Operand x = arg(call, 1);
    if (x.type % 8 != VEMBRA_T_MATRIX || x.type < 0)
        return fail_at(1, 53);
    if (x.reference)
        return fail_message("clean: the argument must be a value, not a reference");
    double *v = &stk(x.l);
    for (int k = 0; k < x.mn; ++k)
        if (v[k] <= threshold)
            v[k] = mpconst_.pczero;
    keep_first_only(call, x.end());
    return 0;
}

} // namespace tavo
