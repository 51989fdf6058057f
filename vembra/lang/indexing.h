// indexing.h -- extraction, insertion and deletion on plain values.
//
// The growth and shape rules are the same as those of the max-plus
// gateway, so A(5) = 7 shapes a plain and a max-plus A alike.
#pragma once

#include "values.h"

#include <cstdint>
#include <vector>

namespace vembra::lang {

// One evaluated index argument: the whole range ':' or a list of 1-based
// positions (with the shape of the index value, for extraction shapes).
struct Index {
    bool all = false;
    std::vector<std::int64_t> pos;
    int rows = 0, cols = 0;
    std::int64_t largest = 0;
};

// Turns an index value into positions.  Numbers must be positive integers;
// booleans pick their true positions.  Error 21 otherwise.
Index make_index(const Value &v);
// The ':' index.
Index all_index();

// A(i) and A(i, j) for matrices, booleans and strings.  Error 21 when an
// index exceeds the size.
Value extract(const Value &a, const std::vector<Index> &idx);

// A(i) = B, A(i, j) = B, including growth (zero, false or "" fill) and
// deletion when B is [] (a numeric value with no rows).  Returns the new A.
Value insert(const Value &a, const std::vector<Index> &idx, const Value &b);

// The same insertion written into a itself, for a real matrix A and B
// that keep A's size (no growth, no deletion, no change of kind): the
// cost is what B writes.  False, with A untouched, for every other case,
// which insert() then decides (errors included).
bool insert_in_place(Value &a, const std::vector<Index> &idx, const Value &b);

} // namespace vembra::lang
