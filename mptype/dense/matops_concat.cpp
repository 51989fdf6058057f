// Concatenation [A, B] and [A; B] of impmatops_ (codes 1, 23, 24 and 4,
// 25, 26).  A real operand's missing second parts are PCZERO when the
// result is complex.
#include "mptype/dense/matops_structure.h"

#include "host/vembra_numerics.h"


namespace tavo {
namespace {

void fill(int at, int count, double value) {
    int n = count, one = 1;
    dset_(&n, &value, &stk(at), &one);
}

// The doubles the joined values take, in 64 bits: the space check then
// turns any size the arena cannot hold into error 17.
long long joined_values(const Operand &a, const Operand &b, int c) {
    return ((long long)a.mn + b.mn) * (c + 1);
}

// The start both concatenations share.  `shared` is the size the operands
// must agree on (rows for [A, B], columns for [A; B]; an operand without
// any adds nothing) and `mismatch` the error when they do not.  True, with
// the result's complex flag in c, when A and B are to be joined; false
// when the call is already answered or has failed.
bool start_concat(MatopsCall &call, int Operand::*shared, int mismatch, int &c) {
    if (call.rhs != 2) {
        fail(39);
        return false;
    }
    const Operand &a = call.op[0];
    const Operand &b = call.op[1];
    if (a.identity() || b.identity()) {
        fail(14);
        return false;
    }
    if (b.*shared == 0) {
        variable_start(vstk_.stack_top + 1) = a.end();
        return false;
    }
    if (a.*shared == 0) {
        copy_whole_operand(a.il, b);
        return false;
    }
    if (a.*shared != b.*shared) {
        fail(mismatch);
        return false;
    }
    c = a.c > b.c ? a.c : b.c;
    return has_room(a.l + joined_values(a, b, c));
}

} // namespace

int matop_column_concat(MatopsCall &call) {
    int c = 0;
    if (!start_concat(call, &Operand::m, 5, c))
        return 0;
    const Operand &a = call.op[0];
    const Operand &b = call.op[1];
    if (c == 0) {
        // Columns are contiguous: B's data simply follow A's.
        move_doubles(b.l, a.l + a.mn, b.mn);
    } else {
        // Park A's second parts and all of B above everything, then lay
        // out first parts of A and B, second parts of A and B.
        const int s = call.work;
        const int b_values = b.mn * (b.c + 1);
        if (!has_room(s + a.mn * a.c + b_values))
            return 0;
        if (a.c)
            move_doubles(a.l + a.mn, s, a.mn);
        move_doubles(b.l, s + a.mn * a.c, b_values);
        const int b_at = s + a.mn * a.c;
        const int total = a.mn + b.mn;
        move_doubles(b_at, a.l + a.mn, b.mn);
        if (a.c)
            move_doubles(s, a.l + total, a.mn);
        else
            fill(a.l + total, a.mn, mpconst_.pczero);
        if (b.c)
            move_doubles(b_at + b.mn, a.l + total + a.mn, b.mn);
        else
            fill(a.l + total + a.mn, b.mn, mpconst_.pczero);
    }
    finish_result(a.il, kMaxplusFull, a.m, a.n + b.n, c);
    return 0;
}

int matop_row_concat(MatopsCall &call) {
    int c = 0;
    if (!start_concat(call, &Operand::n, 6, c))
        return 0;
    const Operand &a = call.op[0];
    const Operand &b = call.op[1];
    const int rows = a.m + b.m, n = a.n;
    if (c == 0 && n == 1) { // one real column: append in place
        move_doubles(b.l, a.l + a.mn, b.mn);
        finish_result(a.il, kMaxplusFull, rows, n, 0);
        return 0;
    }
    // Both operands go to scratch, then every column is rebuilt.
    const int s = call.work;
    const int a_values = a.mn * (a.c + 1), b_values = b.mn * (b.c + 1);
    if (!has_room(s + a_values + b_values))
        return 0;
    const int sa = s, sb = s + a_values;
    move_doubles(b.l, sb, b_values);
    move_doubles(a.l, sa, a_values);
    const int total = rows * n;
    if (c)
        fill(a.l + total, total, mpconst_.pczero);
    for (int j = 0; j < n; ++j) {
        const int col = a.l + j * rows;
        move_doubles(sa + j * a.m, col, a.m);
        move_doubles(sb + j * b.m, col + a.m, b.m);
        if (a.c)
            move_doubles(sa + a.mn + j * a.m, col + total, a.m);
        if (b.c)
            move_doubles(sb + b.mn + j * b.m, col + total + a.m, b.m);
    }
    finish_result(a.il, kMaxplusFull, rows, n, c);
    return 0;
}

} // namespace tavo
