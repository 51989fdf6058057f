// growth.h -- insertions past the last column of a named max-plus matrix.
//
// X(:, end + 1) = x in a loop would otherwise make the gateway build a
// new, larger matrix at every step (and the host lay and read all of it).
// Instead the host widens X first (its vector grows geometrically, its
// parked copy where the slot has room), so the gateway changes X where it
// lies: K appends cost O(K x column) in all.  Rows that grow still take
// the gateway's general way, since every column moves.
#pragma once

#include "vembra/core/value.h"

#include <cstdint>
#include <vector>

namespace vembra::detail {

struct Widening {
    bool grown = false;
    int old_cols = 0;

    // Gives the target its old columns back (the call failed).
    void undo(Value &target) const;
};

// Widens `target` (a parkable matrix) when the insertion with these
// operands (indices, then the value) writes past its last column and
// nowhere past its last row, as the gateway itself would widen it: the
// new elements are the max-plus zero.  Anything else is left to the
// gateway (its errors, deletion, growth in rows, sizes beyond `limit`
// doubles).
Widening widen_for_insertion(const std::vector<Value> &operands, Value &target, std::int64_t limit);

} // namespace vembra::detail
