// impelm_: entry and dispatch of the built-in function gateway for
// max-plus arguments.
#include "mptype/dense/elm_support.h"

#include "host/vembra_numerics.h"

#include <cstring>

namespace tavo {
namespace {

// Facts of the top variable as the function group reads them: full,
// sparse and polynomial layouts differ in where the values start.
Operand read_top_facts(int &base) {
    const int il = iadr(variable_start(vstk_.stack_top));
    Operand op = decode_header(il);
    op.slot = vstk_.stack_top;
    int type = op.type;
    base = typecode_(&type);
    // Only sparse matrices and polynomials, plain or with an algebra code,
    // have those layouts: a string (10) shares the polynomial's remainder
    // and its bytes are no element count.  Other types keep their own
    // number, which no function takes for a matrix.
    if (type >= 8 && type <= 256) {
        base = type;
        return op;
    }
    if (base == 5) {
        op.mn = istk(il + 4);
        op.l = sadr(il + 5 + op.m + op.mn);
    } else if (base == 2) {
        op.l = sadr(il + 9 + op.m * op.n);
        op.mn = istk(il + 8 + op.m * op.n) - 1;
    }
    return op;
}

} // namespace

int elm_display(ElmCall &call) {
    if (!call.has_top)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    return inttalg_p__();
}

} // namespace tavo

extern "C" int impelm_(void) {
    using namespace tavo;
    set_maxplus_constants();
    if (iop_.trace_level == 4)
        trace_gateway("impelm");

    ElmCall call;
    call.fn = com_.function_number;
    if (call.fn < 1 || call.fn > 39)
        call.fn = 1;
    call.rhs = com_.rhs_count;
    call.lhs = com_.lhs_count;
    if (vstk_.stack_top - call.rhs + call.lhs + 1 >= vstk_.stack_bottom)
        return fail(18);
    if (call.rhs < 0)
        return fail(39);

    ref2val_();
    if (com_.call_failed)
        return 0;
    if (call.rhs >= 1) {
        call.top = read_top_facts(call.base);
        call.has_top = true;
    }

    switch (call.fn) {
    case 1: case 2: case 3: case 4: case 5: case 6:
    case 23: case 24: case 29: case 30: case 32: case 33:
        return elm_simple(call);
    case 7:
        return elm_size(call);
    case 8:
        return elm_entry_sum(call);
    case 9:
        return elm_entry_product(call);
    case 10: case 11: case 12:
        return elm_diagonal(call);
    case 13: case 14: case 15:
        return elm_construct(call);
    case 16: case 17:
        return elm_extremum(call);
    case 18:
        return elm_sort(call);
    case 19: case 20: case 21:
        return elm_kron(call);
    case 22:
        return elm_test_matrix(call);
    case 25: case 26: case 27: case 28:
        return elm_transcendental(call);
    case 31:
        return elm_clean(call);
    case 34:
        return elm_change_algebra(call);
    case 35:
        return elm_four_argument(call);
    case 36:
        return elm_first(call);
    case 37:
        return elm_save(call);
    case 38:
        return elm_load(call);
    default:
        return elm_display(call);
    }
}
