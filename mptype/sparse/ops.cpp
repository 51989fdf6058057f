// impspops_: entry, operand reading and dispatch of the operator gateway
// for sparse max-plus operands.
#include "mptype/sparse/spgateway.h"

namespace tavo {
namespace {

using Operation = int (*)(SpCall &);

int spop_equal(SpCall &call) { return spop_compare(call, true); }
int spop_not_equal(SpCall &call) { return spop_compare(call, false); }

// The operation of an operator code, null for a code not in the table.
Operation operation_of(int code) {
    switch (code) {
    case 1: case 28: case 29: case 30: case 31:
        return spop_column_concat;
    case 2: case 18: case 19:
        return spop_insert;
    case 3:
        return spop_extract;
    case 4: case 32: case 33: case 34: case 35:
        return spop_row_concat;
    case 5:
        return spop_transpose;
    case 6: case 10: case 11: case 14: case 15:
        return spop_sum;
    case 7: case 12: case 13: case 16: case 17:
        return spop_product;
    case 8: case 20: case 21: case 24: case 25:
        return spop_equal;
    case 9: case 22: case 23: case 26: case 27:
        return spop_not_equal;
    case 36:
        return spop_max_product;
    default:
        return nullptr;
    }
}

} // namespace
} // namespace tavo

extern "C" int impspops_(void) {
    using namespace tavo;
    SpCall call;
    call.code = com_.function_number;
    call.rhs = com_.rhs_count;
    call.lhs = com_.lhs_count;
    set_maxplus_constants();
    call.entry_top = vstk_.stack_top;
    call.work = variable_start(vstk_.stack_top + 1) + 1;

    const Operation operation = operation_of(call.code);
    // Extraction reads its own operands: indices need not be matrices.
    if (call.code == 3)
        return operation(call);
    if (!read_sp_operands(call, call.rhs))
        return fail(39);
    com_.function_request = 0;
    if (operation == nullptr) {
        vstk_.stack_top = call.entry_top;
        return fail(43);
    }
    // Only matrices and sparse matrices of numbers are read here; any
    // other operand is the host's (code 36 reports its own error).
    if (call.code != 36)
        for (int k = 0; k < call.rhs; ++k)
            if (!call.op[k].full() && !call.op[k].sparse())
                return decline(call);
    return operation(call);
}
