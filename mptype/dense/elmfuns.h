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

// 1 to 6, 23, 24, 29, 30, 32, 33: numeric functions on the stored values.
int elm_simple(ElmCall &call);
// 7: size.
int elm_size(ElmCall &call);
// 22: test matrices (two arguments) and reshaping (three).
int elm_test_matrix(ElmCall &call);
// 8, 9: max-plus sum and product of all entries.
int elm_entry_sum(ElmCall &call);
int elm_entry_product(ElmCall &call);
// 10, 11, 12: diagonal, upper and lower triangles.
int elm_diagonal(ElmCall &call);
// 13, 14, 15: identity, random and unit matrices.
int elm_construct(ElmCall &call);
// 16, 17: maximum and minimum; 18: sort.
int elm_extremum(ElmCall &call);
int elm_sort(ElmCall &call);
// 19, 20, 21: Kronecker products; 31: clean.
int elm_kron(ElmCall &call);
int elm_clean(ElmCall &call);
// 25, 26, 27, 28: arc tangent, exponential, square root, logarithm.
int elm_transcendental(ElmCall &call);
// 35: four-argument form.
int elm_four_argument(ElmCall &call);
// 36: first element; 37, 38: save and load.
int elm_first(ElmCall &call);
int elm_save(ElmCall &call);
int elm_load(ElmCall &call);

} // namespace tavo
