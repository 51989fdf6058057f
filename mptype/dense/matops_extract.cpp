// Extraction A(i) and A(i, j) of impmatops_ (code 3).  The matrix may be
// a reference to a named variable: it is read where it is and the result
// goes into operand 1's own slot.
#include "mptype/dense/matops_structure.h"

#include "host/vembra_numerics.h"

namespace tavo {
namespace {

// A matrix with this type word is not indexed here: extract_one passes the call on to polops_.
constexpr int kImplicitSize = 129;

int empty_result(int il) {
    finish_result(il, kMaxplusFull, 0, 0, 0);
    return 0;
}

int extract_one(MatopsCall &call) {
    const Operand &i = call.op[0];
    const Operand &a = call.op[1];
    const int il = result_slot_il();
    if (i.type == 0)
        return fail(220);
    if (a.type == kImplicitSize) {
        vstk_.stack_top += 1;
        return polops_();
    }
    // Tested before the index is read, so any numeric index into an empty matrix gives an empty
    // result, not error 21.
    if (a.empty())
        return empty_result(il);
    if (a.identity())
        return fail(14);
    if (i.identity()) { // A(:) is A as one column
        place_result(il, a.l, a.mn, 1, a.c);
        return 0;
    }
    int lw = call.work;
    IndexList list;
    if (!list_indices(i, a.mn, lw, list))
        return 0;
    // Indices count from 1, so for a 2 x 3 matrix 6 is the last valid one and 7 fails.
    if (list.largest > a.mn)
        return fail(21);
    if (list.count == 0)
        return empty_result(il);
    int rm = 0, rn = 0;
    one_index_shape(a, i, list.count, rm, rn);
    // Without a column list the positions run through A as one long column; rm and rn only shape
    // the result.
    gather_block(il, a, &list, list.count, nullptr, 1, lw, rm, rn);
    return 0;
}

int extract_two(MatopsCall &call) {
    const Operand &i = call.op[0];
    const Operand &j = call.op[1];
    const Operand &a = call.op[2];
    const int il = result_slot_il();
    if (i.type == 0 || j.type == 0)
        return fail(220);
    if (a.empty())
        return empty_result(il);
    if (a.identity())
        return fail(14);
    int lw = call.work;
    IndexList rows, cols;
    if (!list_indices(i, a.m, lw, rows))
        return 0;
    // Both bounds are checked before either count, so on a 3 x 3 matrix a row index of 9 fails
    // even when the column index is empty.
    if (rows.largest > a.m)
        return fail(21);
    if (!list_indices(j, a.n, lw, cols))
        return 0;
    if (cols.largest > a.n)
        return fail(21);
    if (rows.count == 0 || cols.count == 0)
        return empty_result(il);
    gather_block(il, a, &rows, rows.count, &cols, cols.count, lw, rows.count, cols.count);
    return 0;
}

} // namespace

int matop_extract(MatopsCall &call) {
    // Restored in the stack header and in the operand copy, since the extractors test the copy's
    // type.
    istk(call.op[0].il) = call.saved_type;
    call.op[0].type = call.saved_type;
    // The matrix is the last operand and counts in rhs, so A(i) arrives with 2 and A(i, j) with 3.
    switch (call.rhs) {
    case 2:
        return extract_one(call);
    case 3:
        return extract_two(call);
    case 4:
        return fail(36);
    default:
        return fail(39);
    }
}

} // namespace tavo
