// Right and left division of impmatops_ (codes 9, 27, 28 and 10, 29,
// 30): the residuations A / B (greatest X with X (x) B <= A) and A \ B
// (greatest X with A (x) X <= B), computed as dual (minimum) products
// against the negated other operand.  Both run with PCZERO and PCTOP
// exchanged until the next gateway entry, so a product with a +inf
// factor is +inf.
#include "mptype/dense/matops.h"

#include "host/vembra_numerics.h"

#include <climits>

namespace tavo {
namespace {

void swap_constants() {
    mpconst_.pczero = mpconst_.plus_inf;
    mpconst_.pctop = mpconst_.minus_inf;
}

// Writes -x^T of the rows x cols block at `from` (both parts when c)
// into `to` (cols x rows).  Residuating the parts separately negates the
// second parts as well.
void negated_transpose(int from, int rows, int cols, int c, int to) {
    const long long mn = (long long)rows * cols;
    for (int part = 0; part <= c; ++part) {
        const double *x = &stk(from + part * mn);
        double *y = &stk(to + part * mn);
        for (int j = 0; j < cols; ++j)
            for (int i = 0; i < rows; ++i)
                y[j + (long long)i * cols] = -x[i + (long long)j * rows];
    }
}

// C = L (x)' R (min-plus) for L (l x k) and R (k x n) parked in scratch;
// parts as the complex flags say.  An empty inner dimension gives +inf,
// the greatest solution when nothing constrains it.
void dual_product(int lp, int lc, int rp, int rc, int l, int k, int n, int cp) {
    const long long ln = (long long)l * n;
    const int cc = lc > rc ? lc : rc;
    if (k == 0) {
        for (long long e = 0; e < ln * (cc + 1); ++e)
            stk(cp + e) = mpconst_.plus_inf;
        return;
    }
    const long long lk = (long long)l * k, kn = (long long)k * n;
    double *lr = &stk(lp), *rr = &stk(rp), *cr = &stk(cp);
    int ll = l, kk = k, nn = n;
    if (lc && rc) {
        mnwmmul_(lr, lr + lk, &ll, rr, rr + kn, &kk, cr, cr + ln, &ll, &ll, &kk, &nn);
        return;
    }
    mndmmul_(lr, &ll, rr, &kk, cr, &ll, &ll, &kk, &nn);
    if (lc)
        mndmmul_(lr + lk, &ll, rr, &kk, cr + ln, &ll, &ll, &kk, &nn);
    else if (rc)
        mndmmul_(lr, &ll, rr + kn, &kk, cr + ln, &ll, &ll, &kk, &nn);
}

// The single value of `one` negated: (-v, -vs), vs = +inf (the current
// zero) for a real value.
void negated_single(const Operand &one, double &sr, double &ss) {
    sr = -stk(one.l);
    ss = -(one.c ? stk(one.l + 1) : mpconst_.plus_inf);
}

bool fits(long long end) {
    if (end > INT_MAX) {
        iop_.error_word = INT_MAX; // beyond any arena
        fail(17);
        return false;
    }
    return has_room(int(end));
}

// X = op0 (x)' op1, rm x rn over the inner dimension k, with operand
// `negated` entering as its negated transpose: both are parked in scratch
// at call.work, then the result moves into operand 1's slot.
int residuate(const MatopsCall &call, int negated, int rm, int rn, int k) {
    const Operand &a = call.op[0];
    const Operand &b = call.op[1];
    const int rc = a.c > b.c ? a.c : b.c;
    const long long a_values = (long long)a.mn * (a.c + 1), b_values = (long long)b.mn * (b.c + 1);
    const long long ap = call.work, bp = ap + a_values, cp = bp + b_values;
    const long long c_values = (long long)rm * rn * (rc + 1);
    if (!fits(cp + c_values) || !fits(a.l + c_values))
        return 0;
    const long long park[2] = {ap, bp}, values[2] = {a_values, b_values};
    for (int o = 0; o < 2; ++o) {
        const Operand &x = call.op[o];
        if (o == negated)
            negated_transpose(x.l, x.m, x.n, x.c, int(park[o]));
        else
            move_doubles(x.l, int(park[o]), int(values[o]));
    }
    dual_product(int(ap), a.c, int(bp), b.c, rm, k, rn, int(cp));
    move_doubles(int(cp), a.l, int(c_values));
    finish_result(a.il, kMaxplusFull, rm, rn, rc);
    return 0;
}

} // namespace

int matop_right_division(MatopsCall &call) {
    swap_constants();
    if (call.rhs != 2)
        return fail(39);
    const Operand &a = call.op[0];
    const Operand &b = call.op[1];
    if (b.mn == 1) {
        double sr, ss;
        negated_single(b, sr, ss);
        scale_in_place(a.il, a.l, a, sr, ss, b.c);
        return 0;
    }
    if (a.n != b.n)
        return fail(11);
    // X = A (x)' (-B)^T: A's rows by B's rows.
    return residuate(call, 1, a.m, b.m, a.n);
}

int matop_left_division(MatopsCall &call) {
    swap_constants();
    if (call.rhs != 2)
        return fail(39);
    const Operand &a = call.op[0];
    const Operand &b = call.op[1];
    if (a.mn == 1) {
        double sr, ss;
        negated_single(a, sr, ss);
        const int values = b.mn * (b.c + 1);
        const int rc = a.c > b.c ? a.c : b.c;
        if (!has_room(a.l + b.mn * (rc + 1)))
            return 0;
        move_doubles(b.l, a.l, values);
        scale_in_place(a.il, a.l, b, sr, ss, a.c);
        return 0;
    }
    if (a.m != b.m)
        return fail(12);
    // X = (-A)^T (x)' B: A's columns by B's columns.
    return residuate(call, 0, a.n, b.n, a.m);
}

} // namespace tavo
