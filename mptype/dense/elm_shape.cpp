// size (7) and testmatrix / matrix (22) of impelm_.
#include "mptype/dense/elm_support.h"

#include "host/vembra_numerics.h"

#include <climits>
#include <cmath>

namespace tavo {
namespace {

// The option of size: 1 rows, 2 columns, 3 element count; 0 after an
// error.
int size_option(const Operand &opt) {
    // Set before the checks so that each failure below names argument 2, the option.
    iop_.error_word = 2;
    if (opt.type == VEMBRA_T_MATRIX) {
        if (opt.m != 1 || opt.n != 1) {
            fail(89);
            return 0;
        }
        const double v = stk(opt.l);
        // The number 3 is refused; the element count is reachable only through '*'.
        if (v == 1.0 || v == 2.0)
            return int(v);
        fail(44);
        return 0;
    }
    if (opt.type == VEMBRA_T_STRING) {
        if (opt.m != 1 || opt.n != 1) {
            fail(89);
            return 0;
        }
        switch (first_letter(opt.il)) {
        case 'r': return 1;
        case 'c': return 2;
        case '*': return 3;
        default: break;
        }
    }
    fail(44);
    return 0;
}

} // namespace

int elm_size(ElmCall &call) {
    if (call.rhs >= 3)
        return fail(42);
    if (call.rhs < 1)
        return fail(39);
    int option = 0;
    if (call.rhs == 2) {
        if (call.lhs > 1)
            return fail(41);
        option = size_option(call.top);
        if (option == 0)
            return 0;
    }
    if (!lhs_at_most(call, 2))
        return 0;
    // Decoded before stack_top moves, since arg counts back from it, and held by value because the
    // result overwrites the argument's place.
    const Operand x = arg(call, 1);
    const int slot = arg_slot(call, 1);
    // Taken from the slot and not from x.il, which for a reference is the header of the variable
    // referred to; the result must not land there.
    const int il = iadr(variable_start(slot));
    const int l = data_start(il);
    vstk_.stack_top = slot;
    if (call.lhs == 2) {
        if (!has_room(l + 1))
            return 0;
        stk(l) = x.m;
        finish_result(il, VEMBRA_T_MATRIX, 1, 1, 0);
        // The first result has to be finished by now: the second variable starts right behind its
        // single double at l.
        const int second = push_second_result(l + 1, VEMBRA_T_MATRIX, 1, 1);
        if (second == 0)
            return 0;
        stk(second) = x.n;
        return 0;
    }
    const int count = option == 0 ? 2 : 1;
    if (!has_room(l + count))
        return 0;
    switch (option) {
    case 0:
        stk(l) = x.m;
        stk(l + 1) = x.n;
        break;
    case 1: stk(l) = x.m; break;
    case 2: stk(l) = x.n; break;
    // Multiplied as doubles because the count can exceed the int range: 50000 x 50000 gives 2.5e9.
    default: stk(l) = double(x.m) * double(x.n); break;
    }
    finish_result(il, VEMBRA_T_MATRIX, 1, count, 0);
    return 0;
}

namespace {

// A first letter h selects hilber_, f selects franck_, and anything else selects magic_. The
// letter and the order are read before the result is written over argument 1.
int test_matrix(ElmCall &call) {
    const Operand name = arg(call, 1);
    if (!is_string(name))
        return fail_at(1, 55);
    const Operand order = call.top;
    if (order.type % 8 != VEMBRA_T_MATRIX || order.mn < 1)
        return fail_at(2, 53);
    int n = truncated_count(stk(order.l));
    const char letter = first_letter(name.il);
    if (letter == 'f' && n <= 0)
        n = 0;
    if (letter != 'h' && letter != 'f' && n == 2)
        n = 0; // no magic square of order 2
    const int slot = arg_slot(call, 1);
    const int il = iadr(variable_start(slot));
    const int l = data_start(il);
    // Squared in long long because n can be as large as INT_MAX. The largest order that passes is
    // 32767; 32768 squared is 1073741824, one above the limit. Past this check n * n fits an int.
    if ((long long)n * n > INT_MAX / 2) {
        iop_.error_word = INT_MAX; // beyond any arena
        return fail(17);
    }
    if (!has_room(l + n * n))
        return 0;
    vstk_.stack_top = slot;
    double *a = &stk(l);
    if (letter == 'h')
        hilber_(a, &n, &n);
    else if (letter == 'f')
        franck_(a, &n, &n);
    else
        magic_(a, &n, &n);
    finish_result(il, kMaxplusFull, n, n, 0);
    return 0;
}

// Reshapes by rewriting the two dimension words of argument 1. The data stay where they are, so
// the column order is kept: a 2 x 6 matrix may become 3 x 4, but 3 x 5 gives error 60.
int reshape(ElmCall &call) {
    const Operand cols = arg(call, 3), rows = arg(call, 2), x = arg(call, 1);
    const Operand *dims[2] = {&cols, &rows};
    const int positions[2] = {3, 2};
    for (int k = 0; k < 2; ++k) {
        const Operand &d = *dims[k];
        if (d.type != VEMBRA_T_MATRIX)
            return fail_at(positions[k], 53);
        if (d.m != 1 || d.n != 1)
            return fail_at(positions[k], 89);
        if (d.c)
            return fail_at(positions[k], 52);
    }
    if (x.type != kMaxplusFull && !(x.type >= 0 && x.type < 11))
        return fail_at(1, 55);
    const double r = stk(rows.l), c = stk(cols.l);
    // Negative or fractional dimensions cannot describe the data.
    if (!(r >= 0.0) || !(c >= 0.0) || r != std::trunc(r) || c != std::trunc(c) ||
        r * c != double(x.mn) || x.m < 0)
        return fail(60);
    const int slot = arg_slot(call, 1);
    // The header is edited in place, which through a reference would reshape the variable referred
    // to.
    if (x.reference)
        return fail_message("matrix: the reshaped argument must be a value, not a reference");
    const int end = variable_start(slot + 1);
    // A zero in either dimension makes both zero: 0 x 5 is stored as 0 x 0.
    const bool none = r * c == 0.0;
    istk(x.il + 1) = none ? 0 : int(r);
    istk(x.il + 2) = none ? 0 : int(c);
    keep_first_only(call, end);
    return 0;
}

} // namespace

int elm_test_matrix(ElmCall &call) {
    if (!lhs_at_most(call, 1))
        return 0;
    if (call.rhs == 2)
        return test_matrix(call);
    if (call.rhs == 3) {
        const Operand x = arg(call, 1);
        // A sparse variable stores its entries with index tables, so new dimension words alone
        // would not reshape it.
        if (x.type == VEMBRA_T_SPARSE || x.type == VEMBRA_T_BSPARSE)
            return fail_message("matrix: reshape a sparse matrix with full() first");
        return reshape(call);
    }
    return fail(39);
}

} // namespace tavo
