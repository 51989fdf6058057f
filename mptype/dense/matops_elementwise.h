// matops_elementwise.h -- the element-wise engine behind the sum, the
// dual sum and the subtraction of impmatops_.
#pragma once

#include "mptype/dense/matops.h"

namespace tavo {

enum class EwKind { Max, Min, Sub };

// a (+) b, a (+)' b, or a - b (a kept when b is PCZERO).
double ew_apply(EwKind kind, double a, double b);

// Combines two non-empty operands element by element into operand 1's
// slot.  An identity-shaped operand with value e stands for e (x) I
// (PCZERO off the diagonal); a one-element operand is broadcast; else the
// shapes must agree (error `shape_error`).  Parts are combined
// separately, a real operand's second parts counting as PCZERO.
int elementwise(MatopsCall &call, EwKind kind, int shape_error);

// The result is operand `from` (header and data) with type word `type`.
int copy_operand_as_result(MatopsCall &call, const Operand &from, int type);

} // namespace tavo
