// Ordinary numeric functions of impelm_ that work on the stored numbers
// of the top argument in place: absolute value, parts, conjugate,
// rounding, truncation, sine, cosine, sign, floor and ceiling (1 to 6,
// 23, 24, 29, 30, 32, 33).  Minus infinity is an ordinary number here.
#include "mptype/dense/elm_support.h"

#include "host/vembra_numerics.h"

#include <cmath>

namespace tavo {
namespace {

// Drops the second parts: the complex flag becomes 0 and the variable
// ends after the first parts.
void make_real(const Operand &x) {
    istk(x.il + 3) = 0;
    variable_start(vstk_.stack_top + 1) = x.l + x.mn;
}

int absolute(const Operand &x) {
    double *re = &stk(x.l);
    if (!x.c) {
        for (int k = 0; k < x.mn; ++k)
            re[k] = std::fabs(re[k]);
        return 0;
    }
    double *im = &stk(x.l + x.mn);
    for (int k = 0; k < x.mn; ++k)
        re[k] = pythag_(&re[k], &im[k]);
    make_real(x);
    return 0;
}

int second_part(const Operand &x) {
    double *re = &stk(x.l);
    if (x.c)
        move_doubles(x.l + x.mn, x.l, x.mn);
    else
        for (int k = 0; k < x.mn; ++k)
            re[k] = 0.0;
    make_real(x);
    return 0;
}

template <double (*F)(double *)> void each_value(const Operand &x, int count) {
    double *v = &stk(x.l);
    for (int k = 0; k < count; ++k)
        v[k] = F(&v[k]);
}

int trigonometric(const Operand &x, bool sine) {
    double *re = &stk(x.l);
    if (!x.c) {
        for (int k = 0; k < x.mn; ++k)
            re[k] = sine ? std::sin(re[k]) : std::cos(re[k]);
        return 0;
    }
    double *im = &stk(x.l + x.mn);
    for (int k = 0; k < x.mn; ++k) {
        const double a = re[k], b = im[k];
        if (sine) {
            re[k] = std::sin(a) * std::cosh(b);
            im[k] = std::cos(a) * std::sinh(b);
        } else {
            re[k] = std::cos(a) * std::cosh(b);
            im[k] = -std::sin(a) * std::sinh(b);
        }
    }
    return 0;
}

int sign(const Operand &x) {
    if (x.c)
        return fail_at(1, 52);
    double *re = &stk(x.l);
    for (int k = 0; k < x.mn; ++k)
        if (re[k] > 0.0)
            re[k] = 1.0;
        else if (re[k] < 0.0)
            re[k] = -1.0;
        else if (re[k] == 0.0)
            re[k] = 0.0; // NaN stays NaN
    return 0;
}

} // namespace

int elm_simple(ElmCall &call) {
    // One argument: a second one would be left on the stack as a result.
    if (call.rhs != 1 && call.fn != 29)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    const Operand &x = call.top;
    if (x.mn <= 0 && call.fn != 29)
        return 0; // nothing to do on an empty matrix
    int one = 1, values = x.mn * (x.c + 1), first = x.mn;
    switch (call.fn) {
    case 1:
        return absolute(x);
    case 2:
        make_real(x);
        return 0;
    case 3:
        return second_part(x);
    case 4:
        if (x.c) {
            double *im = &stk(x.l + x.mn);
            for (int k = 0; k < x.mn; ++k)
                im[k] = -im[k];
        }
        return 0;
    case 5:
        each_value<round_>(x, values);
        return 0;
    case 6:
        each_value<d_int>(x, values);
        return 0;
    case 23:
        return trigonometric(x, true);
    case 24:
        return trigonometric(x, false);
    case 29:
        return fail(43);
    case 30:
        return sign(x);
    case 32:
        vfloor_(&values, &stk(x.l), &one, &stk(x.l), &one);
        return 0;
    case 33:
        vceil_(&first, &stk(x.l), &one, &stk(x.l), &one);
        return 0;
    default:
        return fail(39);
    }
}

} // namespace tavo
