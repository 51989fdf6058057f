// Function 34 of impelm_: change of algebra.  The argument below the top
// keeps its data and gets the type word of its base type in the algebra
// given by the top argument.
#include "mptype/dense/elm_support.h"

#include <cmath>

namespace tavo {

int elm_change_algebra(ElmCall &call) {
    if (call.rhs != 2)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    const Operand &code_arg = call.top;
    if (call.base != 1 || code_arg.mn < 1) {
        iop_.error_word = 2;
        return fail(53);
    }
    // Only the plain (0) and max-plus (1) algebras exist; any other code
    // would make a type number the host cannot read.
    const double value = std::isfinite(stk(code_arg.l)) ? std::trunc(stk(code_arg.l)) : -1.0;
    if (value != 0.0 && value != 1.0) {
        iop_.error_word = 2;
        return fail_message("unknown algebra code: use 0 (plain) or 1 (max-plus)");
    }
    int algebra = int(value);

    vstk_.stack_top -= 1;
    const int il = iadr(variable_start(vstk_.stack_top));
    // Full and sparse matrices of doubles carry an algebra; other values
    // (and references) would turn into type numbers of no meaning.
    int type = istk(il);
    if (type != 1 && type != 5 && type != 257 && type != 261) {
        iop_.error_word = 1;
        return fail(53);
    }
    int base = typecode_(&type);
    istk(il) = algtype_(&algebra, &base);
    // The data stay in place: the result ends where the argument ended,
    // which variable_start(stack_top + 1) already says.
    return 0;
}

} // namespace tavo
