// First element (36), save (37) and load (38) of impelm_.
#include "mptype/dense/elm_support.h"
#include "mptype/dense/saveload.h"

#include "host/vembra_numerics.h"

#include <cstring>

namespace tavo {

int elm_first(ElmCall &call) {
    if (call.rhs != 1)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    const Operand &x = call.top;
    const int il = x.il;
    const int l = data_start(il);
    if (call.base == VEMBRA_T_MATRIX && x.type >= 0) {
        // An empty matrix has no first element: the result is empty.
        if (x.mn == 0) {
            finish_result(il, kMaxplusFull, 0, 0, 0);
            return 0;
        }
        // l == x.l for a full matrix; a real result takes one double only.
        if (x.c)
            stk(l + 1) = stk(x.l + x.mn);
        finish_result(il, kMaxplusFull, 1, 1, x.c);
        return 0;
    }
    if (call.base == VEMBRA_T_SPARSE && x.type >= 0) {
        // The entry (1, 1): stored when row 1's first column index is 1,
        // PCZERO otherwise (what a sparse max-plus matrix leaves out).
        if (x.m <= 0 || x.n <= 0) {
            finish_result(il, kMaxplusFull, 0, 0, 0);
            return 0;
        }
        const int nel = istk(il + 4);
        const bool stored = istk(il + 5) > 0 && istk(il + 5 + x.m) == 1;
        const double re = stored ? stk(x.l) : mpconst_.pczero;
        const double im = stored && x.c ? stk(x.l + nel) : mpconst_.pczero;
        stk(l) = re;
        if (x.c)
            stk(l + 1) = im;
        finish_result(il, kMaxplusFull, 1, 1, x.c);
        return 0;
    }
    // Anything else is for the host function of that name.
    char name[] = "skarp";
    int position = vstk_.stack_top - call.rhs + 1;
    funnam_(name, &position, std::strlen(name));
    com_.function_request = -1;
    return 0;
}

int elm_save(ElmCall &call) {
    if (call.rhs != 2)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    return save_variable(savemat_);
}

int elm_load(ElmCall &call) {
    if (call.rhs != 1 && call.rhs != 2)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    return load_variable(call.rhs, loadmat_, VEMBRA_T_MATRIX, kMaxplusFull,
                         [] { return fail_message("load: the saved variable is not a full matrix"); });
}

} // namespace tavo
