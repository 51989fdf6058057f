// sparse_plain.h -- sparse matrices of the ordinary algebra (type 5) and
// boolean sparse matrices (type 6) in the language.
//
// An unstored position is 0 (false).  Sums, differences and products of
// sparse operands, scalings, negation, transposition, indexing, insertion,
// concatenation of two sparse values and the comparisons == and <> stay
// sparse; everything else works on the full form, so nothing fails because
// a value is sparse: its result is the one the full form gives.
#pragma once

#include "indexing.h"
#include "values.h"

#include <string>
#include <vector>

namespace vembra::lang {

bool is_plain_sparse(const Value &v); // type 5 or 6
// True for the builtins that take plain sparse arguments as they are;
// every other builtin is given their full forms.
bool handles_sparse(const std::string &builtin);
// The full form: type 5 a plain matrix, type 6 a boolean one.  Other
// values are returned as they are.
Value full_of(const Value &v);
// sparse(A) of a plain or boolean A: its nonzero (true) elements.
Value sparse_of(const Value &a);
// sparse(ij, v [, [m n]]): ij a k x 2 matrix of positions, v k values (a
// single value is given to every position).  Repeated positions add up
// (booleans: or); zero sums are not stored.
Value sparse_from_triplets(const Value &ij, const Value &v, const Value *dims);
// [ij, v, mn] = spget(S).
std::vector<Value> sparse_get(const Value &s);
std::int64_t stored_count(const Value &s);

// a op b and op a where an operand is plain sparse; nullptr-free.
Value sparse_binary(const std::string &op, const Value &a, const Value &b);
Value sparse_negate(const Value &a);
Value sparse_transpose(const Value &a, bool conjugate);
// [a, b] / [a; b] where an operand is plain sparse.
Value sparse_concat(const Value &a, const Value &b, bool vertical);

// S(i), S(i, j) and S(i) = B, S(i, j) = B (B = [] deletes), with the
// shape and growth rules of full values.
Value sparse_extract(const Value &s, const std::vector<Index> &idx);
Value sparse_insert(const Value &s, const std::vector<Index> &idx, const Value &b);

} // namespace vembra::lang
