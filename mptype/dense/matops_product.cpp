// Product family of impmatops_: scaling by a single value and the
// max-plus matrix product.
#include "mptype/dense/matops.h"

#include "host/vembra_numerics.h"

namespace tavo {

bool scale_in_place(int il, int l, const Operand &m, double sr, double ss, int sc) {
    const int mn = m.mn;
    const int rc = m.c > sc ? m.c : sc;
    if (!has_room(l + mn * (rc + 1)))
        return false;
    int one = 1, twice = 2 * mn;
    double *re = &stk(l), *im = &stk(l + mn);
    if (!m.c && !sc) {
        mpdscal_(const_cast<int *>(&mn), &sr, re, &one);
    } else if (!m.c) {
        // Real matrix, complex value: (M (x) sr, M (x) ss).
        int n = mn;
        dcopy_(&n, re, &one, im, &one);
        mpdscal_(&n, &sr, re, &one);
        mpdscal_(&n, &ss, im, &one);
    } else if (!sc) {
        mpdscal_(&twice, &sr, re, &one);
    } else {
        int n = mn;
        mpwscal_(&n, &sr, &ss, re, im, &one);
    }
    finish_result(il, kMaxplusFull, m.m, m.n, rc);
    return true;
}

namespace {

// C = A (x) B for conforming, non-empty operands.
int matrix_product(MatopsCall &call) {
    Operand a = call.op[0];
    Operand b = call.op[1];
    const int rm = a.m, rn = b.n, inner = a.n;
    const int rc = a.c > b.c ? a.c : b.c;
    // An outer product of two long vectors can exceed any arena: size it
    // in 64 bits before anything is moved.
    const long long wanted = (long long)rm * rn * (rc + 1);
    const int region_end = b.reference ? a.end() : b.end();
    if (!has_room(region_end + wanted))
        return 0;
    const int result = int(wanted);
    const int c_at = a.l;

    // Move both operands up by the size of the result (backward copy),
    // then write the product into operand 1's slot.
    move_doubles(a.l, a.l + result, region_end - a.l);
    a.l += result;
    if (!b.reference)
        b.l += result;

    int lda = rm, ldb = inner, ldc = rm;
    int l = rm, m = inner, n = rn;
    double *cr = &stk(c_at), *cs = &stk(c_at + rm * rn);
    if (a.c && b.c) {
        mpwmmul_(a.re(), a.im(), &lda, b.re(), b.im(), &ldb, cr, cs, &ldc, &l, &m, &n);
    } else if (a.c) {
        mpdmmul_(a.re(), &lda, b.re(), &ldb, cr, &ldc, &l, &m, &n);
        mpdmmul_(a.im(), &lda, b.re(), &ldb, cs, &ldc, &l, &m, &n);
    } else if (b.c) {
        mpdmmul_(a.re(), &lda, b.re(), &ldb, cr, &ldc, &l, &m, &n);
        mpdmmul_(a.re(), &lda, b.im(), &ldb, cs, &ldc, &l, &m, &n);
    } else {
        mpdmmul_(a.re(), &lda, b.re(), &ldb, cr, &ldc, &l, &m, &n);
    }
    finish_result(call.op[0].il, kMaxplusFull, rm, rn, rc);
    return 0;
}

} // namespace

int matop_product(MatopsCall &call) {
    if (call.rhs != 2)
        return fail(39);
    Operand &a = call.op[0];
    Operand &b = call.op[1];

    // B 1x1, or identity-shaped B: A scaled in place.
    if ((b.m == 1 && b.n == 1) || (b.identity() && a.mn != 1)) {
        double br = stk(b.l), bs = b.c ? stk(b.l + 1) : mpconst_.pczero;
        scale_in_place(a.il, a.l, a, br, bs, b.c);
        return 0;
    }
    // A with one element: B's shape and data, scaled by a.
    if (a.mn == 1) {
        double ar = stk(a.l), as = a.c ? stk(a.l + 1) : mpconst_.pczero;
        int values = b.mn * (b.c + 1);
        if (!has_room(a.l + values))
            return 0;
        move_doubles(b.l, a.l, values);
        scale_in_place(a.il, a.l, b, ar, as, a.c);
        return 0;
    }
    if (a.empty() || b.empty()) {
        // The empty result ends at its data start, like every other
        // empty result, so the stack top says exactly what it holds.
        finish_result(a.il, kMaxplusFull, 0, 0, 0);
        return 0;
    }
    if (a.n == b.m)
        return matrix_product(call);
    return fail(10);
}

} // namespace tavo
