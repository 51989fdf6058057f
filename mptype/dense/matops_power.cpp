// Power A ^ B of impmatops_ (code 18): element-wise powers of scalars and
// vectors, whole powers of square matrices, and the hand-off of every
// other power to the element-wise function group.
#include "mptype/dense/matops.h"

#include "host/vembra_numerics.h"

#include <climits>

namespace tavo {
namespace {

const char kComplexPower[] = "power of max-plus complexes not implemented";
const char kNegativePower[] = "negative power of max-plus matrices not implemented";
const char kComplexMatrixPower[] = "power of max-plus complex matrices not implemented";

// Asks the host to run function 29 of its element-wise group on both
// operands, restored as they came.
int hand_off(MatopsCall &call) {
    istk(call.op[0].il) = call.saved_type;
    com_.function_request = 6;
    com_.function_number = 29;
    com_.rhs_count = 2;
    vstk_.stack_top += 1;
    return 0;
}

// a ^ b element by element: the operand with one element is applied to
// every element of the other (B's shape when B has two or more).
int elementwise_power(MatopsCall &call) {
    const Operand &a = call.op[0];
    const Operand &b = call.op[1];
    if (a.c || b.c)
        return fail_message(kComplexPower);
    const bool over_b = b.mn >= 2;
    const Operand &shape = over_b ? b : a;
    int count = shape.mn;
    const int rr = call.work, rs = call.work + count;
    if (!has_room(rs + count))
        return 0;
    int inc_v = a.mn == 1 ? 0 : 1, inc_p = b.mn == 1 ? 0 : 1, one = 1, ierr = 0, cflag = 0;
    mpddpow1_(&count, &stk(a.l), &inc_v, &stk(b.l), &inc_p, &stk(rr), &stk(rs), &one, &ierr,
              &cflag);
    move_doubles(rr, a.l, count);
    finish_result(a.il, kMaxplusFull, shape.m, shape.n, 0);
    return 0;
}

void identity_of_order(const Operand &a) {
    double *x = &stk(a.l);
    const int n = a.m;
    for (long long k = 0; k < (long long)n * n; ++k)
        x[k] = mpconst_.pczero;
    for (int i = 0; i < n; ++i)
        x[i + (long long)i * n] = mpconst_.pcone;
    finish_result(a.il, kMaxplusFull, n, n, 0);
}

// R = A^p for p >= 2: p - 1 left products R <- A (x) R.  The products use
// the fast matrix kernel; each entry is a maximum of exactly rounded sums
// formed in the same order as the column-by-column recurrence, so the
// result is the same to the bit.
int matrix_power(MatopsCall &call, int p) {
    const Operand &a = call.op[0];
    int n = a.m;
    const long long nn = (long long)n * n;
    const long long need = call.work + 2 * nn;
    if (need > INT_MAX) {
        iop_.error_word = INT_MAX; // beyond any arena
        return fail(17);
    }
    if (!has_room(int(need)))
        return 0;
    const int kept = call.work, product = call.work + int(nn);
    move_doubles(a.l, kept, int(nn));
    for (int step = 1; step < p; ++step) {
        // Ctrl-C reaches a power that would run for minutes.
        if (*vembra_interrupt_flag())
            return vembra_fail_interrupted();
        mpdmmul_(&stk(kept), &n, &stk(a.l), &n, &stk(product), &n, &n, &n, &n);
        move_doubles(product, a.l, int(nn));
    }
    finish_result(a.il, kMaxplusFull, n, n, 0);
    return 0;
}

} // namespace

int matop_power(MatopsCall &call) {
    if (call.rhs != 2)
        return fail(39);
    const Operand &a = call.op[0];
    const Operand &b = call.op[1];
    if (a.empty()) {
        variable_start(vstk_.stack_top + 1) = a.end();
        return 0;
    }
    if (b.empty()) {
        finish_result(a.il, kMaxplusFull, 0, 0, 0);
        return 0;
    }
    if (a.mn == 1)
        return elementwise_power(call);
    if (b.mn >= 2)
        return hand_off(call);
    if (a.m != a.n) {
        if (a.m == 1 || a.n == 1)
            return elementwise_power(call);
        iop_.error_word = 1;
        return fail(20);
    }
    double bv = stk(b.l);
    if (b.c)
        return hand_off(call);
    int p = i_dnnt(&bv);
    if (double(p) != bv)
        return hand_off(call);
    if (p == 1) {
        variable_start(vstk_.stack_top + 1) = a.end();
        return 0;
    }
    if (p == 0) {
        identity_of_order(a);
        return 0;
    }
    if (p < 0)
        return fail_message(kNegativePower);
    if (a.c)
        return fail_message(kComplexMatrixPower);
    return matrix_power(call, p);
}

} // namespace tavo
