// impelm_: entry and dispatch of the built-in function gateway for
// max-plus arguments.
#include "mptype/dense/elmfuns.h"

#include "host/vembra_numerics.h"

#include <cstdio>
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
    if (base == 5) {
        op.mn = istk(il + 4);
        op.l = sadr(il + 5 + op.m + op.mn);
    } else if (base == 2) {
        op.l = sadr(il + 9 + op.m * op.n);
        op.mn = istk(il + 8 + op.m * op.n) - 1;
    }
    return op;
}

void trace_entry() {
    char line[11];
    std::memcpy(line, "impelm", 6);
    std::memcpy(line + 6, cha1_.message_buffer, 4);
    int io = 0;
    basout_(&io, &iop_.terminal_unit, line, 10);
}

int not_yet_available(int fn) {
    char text[128];
    std::snprintf(text, sizeof text, "max-plus function %d is not available in this build", fn);
    return fail_message(text);
}

} // namespace

int elm_display(ElmCall &) { return inttalg_p__(); }

} // namespace tavo

extern "C" int impelm_(void) {
    using namespace tavo;
    set_maxplus_constants();
    if (iop_.trace_level == 4)
        trace_entry();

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
    case 34:
        return elm_change_algebra(call);
    case 39:
        return elm_display(call);
    default:
        return not_yet_available(call.fn);
    }
}
