// impmatops_: entry, operand decoding and dispatch of the operator
// gateway for full max-plus operands.
#include "mptype/dense/matops.h"

#include "host/vembra_numerics.h"


namespace tavo {
namespace {

// Insertion, deletion and extraction read operand 1 through its
// reference on purpose; every other operation writes its result over
// operand 1, which must then be a value of its own slot.
bool reads_through_reference(int code) { return code == 2 || code == 3 || code == 34 || code == 35; }

// Copies the value that operand 1 refers to into operand 1's own slot,
// moving the operands above it up to make room, so that writing the
// result never changes the referenced (named) variable.
bool inline_referenced_operand(MatopsCall &call) {
    Operand &a = call.op[0];
    const int slot_il = iadr(variable_start(a.slot));
    const int slot_l = data_start(slot_il);
    const int values = a.mn * (a.c + 1);
    const int above_start = variable_start(a.slot + 1);
    const int above_end = call.work - 1; // first free position
    const int shift = slot_l + values - above_start;
    if (shift > 0) {
        if (!has_room(above_end + shift))
            return false;
        move_doubles(above_start, above_start + shift, above_end - above_start);
        for (int k = 1; k < call.rhs; ++k)
            if (!call.op[k].reference) {
                call.op[k].il += 2 * shift;
                call.op[k].l += shift;
            }
        call.work += shift;
    }
    int four = 4, one = 1;
    icopy_(&four, &istk(a.il), &one, &istk(slot_il), &one);
    move_doubles(a.l, slot_l, values);
    a.il = slot_il;
    a.l = slot_l;
    a.reference = false;
    return true;
}

// The sums and the transposition read referenced operands where they
// are and write the result straight into operand 1's slot: no copy of an
// operand first.  The sums need both operands referenced (a value laid
// in slot 2 would lie under the result), both non-empty; the
// transposition a matrix with rows and columns.
bool reads_referenced_in_place(const MatopsCall &call) {
    const Operand &a = call.op[0];
    switch (call.code) {
    case 6: case 19: case 20: case 31: case 32: case 33:
        return call.rhs == 2 && call.op[1].reference && !a.empty() && !call.op[1].empty() && a.m >= -1 &&
               call.op[1].m >= -1;
    case 17:
        return call.rhs == 1 && a.m >= 0 && !a.empty();
    default:
        return false;
    }
}

} // namespace
} // namespace tavo

extern "C" int impmatops_(void) {
    using namespace tavo;
    set_maxplus_constants();
    com_.function_request = 0;

    MatopsCall call;
    call.code = com_.function_number;
    call.rhs = com_.rhs_count;
    call.work = variable_start(vstk_.stack_top + 1) + 1;
    if (call.rhs < 1 || call.rhs > 4)
        return fail(39);

    // Step: decode from the top down, leaving stack_top at operand 1.
    for (int k = call.rhs; k >= 2; --k) {
        call.op[k - 1] = decode_operand(vstk_.stack_top);
        vstk_.stack_top -= 1;
    }
    call.op[0] = decode_operand(vstk_.stack_top);

    if (call.op[0].reference && !reads_through_reference(call.code)) {
        if (reads_referenced_in_place(call))
            call.op[0].il = iadr(variable_start(call.op[0].slot)); // the result's header; data stay at l
        else if (!inline_referenced_operand(call))
            return 0;
    }

    // Step: results are max-plus whatever the operands were; insertion
    // and extraction put the saved word back.
    call.saved_type = istk(call.op[0].il);
    istk(call.op[0].il) = kMaxplusFull;

    switch (call.code) {
    case 5:
        return matop_range(call);
    case 6: case 19: case 20:
        return matop_sum(call);
    case 7: case 48:
        return matop_subtract(call);
    case 8: case 21: case 22:
        return matop_product(call);
    case 31: case 32: case 33:
        return matop_dual_sum(call);
    case 1: case 23: case 24:
        return matop_column_concat(call);
    case 2: case 34: case 35:
        return matop_insert(call);
    case 3:
        return matop_extract(call);
    case 4: case 25: case 26:
        return matop_row_concat(call);
    case 9: case 27: case 28:
        return matop_right_division(call);
    case 10: case 29: case 30:
        return matop_left_division(call);
    case 11: case 12: case 13: case 14: case 15: case 16:
    case 36: case 37: case 38: case 39: case 40: case 41:
    case 42: case 43: case 44: case 45: case 46: case 47:
        return matop_compare(call);
    case 17:
        return matop_transpose(call);
    case 18:
        return matop_power(call);
    default:
        return fail_message("power of max-plus complexes not implemented");
    }
}
