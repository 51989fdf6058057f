// saveload.cpp -- save and load of one max-plus variable, shared by the
// full and the sparse gateways.
#include "mptype/dense/saveload.h"

#include "host/vembra_numerics.h"

#include <cmath>
#include <cstring>

namespace tavo {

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

int save_variable(RecordSaver save) {
    int unit = 0;
    if (!read_unit("save", unit))
        return 0;
    const int slot = vstk_.stack_top - 1;
    int il = iadr(variable_start(slot)), ierr = 0;
    save(&unit, &il, &ierr);
    if (ierr != 0)
        return 0;
    vstk_.stack_top = slot;
    return 0;
}

int load_variable(int rhs, RecordLoader load, int base, int type, int (*refuse)()) {
    int unit = 0;
    if (!read_unit("load", unit))
        return 0;
    // The variable is read into the first argument's slot: below the
    // unit when a place-holder comes first, else over the unit itself,
    // never over a variable that is not an argument.
    const int slot = vstk_.stack_top - rhs + 1;
    vstk_.stack_top = slot;
    int il = iadr(variable_start(slot)), size = 0, ierr = 0;
    load(&unit, &il, &size, &ierr);
    if (ierr != 0)
        return 0;
    int read = istk(il);
    if (typecode_(&read) != base)
        return refuse();
    istk(il) = type;
    if (recu_.level >= 1 && recu_.level <= VEMBRA_MAXLEVEL)
        recu_.record[recu_.level - 1][3] = size;
    variable_start(vstk_.stack_top + 1) = (il + size) / 2 + 1;
    return 0;
}

} // namespace tavo
