// elm_support.h -- helpers of the built-in functions of impelm_: where
// the arguments and results lie, argument checks, and strings.
#pragma once

#include "mptype/dense/elmfuns.h"

namespace tavo {

// Slot of argument k (1-based) of the current call.
inline int arg_slot(const ElmCall &call, int k) { return vstk_.stack_top - call.rhs + k; }

// Argument k decoded (a reference is followed).
inline Operand arg(const ElmCall &call, int k) { return decode_operand(arg_slot(call, k)); }

// Reports `code` with error_word set to `position` and returns 0.
int fail_at(int position, int code);

// lhs_count must be at most `most` (0 counts as 1); otherwise error 41.
bool lhs_at_most(const ElmCall &call, int most);

// First character of a string variable (header at il); 0 when it is not
// a string or the first string is empty.
char first_letter(int il);
inline bool is_string(const Operand &op) { return op.type == VEMBRA_T_STRING; }

// Makes argument 1 the only result: stack_top at its slot, the variable
// ending at `end` (a double position).
void keep_first_only(const ElmCall &call, int end);

// Writes a second 1 x n result variable (type word `type`, real) right
// after a first one that ends at `after`; stack_top then points at it.
// Returns the double position of its data, or 0 after error 17.
int push_second_result(int after, int type, int m, int n);

// Truncates a value to an int: NaN and negatives give 0, large values
// saturate.
int truncated_count(double v);

} // namespace tavo
