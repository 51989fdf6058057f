// Maximum (16), minimum (17) and sort (18) of impelm_.
#include "mptype/dense/elm_support.h"

#include "host/vembra_numerics.h"

namespace tavo {
namespace {

bool better(bool largest, double v, double best) { return largest ? v > best : v < best; }

// max(A), [v, k] = max(A): the first extreme value in column order.
int extremum_of_one(ElmCall &call, bool largest) {
    const Operand &x = call.top;
    if (x.type != kMaxplusFull)
        return fail_at(1, 53);
    if (x.mn < 1)
        return fail_at(1, 45);
    if (x.c)
        return fail_at(1, 52);
    int at = 0;
    double best = stk(x.l);
    for (int k = 1; k < x.mn; ++k)
        if (better(largest, stk(x.l + k), best)) {
            best = stk(x.l + k);
            at = k;
        }
    stk(x.l) = best;
    finish_result(x.il, x.type, 1, 1, 0);
    if (call.lhs < 2)
        return 0;
    const bool vector = x.m == 1 || x.n == 1 || x.m < 0;
    const int second = push_second_result(x.l + 1, kMaxplusFull, 1, vector ? 1 : 2);
    if (second == 0)
        return 0;
    if (vector) {
        stk(second) = at + 1;
    } else {
        stk(second) = at % x.m + 1;
        stk(second + 1) = at / x.m + 1;
    }
    return 0;
}

// max(A1, A2, ...): element by element over arguments of one shape; the
// second argument's data receive the number of the winning argument.
int extremum_of_many(ElmCall &call, bool largest) {
    const Operand first = arg(call, 1);
    for (int k = 1; k <= call.rhs; ++k) {
        const Operand a = arg(call, k);
        // Max-plus matrices are matrices of doubles too.
        if (a.type != VEMBRA_T_MATRIX && a.type != kMaxplusFull)
            return fail_at(k, 53);
        if (a.c)
            return fail_at(k, 52);
        if (a.m != first.m || a.n != first.n)
            return fail_at(k, 42);
        if (a.reference && (k == 1 || (k == 2 && call.lhs >= 2)))
            return fail_message("max, min: the arguments must be values, not references");
    }
    const Operand second = arg(call, 2);
    double *out = &stk(first.l);
    for (int e = 0; e < first.mn; ++e) {
        double best = out[e];
        int who = 1;
        for (int k = 2; k <= call.rhs; ++k) {
            const double v = stk(arg(call, k).l + e);
            if (better(largest, v, best)) {
                best = v;
                who = k;
            }
        }
        out[e] = best;
        if (call.lhs >= 2)
            stk(second.l + e) = who;
    }
    vstk_.stack_top = vstk_.stack_top - call.rhs + (call.lhs < 1 ? 1 : call.lhs);
    return 0;
}

// max(list(A1, A2, ...)): element by element over the members, real
// matrices of one shape (member k of a list with header il starts at
// double sadr(il + 3 + count) + offset(k) - 1); the first member holding
// the extreme wins ties.  The result, and with two results the number of
// the winning member, replace the list.
int extremum_of_list(ElmCall &call, bool largest) {
    const int il = call.top.il;
    const int count = istk(il + 1);
    if (count < 1)
        return fail_at(1, 45);
    const int items = sadr(il + 3 + count);
    Operand first;
    for (int k = 1; k <= count; ++k) {
        const Operand a = decode_header(iadr(items + istk(il + 1 + k) - 1));
        if (a.type != VEMBRA_T_MATRIX && a.type != kMaxplusFull)
            return fail_at(1, 53);
        if (a.c)
            return fail_at(1, 52);
        if (k == 1)
            first = a;
        else if (a.m != first.m || a.n != first.n)
            return fail_at(1, 42);
    }
    // The extremes and the member numbers wait above the list.
    const int mn = first.m < 0 ? 1 : first.mn;
    const int best_at = variable_start(vstk_.stack_top + 1), who_at = best_at + mn;
    if (!has_room((long long)who_at + mn))
        return 0;
    for (int e = 0; e < mn; ++e) {
        double best = stk(first.l + e);
        int who = 1;
        for (int k = 2; k <= count; ++k) {
            const double v = stk(data_start(iadr(items + istk(il + 1 + k) - 1)) + e);
            if (better(largest, v, best)) {
                best = v;
                who = k;
            }
        }
        stk(best_at + e) = best;
        stk(who_at + e) = who;
    }
    const int l = data_start(il);
    move_doubles(best_at, l, mn);
    finish_result(il, kMaxplusFull, first.m, first.n, 0);
    if (call.lhs < 2)
        return 0;
    const int second = push_second_result(l + mn, kMaxplusFull, first.m, first.n);
    if (second != 0)
        move_doubles(who_at, second, mn);
    return 0;
}

} // namespace

int elm_extremum(ElmCall &call) {
    if (!lhs_at_most(call, 2))
        return 0;
    if (!call.has_top)
        return fail(39);
    if (call.rhs == 1 && call.top.type == VEMBRA_T_SPARSE)
        return fail_message("max, min: use full() on a sparse matrix first");
    const bool largest = call.fn == 16;
    if (call.rhs == 1 && call.top.type == VEMBRA_T_LIST)
        return extremum_of_list(call, largest);
    if (call.rhs == 1)
        return extremum_of_one(call, largest);
    return extremum_of_many(call, largest);
}

int elm_sort(ElmCall &call) {
    if (call.rhs != 1)
        return fail(39);
    if (!lhs_at_most(call, 2))
        return 0;
    const Operand &x = call.top;
    if (x.type != kMaxplusFull)
        return fail_at(1, 53);
    if (x.c)
        return fail_at(1, 52);
    const int end = x.l + x.mn;
    // The permutation: integers after the second result's place.
    const int second_il = iadr(end);
    const int second_l = data_start(second_il);
    const int work = second_l + x.mn;
    if (!has_room(work + x.mn / 2 + 1))
        return 0;
    int n = x.mn;
    int *perm = &istk(iadr(work));
    dsort_(&stk(x.l), &n, perm);
    variable_start(vstk_.stack_top + 1) = end;
    if (call.lhs < 2)
        return 0;
    const int l = push_second_result(end, kMaxplusFull, x.m, x.n);
    if (l == 0)
        return 0;
    for (int k = 0; k < x.mn; ++k)
        stk(l + k) = perm[k];
    return 0;
}

} // namespace tavo
