// elmfuns.h -- the built-in function gateway impelm_: the decoded call
// and one function per function family.  The dispatch switch in elm.cpp
// calls these; each returns 0 (after error_ on failure).
#pragma once

#include "mptype/dense/gateway.h"

namespace tavo {

struct ElmCall {
    int fn = 0;        // function_number (1..39; others run as 1)
    int rhs = 0;       // rhs_count
    int lhs = 0;       // lhs_count
    bool has_top = false;
    Operand top;       // facts of the top variable (read without following a reference)
    int base = 0;      // typecode_ of the top variable's type word
};

// 34: change of algebra (mp, plain).
int elm_change_algebra(ElmCall &call);
// 39: display of the top variable.
int elm_display(ElmCall &call);

} // namespace tavo
