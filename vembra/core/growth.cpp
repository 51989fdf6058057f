// growth.cpp -- widening a named max-plus matrix before an insertion past
// its last column (growth.h).
#include "vembra/core/growth.h"

#include "vembra/core/arena.h"

#include <climits>
#include <cmath>

namespace vembra::detail {

namespace {

bool whole_numbers(const Value &i) {
    return i.kind == Kind::Matrix && i.type == 1 && !i.complex && i.rows >= 0 && i.cols >= 0;
}

// True when every row index lies within 1..rows.
bool rows_within(const Value &i, int rows) {
    if (i.is_identity_shaped())
        return true;
    if (!whole_numbers(i) || i.re.empty())
        return false;
    for (double x : i.re)
        if (!(x >= 1 && x <= double(rows)) || x != std::floor(x))
            return false;
    return true;
}

// The largest column index, 0 when some index is no column number.
double largest_column(const Value &j) {
    if (!whole_numbers(j) || j.re.empty())
        return 0;
    double largest = 0;
    for (double x : j.re) {
        if (!(x >= 1 && x <= double(INT_MAX)) || x != std::floor(x))
            return 0;
        largest = x > largest ? x : largest;
    }
    return largest;
}

} // namespace

void Widening::undo(Value &target) const {
    if (!grown || target.kind != Kind::Matrix || target.rows < 0)
        return;
    target.re.resize(std::size_t(target.rows) * std::size_t(old_cols));
    target.cols = old_cols;
}

Widening widen_for_insertion(const std::vector<Value> &operands, Value &target, std::int64_t limit) {
    Widening w;
    if (operands.size() != 3 || !parkable(target) || target.rows < 1)
        return w;
    const Value &value = operands[2];
    if (value.rows < 0 || value.numel() == 0) // identity-shaped or a deletion
        return w;
    const double cols = largest_column(operands[1]);
    if (cols <= double(target.cols) || !rows_within(operands[0], target.rows))
        return w;
    const double size = double(target.rows) * cols;
    if (size > double(INT_MAX / 2) || size + 2 > double(limit))
        return w;
    w.grown = true;
    w.old_cols = target.cols;
    widen_named(target, int(cols), -INFINITY);
    return w;
}

} // namespace vembra::detail
