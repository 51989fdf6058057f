// Arc tangent (25), exponential (26), square root (27), logarithm (28)
// and the four-argument form (35) of impelm_.
#include "mptype/dense/elm_support.h"

#include "host/vembra_numerics.h"

#include <climits>
#include <cmath>

namespace tavo {
namespace {

bool full_matrix(const Operand &x) { return x.type == VEMBRA_T_MATRIX || x.type == kMaxplusFull; }

int arc_tangent_one(const Operand &x) {
    double *re = &stk(x.l);
    if (!x.c) {
        for (int k = 0; k < x.mn; ++k)
            re[k] = std::atan(re[k]);
        return 0;
    }
    double *im = &stk(x.l + x.mn);
    // The function has poles at i and -i. All elements are checked before the first one changes,
    // so error 32 leaves the argument as it was.
    for (int k = 0; k < x.mn; ++k)
        if (re[k] == 0.0 && std::fabs(im[k]) == 1.0)
            return fail(32);
    for (int k = 0; k < x.mn; ++k)
        watan_(&re[k], &im[k], &re[k], &im[k]);
    return 0;
}

// Puts atan2(y, x) in the place of argument 1, so the quadrant is kept: y = 1 and x = -1 give
// 2.356, where atan(y / x) would give -0.785.
int arc_tangent_two(ElmCall &call) {
    const Operand y = arg(call, 1), &x = call.top;
    if (!full_matrix(y))
        return fail_at(1, 53);
    if (y.c || x.c)
        return fail(43);
    // Only the element counts must agree. A 1 x 4 and a 2 x 2 argument are paired in storage
    // order, and the result has the shape of the first.
    if (y.mn != x.mn)
        return fail(60);
    if (y.reference)
        return fail_message("atan: the first argument must be a value, not a reference");
    double *yv = &stk(y.l);
    const double *xv = &stk(x.l);
    for (int k = 0; k < y.mn; ++k)
        if (std::fabs(yv[k]) + std::fabs(xv[k]) == 0.0)
            return fail(32);
    for (int k = 0; k < y.mn; ++k)
        yv[k] = std::atan2(yv[k], xv[k]);
    keep_first_only(call, y.end());
    return 0;
}

// The matrix exponential of a square matrix of order 2 or more, in work
// space above the free position.
int matrix_exponential(const Operand &x) {
    int n = x.m;
    const long long nn = (long long)n * n;
    const long long doubles = (x.c ? 10 : 5) * nn + n / 2 + 2;
    const int work = variable_start(vstk_.stack_top + 1);
    if (work + doubles > INT_MAX) {
        iop_.error_word = INT_MAX; // beyond any arena
        return fail(17);
    }
    if (!has_room(work + int(doubles)))
        return 0;
    // The integer work array takes the last n / 2 + 1 doubles, enough for n integers at two per
    // double. A real matrix with n = 4 has 84 doubles of work space; the integers start at work +
    // 81, past the 5 * 16 = 80 doubles before them.
    const int iwork = iadr(work + int(doubles) - n / 2 - 1);
    int ierr = 0;
    if (!x.c)
        dexpm1_(&n, &stk(x.l), &n, &stk(x.l), &n, &stk(work), &istk(iwork), &ierr);
    else
        wexpm1_(&n, &stk(x.l), &stk(x.l + x.mn), &n, &stk(x.l), &stk(x.l + x.mn), &n, &stk(work),
                &istk(iwork), &ierr);
    return ierr != 0 ? fail(24) : 0;
}

// Square matrices of order 2 or more get the matrix exponential, other shapes the exponential of
// each element, so 2 x 2 and 2 x 3 arguments are treated differently. For 1 x 1 the two agree.
int exponential(const Operand &x) {
    if (x.m == x.n && x.m >= 2)
        return matrix_exponential(x);
    double *re = &stk(x.l);
    if (!x.c) {
        for (int k = 0; k < x.mn; ++k)
            re[k] = std::exp(re[k]);
        return 0;
    }
    double *im = &stk(x.l + x.mn);
    for (int k = 0; k < x.mn; ++k) {
        const double r = std::exp(re[k]);
        const double s = im[k];
        re[k] = r * std::cos(s);
        im[k] = r * std::sin(s);
    }
    return 0;
}

// A real matrix gains second parts (0.0) so that a complex function can
// be applied; false after error 17.
bool make_complex(const Operand &x) {
    // x must be the last variable on the stack, because the second parts go right behind its first
    // parts and the end of the top variable moves with them. The header gets the complex flag; the
    // caller's decoded x does not.
    if (!has_room(x.l + 2 * x.mn))
        return false;
    for (int k = 0; k < x.mn; ++k)
        stk(x.l + x.mn + k) = 0.0;
    istk(x.il + 3) = 1;
    variable_start(vstk_.stack_top + 1) = x.l + 2 * x.mn;
    return true;
}

template <void (*F)(double *, double *, double *, double *)> void each_complex(const Operand &x) {
    double *re = &stk(x.l), *im = &stk(x.l + x.mn);
    // F gets the same addresses for input and output, so it must read both parts before it writes
    // either. The second parts must already exist.
    for (int k = 0; k < x.mn; ++k)
        F(&re[k], &im[k], &re[k], &im[k]);
}

int square_root(const Operand &x) {
    double *re = &stk(x.l);
    if (!x.c) {
        // One negative element turns the whole result complex: [4, -9] becomes 2 + 0i and 0 + 3i.
        // Without one the matrix stays real and needs no extra room.
        bool negative = false;
        for (int k = 0; k < x.mn && !negative; ++k)
            negative = re[k] < 0.0;
        if (!negative) {
            for (int k = 0; k < x.mn; ++k)
                re[k] = std::sqrt(re[k]);
            return 0;
        }
        if (!make_complex(x))
            return 0;
        Operand c = x;
        c.c = 1;
        each_complex<wsqrt_>(c);
        return 0;
    }
    each_complex<wsqrt_>(x);
    return 0;
}

int logarithm(const Operand &x) {
    double *re = &stk(x.l);
    if (!x.c) {
        bool negative = false;
        for (int k = 0; k < x.mn && !negative; ++k) {
            if (re[k] == 0.0)
                return fail(32);
            negative = re[k] < 0.0;
        }
        if (!negative) {
            for (int k = 0; k < x.mn; ++k)
                re[k] = std::log(re[k]);
            return 0;
        }
        if (!make_complex(x))
            return 0;
        Operand c = x;
        c.c = 1;
        each_complex<wlog_>(c);
        return 0;
    }
    const double *im = &stk(x.l + x.mn);
    // Only an element with both parts zero has no logarithm; 0 + 1i is valid and gives 0 +
    // 1.5708i. The check runs over all elements before any is changed.
    for (int k = 0; k < x.mn; ++k)
        if (re[k] == 0.0 && im[k] == 0.0)
            return fail(32);
    each_complex<wlog_>(x);
    return 0;
}

} // namespace

int elm_transcendental(ElmCall &call) {
    if (!call.has_top)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    const Operand &x = call.top;
    switch (call.fn) {
    case 25:
        if (!full_matrix(x))
            return fail_at(1, 53);
        if (call.rhs == 2)
            return arc_tangent_two(call);
        if (call.rhs != 1)
            return fail(39);
        return arc_tangent_one(x);
    case 26:
        if (call.rhs != 1)
            return fail(39);
        // An empty matrix is left untouched on the stack and so becomes the result; the square
        // root and logarithm do the same.
        return x.mn > 0 ? exponential(x) : 0;
    case 27:
        if (call.rhs != 1)
            return fail(39);
        return x.mn > 0 ? square_root(x) : 0;
    default:
        if (call.rhs != 1)
            return fail(39);
        return x.mn > 0 ? logarithm(x) : 0;
    }
}

int elm_four_argument(ElmCall &call) {
    if (call.rhs != 4)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    // Drops arguments 2 to 4, whose values are not read here. Argument 1 stays in its slot as the
    // result, and its end position is still valid because no data moved.
    vstk_.stack_top -= 3;
    set_maxplus_constants();
    return 0;
}

} // namespace tavo
