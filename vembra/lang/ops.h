// ops.h -- operators on plain values (real, complex, boolean, strings).
//
// Max-plus operands never reach these functions: the evaluator routes
// them to the plug-in first.
#pragma once

#include "values.h"

#include <string>

namespace vembra::lang {

// `op` is the operator's text: + - * / \ .* ./ .\ ^ .^ == ~= <> < > <= >= & |
// .*. and .+ (the last is an error on plain values).
Value binary_plain(const std::string &op, const Value &a, const Value &b);
// `op` is "-", "+" or "~".
Value unary_plain(const std::string &op, const Value &a);
// a' (conjugating) or a.' ; works on every matrix kind.
Value transpose_plain(const Value &a, bool conjugate);

// [a, b] (vertical false) or [a; b]; errors 5 / 6 on mismatched sizes.
Value concat_plain(const Value &a, const Value &b, bool vertical);

// Number of elements of start:step:end by the host's one range rule
// (vembra_range_count): 0 when it walks away or step is 0, LLONG_MAX when
// it has no end.
std::int64_t range_count(double start, double step, double end);
// The range as a 1 x n row; error 17 when it cannot be held.
Value range_plain(double start, double step, double end);

// Matrix products and solves (Gaussian elimination with partial pivoting).
Value matmul(const Value &a, const Value &b);
Value solve_left(const Value &a, const Value &b);  // a \ b, a square
Value solve_right(const Value &b, const Value &a); // b / a, a square
Value kron_plain(const Value &a, const Value &b);

} // namespace vembra::lang
