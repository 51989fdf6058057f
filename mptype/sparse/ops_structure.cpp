// Transposition, concatenation and comparisons of impspops_: the host's
// sparse routines rearrange or compare the stored entries; the gateway
// lays out the work area and writes the result's header.
#include "mptype/sparse/spgateway.h"

#include "host/vembra_numerics.h"
#include "include/tavolib/sparse.h"

#include <climits>

namespace tavo {
namespace {

// Transposes, joins and compares sparse operands already decoded into call.op. Cases that need no
// host routine, such as a wrong operand count, empty operands or disagreeing shapes, are settled
// first, and some forms are declined. Otherwise the space from call.work upward is divided into
// index and value areas, and its room is checked before anything is written there. The host
// routine fills these areas, and place_sparse then moves the result down over operand 1's slot.
constexpr int kBoolean = 4;
constexpr int kEqualityOp = 50;
constexpr int kInequalityOp = 119;

// A real operand's first parts stand in for its second parts: the
// flags tell the host routines not to read them.
double *second_parts(const SpOperand &x) { return x.c ? x.im() : x.re(); }

// The 1 x 1 boolean `value` (type 4, its integer at il + 3).
int boolean_scalar(int il, bool value) {
    if (!has_int_room((long long)il + 4))
        return 0;
    istk(il) = kBoolean;
    istk(il + 1) = 1;
    istk(il + 2) = 1;
    istk(il + 3) = value ? 1 : 0;
    variable_start(vstk_.stack_top + 1) = sadr(il + 4);
    return 0;
}

// [A, B] (direction 0) or [A; B] (direction 1) of two sparse matrices.
int join(SpCall &call, int direction) {
    SpOperand &a = call.op[0];
    SpOperand &b = call.op[1];
    const int it = a.c > b.c ? a.c : b.c;
    // The sums are formed in 64 bits so that they cannot wrap before the limit test below, which
    // also keeps the later casts to int exact. nel is the result's exact count: 5 and 2 entries
    // give 7, and with 3 result rows the index takes 10 integers from p.
    const long long nel = (long long)a.nel + b.nel;
    const long long m = direction == 0 ? a.m : (long long)a.m + b.m;
    const long long n = direction == 0 ? (long long)a.n + b.n : a.n;
    if (m > INT_MAX / 2 || n > INT_MAX / 2 || nel > INT_MAX / 4)
        return beyond_any_arena();
    const int p = iadr(call.work);
    const long long v = sadr(p + m + nel);
    if (!has_room(v + nel * (it + 1)))
        return 0;
    int dir = direction, count = int(nel);
    if (!it) {
        dspcsp_(&dir, &a.m, &a.n, a.re(), &a.nel, a.index(), &b.m, &b.n, b.re(), &b.nel,
                b.index(), &stk(v), &count, &istk(p));
    } else {
        wspcsp_(&dir, &a.m, &a.n, a.re(), second_parts(a), &a.nel, a.index(), &b.m, &b.n, b.re(),
                second_parts(b), &b.nel, b.index(), &stk(v), &stk(v + int(nel)), &count, &istk(p),
                &a.c, &b.c);
    }
    place_sparse(call.slot_il, a.type, int(m), int(n), it, int(nel), p, int(v));
    return 0;
}

// The shared frame of both concatenations: direction 0 joins side by
// side (rows must agree), 1 one above the other (columns must agree).
int concat(SpCall &call, int direction) {
    if (call.rhs != 2)
        return fail(39);
    SpOperand &a = call.op[0];
    SpOperand &b = call.op[1];
    const bool side = direction == 0;
    if (a.m < 0 || a.n < 0 || b.m < 0 || b.n < 0)
        return fail(14);
    // An operand of size 0 in the dimension that must agree is dropped before the agreement test;
    // otherwise a 3 x 4 A beside a 0 x 0 B would end in error 5. When both are empty, A is the
    // result.
    if ((side ? b.m : b.n) == 0) {
        place_operand(call.slot_il, a);
        return 0;
    }
    if ((side ? a.m : a.n) == 0) {
        place_operand(call.slot_il, b);
        return 0;
    }
    if (side && a.m != b.m)
        return fail(5);
    if (!side && a.n != b.n)
        return fail(6);
    if (!a.sparse() || !b.sparse())
        return decline(call);
    return join(call, direction);
}

} // namespace

int spop_transpose(SpCall &call) {
    if (call.rhs != 1)
        return fail(39);
    SpOperand &a = call.op[0];
    if (!a.sparse())
        return decline(call);
    const int il = call.slot_il;
    // Only the swapped shape is written, with a zero count for each of the a.n new rows. A lack of
    // room has already been reported by place_no_entries, so both outcomes return 0.
    if (a.nel == 0)
        return place_no_entries(il, a.type, a.n, a.m) ? 0 : 0;
    int m = a.m, n = a.n;
    // Four areas in a row: m + 1 row starts, n + 1 scratch integers, the result's n row counts and
    // nel columns, then its values. For a 2 x 3 matrix with 4 entries, ind is starts + 7 and v is
    // sadr(starts + 14).
    const long long starts = iadr(call.work);
    const long long work = starts + m + 1;
    const long long ind = work + n + 1;
    const long long v = sadr(ind + n + a.nel);
    if (!has_room(v + (long long)a.nel * (a.c + 1)))
        return 0;
    int *row_start = &istk(starts);
    row_start[0] = 1;
    // Row counts become 1-based starts: counts 2, 0, 1 give 1, 3, 3, 4. An empty row repeats its
    // start, and the last element is nel + 1.
    for (int i = 0; i < m; ++i)
        row_start[i + 1] = row_start[i] + a.index()[i];
    if (!a.c)
        dspt_(&m, &n, a.re(), &a.nel, a.index(), row_start, &stk(v), &istk(work), &istk(ind));
    else
        wspt_(&m, &n, a.re(), a.im(), &a.nel, a.index(), row_start, &stk(v), &stk(v + a.nel),
              &istk(work), &istk(ind));
    place_sparse(il, a.type, n, m, a.c, a.nel, int(ind), int(v));
    return 0;
}

int spop_column_concat(SpCall &call) { return concat(call, 0); }
int spop_row_concat(SpCall &call) { return concat(call, 1); }

int spop_compare(SpCall &call, bool equality) {
    if (call.rhs != 2)
        return fail(39);
    SpOperand &a = call.op[0];
    SpOperand &b = call.op[1];
    const int il = call.slot_il;
    if (a.empty() && b.empty())
        return boolean_scalar(il, equality);
    // The host routines take matrices; the identity-shaped form and the
    // loop range are compared in full.
    if (a.m < 0 || b.m < 0)
        return decline(call);
    // Negative sizes must be gone by now: an identity-shaped operand also has an element count of
    // 1 and would pass for a single value.
    const bool single = a.elements() == 1 || b.elements() == 1;
    if (!single && (a.m != b.m || a.n != b.n))
        return boolean_scalar(il, !equality);
    const SpOperand &shape = a.elements() == 1 ? b : a;
    int mr = shape.m, nr = shape.n;
    const int p = iadr(call.work);
    // A boolean result stores no values, so an entry costs one integer, its column. With
    // variable_start(stack_bottom) = 1000, p = 1001 and mr = 4, 2000 - 1001 - 4 - 11 leaves 984
    // slots.
    const long long free_ints = 2LL * variable_start(vstk_.stack_bottom) - p - mr - 11;
    if (!has_int_room((long long)p + mr))
        return 0;
    int cap = free_ints <= 0 ? 0 : (free_ints > INT_MAX / 2 ? INT_MAX / 2 : int(free_ints));
    int op = equality ? kEqualityOp : kInequalityOp, ierr = 0;
    const int it = a.c > b.c ? a.c : b.c;
    int *out = &istk(p);
    // The first branch reads B's index array, so at least one operand must be sparse on entry. cap
    // goes in as the number of slots and is used afterwards as the number of entries.
    if (a.full()) {
        if (!it)
            dsosp_(&op, &a.m, &a.n, a.re(), &b.m, &b.n, b.re(), &b.nel, b.index(), &cap, out, &ierr);
        else
            wsosp_(&op, &a.m, &a.n, a.re(), second_parts(a), &b.m, &b.n, b.re(), second_parts(b),
                   &b.nel, b.index(), &cap, out, &ierr, &a.c, &b.c);
    } else if (b.full()) {
        if (!it)
            dspos_(&op, &a.m, &a.n, a.re(), &a.nel, a.index(), &b.m, &b.n, b.re(), &cap, out, &ierr);
        else
            wspos_(&op, &a.m, &a.n, a.re(), second_parts(a), &a.nel, a.index(), &b.m, &b.n,
                   b.re(), second_parts(b), &cap, out, &ierr, &a.c, &b.c);
    } else {
        if (!it)
            dsposp_(&op, &a.m, &a.n, a.re(), &a.nel, a.index(), &b.m, &b.n, b.re(), &b.nel,
                    b.index(), &cap, out, &ierr);
        else
            wsposp_(&op, &a.m, &a.n, a.re(), second_parts(a), &a.nel, a.index(), &b.m, &b.n,
                    b.re(), second_parts(b), &b.nel, b.index(), &cap, out, &ierr, &a.c, &b.c);
    }
    if (ierr != 0)
        return fail_sparse_message("not enough memory");
    place_sparse(il, kBooleanSparse, mr, nr, 0, cap, p, 0);
    return 0;
}

} // namespace tavo
