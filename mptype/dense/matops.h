// matops.h -- the operator gateway impmatops_: the decoded call and one
// function per operation family.  The dispatch switch in matops.cpp calls
// these; each family reads call.op[0..rhs-1], writes its result in
// operand 1's slot and returns 0 (after error_ on failure).
#pragma once

#include "mptype/dense/gateway.h"

namespace tavo {

// An operand 1 that is still a reference when a family runs (the sums
// and the transposition, matops.cpp) has `il` at its own slot, where the
// result goes, and `l` at the referenced data, which stay unchanged.
struct MatopsCall {
    int code = 0;       // function_number at entry
    int rhs = 0;        // operand count, 1..4
    Operand op[4];      // op[0] is operand 1 (the left one)
    int work = 0;       // variable_start(stack_top + 1) + 1 at entry
    int saved_type = 0; // operand 1's type word before it was set to 257
};

// Codes 6, 19, 20: A (+) B.
int matop_sum(MatopsCall &call);
// Codes 31, 32, 33: element-wise minimum (swaps PCZERO and PCTOP).
int matop_dual_sum(MatopsCall &call);
// Codes 7, 48: A - B, or unary minus with one operand.
int matop_subtract(MatopsCall &call);
// Codes 8, 21, 22: A (x) B.
int matop_product(MatopsCall &call);
// Code 5: start:end, start:step:end.
int matop_range(MatopsCall &call);

// Codes 9, 27, 28: A / B; 10, 29, 30: A \ B (residuations).
int matop_right_division(MatopsCall &call);
int matop_left_division(MatopsCall &call);
// Code 18: A ^ B (may hand off to the element-wise group).
int matop_power(MatopsCall &call);
// Code 17: A'.
int matop_transpose(MatopsCall &call);
// Codes 11 to 16 and 36 to 47: comparisons, boolean result.
int matop_compare(MatopsCall &call);
// Codes 1, 23, 24: [A, B]; 4, 25, 26: [A; B].
int matop_column_concat(MatopsCall &call);
int matop_row_concat(MatopsCall &call);
// Code 3: A(i), A(i, j).
int matop_extract(MatopsCall &call);
// Codes 2, 34, 35: A(i) = B, A(i, j) = B, deletion.
int matop_insert(MatopsCall &call);

// Shared by the product and the subtraction: the matrix operand m, whose
// data already sit at `l` (first parts, then second parts when m.c),
// becomes m (x) s for the single value (sr, ss) (ss = PCZERO when s is
// real, sc its complex flag).  Writes the header at il and ends the
// result.  Returns false after error 17.
bool scale_in_place(int il, int l, const Operand &m, double sr, double ss, int sc);

} // namespace tavo
