// impspelm_: the function gateway of the sparse max-plus type.  Functions
// 1 to 3 are the conversions (elm_convert.cpp); 4 and 5 save and load a
// sparse matrix through the host's own file routines.
#include "mptype/sparse/spgateway.h"

#include "host/vembra_numerics.h"
#include "include/tavolib/sparse.h"

#include <cmath>
#include <cstring>


namespace tavo {
namespace {

void trace_entry() {
    char line[11];
    std::memcpy(line, " spelm ", 7);
    std::memcpy(line + 7, cha1_.message_buffer, 4);
    int io = 0;
    basout_(&io, &iop_.terminal_unit, line, 11);
}

// The file unit held by the top variable, truncated toward zero.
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

int save_sparse() {
    if (com_.rhs_count != 2)
        return fail(39);
    int unit = 0;
    if (!read_unit("save", unit))
        return 0;
    const int slot = vstk_.stack_top - 1;
    int il = iadr(variable_start(slot)), ierr = 0;
    savesparse_(&unit, &il, &ierr);
    if (ierr != 0)
        return 0;
    // The saved variable stays as the result.
    vstk_.stack_top = slot;
    return 0;
}

int load_sparse() {
    if (com_.rhs_count != 1 && com_.rhs_count != 2)
        return fail(39);
    int unit = 0;
    if (!read_unit("load", unit))
        return 0;
    // The matrix is read into the first argument's slot: below the unit
    // when a place-holder comes first, else over the unit itself.
    const int slot = vstk_.stack_top - com_.rhs_count + 1;
    vstk_.stack_top = slot;
    int il = iadr(variable_start(slot)), size = 0, ierr = 0;
    loadsparse_(&unit, &il, &size, &ierr);
    if (ierr != 0)
        return 0;
    // A boolean record has no values: it cannot become a max-plus matrix.
    int type = istk(il);
    if (typecode_(&type) != 5)
        return fail_sparse_message("load: the saved variable is not a sparse matrix of numbers");
    istk(il) = kMaxplusSparse;
    if (recu_.level >= 1 && recu_.level <= VEMBRA_MAXLEVEL)
        recu_.record[recu_.level - 1][3] = size;
    variable_start(vstk_.stack_top + 1) = (il + size) / 2 + 1;
    return 0;
}

} // namespace
} // namespace tavo

extern "C" int impspelm_(void) {
    using namespace tavo;
    set_maxplus_constants();
    if (iop_.trace_level == 4)
        trace_entry();
    switch (com_.function_number) {
    case 2:
        return intmpspget_(nullptr);
    case 3:
        return intmpfull_(nullptr);
    case 4:
        return save_sparse();
    case 5:
        return load_sparse();
    default:
        return intmpsparse_(nullptr);
    }
}
