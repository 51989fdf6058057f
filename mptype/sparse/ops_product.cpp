// Product A (x) B of impspops_ (codes 7, 12, 13, 16, 17): scaling by a
// single value, sparse times sparse, and the full-result products of a
// sparse and a full operand.
#include "mptype/sparse/spgateway.h"

#include "host/vembra_numerics.h"
#include "include/tavolib/sparse.h"

namespace tavo {
namespace {

// The algebra of a result: the operand's own, or the other operand's
// when the operand is a plain matrix (one of them is max-plus, and a
// max-plus operation gives a max-plus result).
int result_algebra(const SpOperand &x, const SpOperand &other) {
    int ax = algcode_(const_cast<int *>(&x.type));
    return ax != 0 ? ax : algcode_(const_cast<int *>(&other.type));
}

int typed(int algebra, int base) { return algtype_(&algebra, &base); }

// The value of a one-element operand, (PCZERO, PCZERO) for a sparse one
// without a stored entry.
void single_value(const SpOperand &s, double &sr, double &ss) {
    sr = ss = mpconst_.pczero;
    if (s.nel == 0)
        return;
    sr = stk(s.l);
    if (s.c)
        ss = stk(s.l + s.nel);
}

// X (x) s for a one-element operand s: the structure of X stays, every
// stored value (every element of a full X) is multiplied, as the full
// computation multiplies it.
int scale(SpCall &call, const SpOperand &x, const SpOperand &s) {
    const int il = call.slot_il;
    const int base = x.sparse() ? 5 : 1;
    const int type = typed(result_algebra(x, s), base);
    double sr, ss;
    single_value(s, sr, ss);
    if (sr == mpconst_.pczero && ss == mpconst_.pczero) {
        if (x.sparse())
            return place_no_entries(il, type, x.m, x.n) ? 0 : 0;
        const int mn = x.nel;
        if (!has_room(data_start(il) + (long long)mn))
            return 0;
        write_header(il, type, x.m, x.n, 0);
        int count = mn, one = 1;
        dset_(&count, &mpconst_.pczero, &stk(data_start(il)), &one);
        finish_result(il, type, x.m, x.n, 0);
        return 0;
    }
    const int it = x.c > s.c ? x.c : s.c;
    // Move X into the slot first (its own data may already be there).
    if (x.sparse()) {
        const long long end = sparse_end(il, x.m, x.nel, it);
        if (!has_room(end))
            return 0;
        place_sparse(il, type, x.m, x.n, x.c, x.nel, x.ind, x.l);
        istk(il + 3) = it;
        variable_start(vstk_.stack_top + 1) = int(end);
    } else {
        if (!has_room(data_start(il) + (long long)x.nel * (it + 1)))
            return 0;
        place_full(il, type, x.m, x.n, x.c, x.l);
        finish_result(il, type, x.m, x.n, it);
    }
    const int l = x.sparse() ? sparse_values(il, x.m, x.nel) : data_start(il);
    int nel = x.nel, twice = 2 * x.nel, one = 1;
    double *re = &stk(l), *im = &stk(l + nel);
    if (!x.c && !s.c) {
        mpdscal_(&nel, &sr, re, &one);
    } else if (!x.c) {
        // (x, PCZERO) (x) (sr, ss) = (x (x) sr, x (x) ss).
        dcopy_(&nel, re, &one, im, &one);
        mpdscal_(&nel, &sr, re, &one);
        mpdscal_(&nel, &ss, im, &one);
    } else if (!s.c) {
        mpdscal_(&twice, &sr, re, &one);
    } else {
        wscal_(&nel, &sr, &ss, re, im, &one);
    }
    return 0;
}

// Both sparse: row-by-row accumulation into a sparse result.
int sparse_times_sparse(SpCall &call, SpOperand &a, SpOperand &b, int it) {
    int ma = a.m, na = a.n, nb = b.n;
    // Work: B's row starts, C's row starts, the markers; then the
    // accumulator; then C's index array and values.
    const long long rb = iadr(call.work);
    const long long rc = rb + b.m + 1;
    const long long mark = rc + ma + 1;
    const long long acc = sadr(mark + nb);
    const long long ind = iadr(acc + (long long)nb * (it + 1));
    if (!has_int_room(ind + ma))
        return 0;
    int cap = sparse_capacity(ind, ma, it);
    const int v = values_after_index(int(ind), ma, cap);
    int ierr = 0;
    if (!it) {
        mpdspmsp_(&ma, &na, &nb, a.re(), &a.nel, a.index(), b.re(), &b.nel, b.index(), &stk(v),
                  &cap, &istk(ind), &istk(rb), &istk(rc), &stk(acc), &istk(mark), &ierr);
    } else {
        int count = cap;
        double *as = a.c ? a.im() : a.re(), *bs = b.c ? b.im() : b.re();
        wspmsp_(&ma, &na, &nb, a.re(), as, &a.nel, a.index(), b.re(), bs, &b.nel, b.index(),
                &stk(v), &stk(v + cap), &count, &istk(ind), &istk(rb), &istk(rc), &stk(acc),
                &stk(acc + nb), &istk(mark), &a.c, &b.c, &ierr);
        if (ierr == 0)
            move_doubles(v + cap, v + count, count);
        cap = count;
    }
    if (ierr != 0)
        return fail_sparse_message("not enough memory");
    place_sparse(call.slot_il, a.type, ma, nb, it, cap, int(ind), v);
    return 0;
}

// One full and one sparse operand: a full ma x nb result.
int mixed_product(SpCall &call, SpOperand &a, SpOperand &b, int it) {
    int ma = a.m, na = a.n, nb = b.n, mb = b.m;
    const int c = call.work;
    const long long values = (long long)ma * nb;
    if (!has_room(c + values * (it + 1)))
        return 0;
    double zero = mpconst_.pczero;
    int ldc = ma;
    if (!it) {
        if (a.full())
            mpdsmsp_(&ma, &na, &nb, a.re(), &ma, b.re(), &b.nel, b.index(), &stk(c), &ldc, &zero);
        else
            mpdspms_(&ma, &na, &nb, a.re(), &a.nel, a.index(), b.re(), &mb, &stk(c), &ldc, &zero);
    } else {
        double *as = a.c ? a.im() : a.re(), *bs = b.c ? b.im() : b.re();
        double *cr = &stk(c), *cs = &stk(c + int(values));
        if (a.full())
            wsmsp_(&ma, &na, &nb, a.re(), as, &ma, b.re(), bs, &b.nel, b.index(), cr, cs, &ldc,
                   &zero, &a.c, &b.c);
        else
            wspms_(&ma, &na, &nb, a.re(), as, &a.nel, a.index(), b.re(), bs, &mb, cr, cs, &ldc,
                   &zero, &a.c, &b.c);
    }
    place_full(call.slot_il, typed(result_algebra(a, b), 1), ma, nb, it, c);
    return 0;
}

} // namespace

int spop_product(SpCall &call) {
    if (call.rhs != 2)
        return fail(39);
    SpOperand &a = call.op[0];
    SpOperand &b = call.op[1];
    if (b.m == 1 && b.n == 1)
        return scale(call, a, b);
    if (a.elements() == 1)
        return scale(call, b, a);
    if (b.elements() == 1)
        return scale(call, a, b);
    if (a.m < 0 || b.m < 0) // a loop range is no matrix
        return decline(call);
    if (a.empty() || b.empty())
        return empty_maxplus(call.slot_il);
    if (a.n != b.m)
        return fail(10);
    const int it = a.c > b.c ? a.c : b.c;
    if (a.sparse() && b.sparse())
        return sparse_times_sparse(call, a, b, it);
    return mixed_product(call, a, b, it);
}

} // namespace tavo
