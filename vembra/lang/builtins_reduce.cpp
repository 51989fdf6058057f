// builtins_reduce.cpp -- sums, products, extremes and sorting: sum prod max
// min sort find.
#include "builtins.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vembra::lang {

namespace {

// The direction of a reduction: 0 all elements, 1 down the rows (one value
// per column), 2 across the columns (one value per row).
int direction(const CallContext &c, size_t pos) {
    // An absent argument means the whole array. pos counts from 0 while messages and arg_int count
    // from 1, hence the + 1 below: sum and prod pass pos 1 for their second argument.
    if (c.args.size() <= pos) return 0;
    const Value &w = c.args[pos];
    if (is_string(w)) {
        std::string s = arg_string(w, c.name, int(pos) + 1);
        if (s == "*") return 0;
        if (s == "r") return 1;
        if (s == "c") return 2;
        raise(kErrWrongValue, c.name + ": direction must be \"*\", \"r\", \"c\", 1 or 2");
    }
    return int(arg_int(w, c.name, int(pos) + 1, 1, 2));
}

// Folds a0 with f, starting each result slot at init. init must be the neutral value of f (0 for a
// sum, 1 for a product), because it is also what an empty input gives when dir is 0. f receives
// the accumulated value first and the new element second.
template <class F> Value reduce(const Value &a0, int dir, cplx init, F f) {
    Value a = to_numeric(a0, "reduction");
    std::int64_t rows = dir == 0 ? 1 : dir == 1 ? 1 : a.rows;
    std::int64_t cols = dir == 0 ? 1 : dir == 1 ? a.cols : 1;
    // Per row or per column, an empty input gives an empty matrix. With dir 0 it falls through
    // instead, the loops add nothing and the single slot keeps init, so the sum of an empty matrix
    // is 0 and its product 1.
    if (dir != 0 && a.numel() == 0) return empty_matrix();
    Value r = a.complex ? complex_matrix(rows, cols) : real_matrix(rows, cols);
    // Accumulation is complex for real input too, so one loop serves both. The imaginary part is
    // stored only when the input was complex.
    std::vector<cplx> acc(size_t(rows * cols), init);
    for (std::int64_t j = 0; j < a.cols; ++j)
        for (std::int64_t i = 0; i < a.rows; ++i) {
            // The slot is the column for dir 1 and the row for dir 2. In a 2 by 3 matrix the
            // element with i = 1, j = 2 has linear index 2 * 2 + 1 = 5; it goes to slot 2 per
            // column and to slot 1 per row.
            size_t slot = dir == 0 ? 0 : dir == 1 ? size_t(j) : size_t(i);
            acc[slot] = f(acc[slot], element(a, j * a.rows + i));
        }
    for (size_t k = 0; k < acc.size(); ++k) {
        r.re[k] = acc[k].real();
        if (r.complex) r.im[k] = acc[k].imag();
    }
    // Complex input can reduce to a real number, as 1+i and 1-i sum to 2.
    drop_zero_imag(r);
    return r;
}

std::vector<Value> bi_sum(Interpreter &, CallContext &c) {
    want_args(c, 1, 2);
    return one(reduce(c.args[0], direction(c, 1), 0.0, [](cplx s, cplx x) { return s + x; }));
}

std::vector<Value> bi_prod(Interpreter &, CallContext &c) {
    want_args(c, 1, 2);
    return one(reduce(c.args[0], direction(c, 1), 1.0, [](cplx s, cplx x) { return s * x; }));
}

// max(A), [m, k] = max(A), max(A, "r" | "c"), max(A, B) element-wise.
std::vector<Value> extreme(CallContext &c, bool want_max) {
    // Serves both max and min: better is a strict comparison, so on ties the first element met
    // stays the winner. That decides which position [m, k] reports.
    want_args(c, 1, 2);
    want_outputs(c, 2);
    auto better = [want_max](double x, double y) { return want_max ? x > y : x < y; };
    const Value &a0 = c.args[0];
    // Only a string selects a direction here. A numeric second argument is an operand, so max([1
    // 3], 2) compares element by element and gives [2 3], whereas the 2 in sum(A, 2) asks for row
    // sums.
    if (c.args.size() == 2 && !is_string(c.args[1])) {
        const Value &b0 = c.args[1];
        bool b_is_dir = is_string(b0);
        if (!b_is_dir && (is_numeric(b0))) {
            Value a = to_numeric(a0, c.name.c_str()), b = to_numeric(b0, c.name.c_str());
            if (a.complex || b.complex) raise_arg_type(c.name, 1, "real");
            bool as = a.numel() == 1, bs = b.numel() == 1;
            if (!as && !bs && (a.rows != b.rows || a.cols != b.cols))
                throw VemError(kErrShape, c.name + ": arguments of unequal sizes " + shape_of(a) + " and " + shape_of(b));
            // A single number is paired with each element of the other argument, so the result
            // takes the other's shape. When both are single numbers, b's shape is 1 by 1 as well.
            Value r = as ? real_matrix(b.rows, b.cols) : real_matrix(a.rows, a.cols);
            for (std::int64_t k = 0; k < r.numel(); ++k) {
                double x = a.re[size_t(as ? 0 : k)], y = b.re[size_t(bs ? 0 : k)];
                // A NaN in x yields y, and a NaN in y never compares as better, so x stays. The
                // result is NaN only where both operands are.
                r.re[size_t(k)] = std::isnan(x) || better(y, x) ? y : x;
            }
            return one(r);
        }
    }
    Value a = to_numeric(a0, c.name.c_str());
    if (a.complex) raise_arg_type(c.name, 1, "real");
    int dir = direction(c, 1);
    if (a.numel() == 0) return c.nargout == 2 ? std::vector<Value>{empty_matrix(), empty_matrix()} : one(empty_matrix());
    // A group is the set of elements competing for one result: the whole matrix, a column or a
    // row. len is the number of elements in it.
    std::int64_t groups = dir == 0 ? 1 : dir == 1 ? a.cols : a.rows;
    std::int64_t len = dir == 0 ? a.numel() : dir == 1 ? a.rows : a.cols;
    Value m = dir == 2 ? real_matrix(groups, 1) : real_matrix(1, groups);
    Value where = m;
    for (std::int64_t g = 0; g < groups; ++g) {
        // best is a linear index into a, not a position within the group. The value -1 means that
        // no number has been seen yet in this group.
        std::int64_t best = -1;
        for (std::int64_t q = 0; q < len; ++q) {
            // Storage is by columns, so a column is a contiguous run starting at g * a.rows, while
            // a row is walked in steps of a.rows.
            std::int64_t k = dir == 0 ? q : dir == 1 ? g * a.rows + q : q * a.rows + g;
            double x = a.re[size_t(k)];
            if (std::isnan(x)) continue; // NaN only when nothing else is there
            if (best < 0 || better(x, a.re[size_t(best)])) best = k;
        }
        std::int64_t q_best = best;
        if (best < 0) {
            m.re[size_t(g)] = NAN;
            // A group of NaN alone reports its first element, so the conversion below gives
            // position 1 in each direction.
            q_best = dir == 0 ? 0 : dir == 1 ? g * a.rows : g;
        } else {
            m.re[size_t(g)] = a.re[size_t(best)];
        }
        // The position is linear for the whole matrix, a row or column number otherwise.
        where.re[size_t(g)] = double(dir == 0 ? q_best + 1 : dir == 1 ? q_best - g * a.rows + 1 : q_best / a.rows + 1);
    }
    if (c.nargout == 2) return {m, where};
    return one(m);
}
std::vector<Value> bi_max(Interpreter &, CallContext &c) { return extreme(c, true); }
std::vector<Value> bi_min(Interpreter &, CallContext &c) { return extreme(c, false); }

// sort(A[, "i" | "d"]), [s, k] = sort(A): increasing by default; vectors
// as a whole, matrices column by column; strings in byte order.  Stable.
std::vector<Value> bi_sort(Interpreter &, CallContext &c) {
    want_args(c, 1, 2);
    want_outputs(c, 2);
    bool down = false;
    if (c.args.size() == 2) {
        std::string o = arg_string(c.args[1], c.name, 2);
        if (o == "d" || o == "descend") down = true;
        else if (o != "i" && o != "ascend") raise(kErrWrongValue, "sort: order must be \"i\" or \"d\"");
    }
    Value a = c.args[0];
    // Booleans are sorted as numbers, and the result is numeric too. The type test below then
    // admits only plain matrices and strings, not max-plus ones.
    if (a.kind == Kind::Bool) a = to_numeric(a, "sort");
    if (!(a.kind == Kind::Matrix && a.type == 1) && !is_string(a)) raise_arg_type(c.name, 1, "a real matrix or strings");
    if (a.complex) raise_arg_type(c.name, 1, "real");
    bool vector = a.rows == 1 || a.cols == 1;
    std::int64_t groups = vector ? 1 : a.cols, len = vector ? a.numel() : a.rows;
    // s starts as a copy of a to keep its shape and kind; each element is then overwritten. Reads
    // must go on coming from a, since s is partly sorted while the loop runs.
    Value s = a, k = real_matrix(a.rows, a.cols);
    std::vector<std::int64_t> order(static_cast<size_t>(len));
    for (std::int64_t g = 0; g < groups; ++g) {
        std::int64_t base = g * len;
        std::iota(order.begin(), order.end(), 0);
        // Compares two offsets within the current group. Descending order swaps the operands
        // rather than reversing a sorted result, so equal elements keep their input order: [3 1 3]
        // sorted with "d" gives 3 3 1 with positions 1 3 2.
        auto less = [&](std::int64_t x, std::int64_t y) {
            if (is_string(a)) return down ? a.strs[size_t(base + y)] < a.strs[size_t(base + x)]
                                          : a.strs[size_t(base + x)] < a.strs[size_t(base + y)];
            double u = a.re[size_t(base + x)], v = a.re[size_t(base + y)];
            // NaN sorts last either way.
            if (std::isnan(u)) return false;
            // Together with the test above, two NaN count as equal, which keeps this a valid
            // ordering for stable_sort.
            if (std::isnan(v)) return true;
            return down ? v < u : u < v;
        };
        std::stable_sort(order.begin(), order.end(), less);
        for (std::int64_t q = 0; q < len; ++q) {
            if (is_string(a)) s.strs[size_t(base + q)] = a.strs[size_t(base + order[size_t(q)])];
            else s.re[size_t(base + q)] = a.re[size_t(base + order[size_t(q)])];
            // Positions count from 1 within the group, so for a matrix they are row numbers in
            // each column.
            k.re[size_t(base + q)] = double(order[size_t(q)] + 1);
        }
    }
    if (c.nargout == 2) return {s, k};
    return one(s);
}

// find(B): the linear positions of the true (non-zero) elements, as a row.
std::vector<Value> bi_find(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    Value a = to_numeric(c.args[0], "find");
    std::vector<double> pos;
    // Elements are visited column by column. In a 2 by 2 matrix whose only non-zero element is in
    // row 1, column 2, k is 2 and the position is 3. NaN differs from zero, so it is listed as
    // well.
    for (std::int64_t k = 0; k < a.numel(); ++k)
        if (element(a, k) != 0.0) pos.push_back(double(k + 1));
    // With no match this is a 1 by 0 row.
    Value r = real_matrix(1, std::int64_t(pos.size()));
    r.re.assign(pos.begin(), pos.end());
    return one(r);
}

// The null row marks the end, since reduce_builtins hands out a bare pointer without a length. New
// entries go above it.
const Builtin kTable[] = {
    {"sum", bi_sum, "sum(A), sum(A, \"r\" | \"c\" | 1 | 2): sum of all elements, per column or per row"},
    {"prod", bi_prod, "prod(A), prod(A, \"r\" | \"c\"): product of the elements"},
    {"max", bi_max, "max(A), [m, k] = max(A), max(A, \"r\" | \"c\"), max(A, B): largest elements"},
    {"min", bi_min, "min(A), [m, k] = min(A), min(A, \"r\" | \"c\"), min(A, B): smallest elements"},
    {"sort", bi_sort, "sort(A, \"i\" | \"d\"), [s, k] = sort(A): sorted values and their positions"},
    {"find", bi_find, "find(B): positions of the true elements of B"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *reduce_builtins() { return kTable; }

} // namespace vembra::lang
