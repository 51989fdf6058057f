// impspops_: entry, operand reading and dispatch of the operator gateway
// for sparse max-plus operands.
#include "mptype/sparse/spgateway.h"

extern "C" int impspops_(void) {
    using namespace tavo;
    SpCall call;
    call.code = com_.function_number;
    call.rhs = com_.rhs_count;
    call.lhs = com_.lhs_count;
    set_maxplus_constants();
    call.entry_top = vstk_.stack_top;
    call.work = variable_start(vstk_.stack_top + 1) + 1;

    if (call.code == 3)
        return spop_extract(call);
    if (!read_sp_operands(call, call.rhs))
        return fail(39);
    com_.function_request = 0;

    switch (call.code) {
    case 1: case 28: case 29: case 30: case 31:
        return spop_column_concat(call);
    case 2: case 18: case 19:
        return spop_insert(call);
    case 4: case 32: case 33: case 34: case 35:
        return spop_row_concat(call);
    case 5:
        return spop_transpose(call);
    case 6: case 10: case 11: case 14: case 15:
        return spop_sum(call);
    case 7: case 12: case 13: case 16: case 17:
        return spop_product(call);
    case 8: case 20: case 21: case 24: case 25:
        return spop_compare(call, true);
    case 9: case 22: case 23: case 26: case 27:
        return spop_compare(call, false);
    case 36:
        return spop_max_product(call);
    default:
        vstk_.stack_top = call.entry_top;
        return fail(43);
    }
}
