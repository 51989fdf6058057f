// First element (36), save (37) and load (38) of impelm_.
#include "mptype/dense/elm_support.h"

#include "host/vembra_numerics.h"

#include <cmath>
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

namespace {

// The file unit held by the top argument, truncated toward zero.
bool read_unit(const char *who, int &unit) {
    char name[8];
    std::strncpy(name, who, sizeof name - 1);
    name[sizeof name - 1] = '\0';
    int top = vstk_.stack_top, lr = 0;
    if (!getscalar_(name, &top, &top, &lr, std::strlen(name)))
        return false;
    const double v = stk(lr);
    if (!(std::fabs(v) < 2147483647.0)) {
        iop_.error_word = com_.rhs_count;
        fail(53);
        return false;
    }
    unit = int(std::trunc(v));
    return true;
}

} // namespace

int elm_save(ElmCall &call) {
    if (call.rhs != 2)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    int unit = 0;
    if (!read_unit("save", unit))
        return 0;
    const int slot = vstk_.stack_top - 1;
    int il = iadr(variable_start(slot)), ierr = 0;
    savemat_(&unit, &il, &ierr);
    if (ierr != 0)
        return 0;
    // The saved variable stays as the result.
    vstk_.stack_top = slot;
    return 0;
}

int elm_load(ElmCall &call) {
    if (call.rhs != 1 && call.rhs != 2)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    int unit = 0;
    if (!read_unit("load", unit))
        return 0;
    // The variable is read into the first argument's slot: below the
    // unit when a place-holder comes first, else over the unit itself,
    // never over a variable that is not an argument.
    const int slot = vstk_.stack_top - call.rhs + 1;
    vstk_.stack_top = slot;
    int il = iadr(variable_start(slot)), size = 0, ierr = 0;
    loadmat_(&unit, &il, &size, &ierr);
    if (ierr != 0)
        return 0;
    int type = istk(il);
    if (typecode_(&type) != VEMBRA_T_MATRIX)
        return fail_message("load: the saved variable is not a full matrix");
    istk(il) = kMaxplusFull;
    if (recu_.level >= 1 && recu_.level <= VEMBRA_MAXLEVEL)
        recu_.record[recu_.level - 1][3] = size;
    variable_start(vstk_.stack_top + 1) = (il + size) / 2 + 1;
    return 0;
}

} // namespace tavo
