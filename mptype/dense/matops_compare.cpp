// Comparisons of impmatops_ (codes 11 to 16; 36 to 47 run the same frame
// with no test): a boolean result, plain floating-point comparisons.
#include "mptype/dense/matops.h"

#include "host/vembra_numerics.h"

namespace tavo {
namespace {

// Repeats the single value of `one` (both parts) into scratch at `at` to
// the shape of `like`; `one` then reads from there with like's shape.
void expand(Operand &one, const Operand &like, int at) {
    const double re = stk(one.l);
    const double im = one.c ? stk(one.l + 1) : 0.0;
    for (int k = 0; k < like.mn; ++k) {
        stk(at + k) = re;
        if (one.c)
            stk(at + like.mn + k) = im;
    }
    one.l = at;
    one.m = like.m;
    one.n = like.n;
    one.mn = like.mn;
}

bool test(int code, double a, double b) {
    switch (code) {
    case 11: return a == b;
    case 12: return a != b;
    case 13: return a < b;
    case 14: return a > b;
    case 15: return a <= b;
    case 16: return a >= b;
    default: return false; // 36..47: the frame without a test
    }
}

int boolean_scalar(int il, bool value) {
    istk(il) = VEMBRA_T_BOOL;
    istk(il + 1) = 1;
    istk(il + 2) = 1;
    istk(il + 3) = value ? 1 : 0;
    variable_start(vstk_.stack_top + 1) = sadr(il + 4);
    return 0;
}

} // namespace

int matop_compare(MatopsCall &call) {
    if (call.rhs != 2)
        return fail(39);
    Operand a = call.op[0];
    Operand b = call.op[1];
    const int il = a.il;
    const int code = call.code;
    const bool equality = code == 11 || code == 12;

    // Step: a single value is compared with every element of the other.
    if (a.mn == 1 && b.mn > 1) {
        if (!has_room(call.work + b.mn * (a.c + 1)))
            return 0;
        expand(a, b, call.work);
    } else if (b.mn == 1 && a.mn > 1) {
        if (!has_room(call.work + a.mn * (b.c + 1)))
            return 0;
        expand(b, a, call.work);
    }
    // Two single values compare whatever their forms (1 x 1 or
    // identity-shaped).
    const bool single = a.mn == 1 && b.mn == 1;
    if (a.empty() && b.empty()) {
        if (!equality)
            return fail(60);
        return boolean_scalar(il, code == 11);
    }
    if (!single && (a.m != b.m || a.n != b.n)) {
        if (!equality)
            return fail(60);
        return boolean_scalar(il, code == 12);
    }
    const int rm = single ? 1 : a.m, rn = single ? 1 : a.n, mn = a.mn;
    if ((a.c || b.c) && !equality)
        return fail(57);

    // Results go to integer positions il + 3 + k, below the double that
    // holds element k of A (and of B, which lies above A), so writing in
    // order never overwrites a value still to be read.
    int *out = &istk(il + 3);
    for (int k = 0; k < mn; ++k) {
        bool v;
        if (a.c || b.c) {
            const double as = a.c ? stk(a.l + a.mn + k) : mpconst_.pczero;
            const double bs = b.c ? stk(b.l + b.mn + k) : mpconst_.pczero;
            const bool same = stk(a.l + k) == stk(b.l + k) && as == bs;
            v = code == 11 ? same : !same;
        } else {
            v = test(code, stk(a.l + k), stk(b.l + k));
        }
        out[k] = v ? 1 : 0;
    }
    istk(il) = VEMBRA_T_BOOL;
    istk(il + 1) = rm;
    istk(il + 2) = rn;
    variable_start(vstk_.stack_top + 1) = (il + 3 + mn) / 2 + 1;
    return 0;
}

} // namespace tavo
