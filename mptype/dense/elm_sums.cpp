// Max-plus sum (8) and product (9) of all entries, impelm_.
#include "mptype/dense/elm_support.h"

#include "host/vembra_numerics.h"

namespace tavo {
namespace {

constexpr int kPolynomial = 2;

int polynomial_hand_off() {
    com_.function_request = 16;
    return 0;
}

} // namespace

int elm_entry_sum(ElmCall &call) {
    if (call.rhs != 1)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    const Operand &x = call.top;
    if (x.type == kPolynomial)
        return polynomial_hand_off();
    if (x.type != kMaxplusFull)
        return fail_at(1, 54);
    // Parts are summed separately, as the max-plus sum of complexes does;
    // the second part of a complex result is the largest second part.
    double re = mpconst_.pczero, im = mpconst_.pczero;
    for (int k = 0; k < x.mn; ++k) {
        const double v = stk(x.l + k);
        re = v > re ? v : re;
        if (x.c) {
            const double w = stk(x.l + x.mn + k);
            im = w > im ? w : im;
        }
    }
    stk(x.l) = re;
    if (x.c)
        stk(x.l + 1) = im;
    istk(x.il + 1) = 1;
    istk(x.il + 2) = 1;
    variable_start(vstk_.stack_top + 1) = x.l + 1 + x.c;
    return 0;
}

int elm_entry_product(ElmCall &call) {
    if (call.rhs != 1)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    const Operand &x = call.top;
    if (x.type == kPolynomial)
        return polynomial_hand_off();
    if (x.type != kMaxplusFull && x.type != VEMBRA_T_SPARSE)
        return fail_at(1, 54);
    // The max-plus product of the entries: their ordinary sum, the unit
    // 0 for none, PCZERO as soon as one entry is PCZERO (so that minus
    // and plus infinity never meet in a sum).  Complex entries multiply
    // as max-plus complexes.
    double re = mpconst_.pcone, im = mpconst_.pczero;
    if (!x.c) {
        int n = x.mn, one = 1;
        bool absorbed = false;
        for (int k = 0; k < x.mn && !absorbed; ++k)
            absorbed = stk(x.l + k) == mpconst_.pczero;
        re = absorbed ? mpconst_.pczero : dsum_(&n, &stk(x.l), &one);
    } else {
        for (int k = 0; k < x.mn; ++k) {
            double br = stk(x.l + k), bs = stk(x.l + x.mn + k);
            double a = mpadd_(&re, &br), b = mpadd_(&im, &bs);
            double c = mpadd_(&re, &bs), d = mpadd_(&im, &br);
            re = a > b ? a : b;
            im = c > d ? c : d;
        }
    }
    const int il = x.il;
    const int l = data_start(il);
    stk(l) = re;
    if (x.c)
        stk(l + 1) = im;
    finish_result(il, kMaxplusFull, 1, 1, x.c);
    return 0;
}

} // namespace tavo
