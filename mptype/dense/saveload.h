// saveload.h -- save and load of one max-plus variable through the host's
// record routines.  The full gateway (savemat_, loadmat_) and the sparse
// one (savesparse_, loadsparse_) differ only in the routines, the base
// type a loaded record must have and the type word it then takes.
#pragma once

#include "mptype/dense/gateway.h"

namespace tavo {

using RecordSaver = void (*)(int *unit, int *il, int *ierr);
using RecordLoader = void (*)(int *unit, int *il, int *size, int *ierr);

// The file unit held by the top argument, truncated toward zero; false
// after reporting the error (who names the function).
bool read_unit(const char *who, int &unit);

// save(x, unit): writes x (the argument below the unit) with `save`; the
// saved variable stays as the result.  Returns 0.
int save_variable(RecordSaver save);

// load(unit) or load(x, unit), rhs arguments: reads the next record into
// the first argument's slot with `load`.  A record of another base type
// than `base` is reported by `refuse`; otherwise it takes the type word
// `type`.  Returns 0.
int load_variable(int rhs, RecordLoader load, int base, int type, int (*refuse)());

} // namespace tavo
