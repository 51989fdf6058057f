// algebra.cpp -- routing operators and builtins on max-plus values to the
// gateways of the plug-ins: lay the operands, call, follow the gateway's
// hand-offs, read the result (or the in-place marker) back.
#include "vembra/core/routing.h"

#include "host/libvembra.h"
#include "host/vembra_numerics.h"
#include "vembra/core/arena.h"
#include "vembra/core/call_frame.h"
#include "vembra/core/growth.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vembra {

namespace detail {

namespace {

const char *const kNeedTavolib = "max-plus values need the tavolib plug-in";
constexpr int kMaxHandOffs = 8;

std::string operator_name(int code) {
    static const char *const names[] = {"",   "[a, b]", "insertion", "extraction", "[a; b]", ":",  "+",
                                        "-",  "*",      "/",         "\\",         "==",     "<>", "<",
                                        ">",  "<=",     ">=",        "'",          "^"};
    if (code >= 1 && code <= 18)
        return names[code];
    if (code == 31)
        return ".+";
    return "operator " + std::to_string(code);
}

bool known_operator(int code) { return (code >= 1 && code <= 18) || code == 31; }

std::string shape_of(const Value &v) {
    if (v.rows == -1 && v.cols == -1)
        return "eye-shaped";
    return std::to_string(v.rows) + "x" + std::to_string(v.cols);
}

bool is_sparse_maxplus(const Value &v) { return v.kind == Kind::Sparse && v.type == 261; }

std::string kind_phrase(const Value &v) {
    switch (v.kind) {
    case Kind::String: return "a string";
    case Kind::List: return "a list";
    case Kind::TList: return "a typed list";
    case Kind::Sparse: return "a sparse matrix of the ordinary algebra";
    default: return "this value";
    }
}

// A plain (type 5) or boolean (type 6) sparse value as the full matrix of
// numbers it stands for: what a max-plus partner computes with.
Value full_numbers(const Value &v) {
    Value m = Value::matrix(v.rows, v.cols, v.complex);
    std::size_t e = 0;
    for (int i = 0; i < v.rows && i < int(v.row_count.size()); ++i)
        for (int k = 0; k < v.row_count[std::size_t(i)] && e < v.col_index.size(); ++k, ++e) {
            std::size_t at = std::size_t(v.col_index[e] - 1) * std::size_t(v.rows) + std::size_t(i);
            m.re[at] = v.type == 6 ? 1.0 : v.re[e];
            if (v.complex && e < v.im.size())
                m.im[at] = v.im[e];
        }
    return m;
}

// The operands that carry values (for insertion and extraction only the
// value or the matrix and the target: the index routines read every
// index type themselves) must be matrices of numbers, since a gateway
// reads any variable as one.  Booleans are the numbers 0 and 1, as for
// plain values; equality with a string is false, as between a plain
// number and a string; anything else is refused.  Returns the result
// when the operands decide it.
std::optional<Value> settle_operands(OperatorCall &call) {
    const std::size_t n = call.operands.size();
    std::size_t first = (call.code == 2 || call.code == 3) && n > 0 ? n - 1 : 0;
    if (call.code == 3 && call.source != nullptr)
        first = n; // only indices: the source is a max-plus matrix (index_matrix)
    std::vector<Value *> values;
    for (std::size_t k = first; k < n; ++k)
        values.push_back(&call.operands[k]);
    if (call.target != nullptr)
        values.push_back(call.target);
    for (Value *v : values) {
        if (v->kind == Kind::Matrix || is_sparse_maxplus(*v))
            continue;
        if (v->kind == Kind::Bool) {
            Value numbers = Value::matrix(v->rows, v->cols);
            for (std::size_t k = 0; k < v->bools.size() && k < numbers.re.size(); ++k)
                numbers.re[k] = v->bools[k] != 0 ? 1.0 : 0.0;
            *v = std::move(numbers);
            continue;
        }
        if (v->kind == Kind::Sparse && (v->type == 5 || v->type == 6) &&
            std::int64_t(v->rows) * std::int64_t(v->cols) <= (std::int64_t(1) << 27)) {
            *v = full_numbers(*v);
            continue;
        }
        if (v->kind == Kind::String && (call.code == 11 || call.code == 12))
            return Value::boolean(call.code == 12);
        if (call.code == 5)
            throw VemError(36, "the bounds of a range must be real numbers, not " + kind_phrase(*v));
        throw VemError(144, "operation not defined in the max-plus algebra (" + operator_name(call.code) +
                                ") for " + kind_phrase(*v));
    }
    return std::nullopt;
}

// The interpreter's recursion words as the range gateway reads them:
// code 801 one level below the current one marks a for loop's range.
class RangeMarks {
public:
    explicit RangeMarks(bool feeds_loop) : saved_(recu_) {
        int level = recu_.level;
        if (level < 1)
            level = 1;
        if (level >= VEMBRA_MAXLEVEL)
            level = VEMBRA_MAXLEVEL - 1;
        if (feeds_loop) {
            recu_.level = level + 1;
            recu_.code[level - 1] = 801;
            recu_.code[level] = 0;
        } else {
            recu_.level = level;
            recu_.code[level - 1] = 0;
            if (level >= 2)
                recu_.code[level - 2] = 0;
        }
    }
    ~RangeMarks() { recu_ = saved_; }
    RangeMarks(const RangeMarks &) = delete;
    RangeMarks &operator=(const RangeMarks &) = delete;

private:
    vembra_recu saved_;
};

// After a gateway: run the function groups it asked for, until none.
void follow_hand_offs(CallFrame &frame, const Gateways &g) {
    for (int round = 0; com_.function_request != 0; ++round) {
        const int group = com_.function_request;
        com_.function_request = 0;
        if (round >= kMaxHandOffs)
            throw VemError(999, "the plug-in keeps handing the call on; given up");
        if (group == 6) {
            if (g.elm == nullptr)
                throw VemError(999, kNeedTavolib);
            if (!frame.run(g.elm))
                frame.raise();
        } else if (group == 16) {
            throw VemError(999, "polynomials are not supported");
        } else if (group == -1) {
            const std::string name = vembra_requested_function();
            throw VemError(999, "no host function \"" + name + "\" applies to this value");
        } else {
            throw VemError(999, "the plug-in asked for function group " + std::to_string(group) +
                                    ", which this host does not have");
        }
    }
}

VemError with_shapes(VemError e, const OperatorCall &call) {
    const bool named = call.named.size() == 2;
    switch (e.code) {
    case 5: case 6: case 8: case 9: case 10: case 11: case 12: case 60:
        if ((named || call.operands.size() == 2) && e.message == error_message(e.code))
            e.message += ": shapes " + shape_of(named ? *call.named[0] : call.operands[0]) + " and " +
                         shape_of(named ? *call.named[1] : call.operands[1]) + " do not match";
        break;
    default:
        break;
    }
    return e;
}

// The named variable of an insertion or extraction: the parked copy when
// v is in step with it, else v laid afresh (a parkable v takes the top of
// the arena, where the parked copy of another variable was).
int lay_named(const Value &v) {
    if (is_parked(v))
        return take_parked(v);
    take_all_parked();
    return write_named(v);
}

// Zero-based positions an insertion with these index operands (the value
// last) writes into a rows x cols target; false when they cannot be told
// cheaply, or would grow the target.
bool written_positions(const std::vector<Value> &operands, int rows, int cols,
                       std::vector<std::int64_t> &out) {
    const std::size_t n = operands.size() - 1;
    if (n != 1 && n != 2)
        return false;
    std::vector<std::int64_t> axis[2];
    const std::int64_t extent[2] = {n == 1 ? std::int64_t(rows) * cols : rows, cols};
    for (std::size_t k = 0; k < n; ++k) {
        const Value &i = operands[k];
        if (i.is_identity_shaped()) {
            axis[k].resize(std::size_t(extent[k]));
            for (std::int64_t p = 0; p < extent[k]; ++p)
                axis[k][std::size_t(p)] = p;
            continue;
        }
        if (i.kind != Kind::Matrix || i.type != 1 || i.complex || i.rows < 0)
            return false;
        for (double x : i.re) {
            if (!(x >= 1 && x <= double(extent[k])) || x != double(std::int64_t(x)))
                return false;
            axis[k].push_back(std::int64_t(x) - 1);
        }
    }
    if (n == 1) {
        out = std::move(axis[0]);
        return true;
    }
    out.clear();
    out.reserve(axis[0].size() * axis[1].size());
    for (std::int64_t j : axis[1])
        for (std::int64_t i : axis[0])
            out.push_back(j * rows + i);
    return true;
}

// The first and the last row (0-based) index operand i names, when it
// is a colon or lists whole numbers within 1..rows.
bool named_rows(const Value &i, int rows, int &low, int &high) {
    if (i.is_identity_shaped() && i.kind == Kind::Matrix && rows > 0) {
        low = 0;
        high = rows - 1;
        return true;
    }
    if (i.kind != Kind::Matrix || i.type != 1 || i.complex || i.rows < 0 || i.re.empty())
        return false;
    low = rows;
    high = -1;
    for (double x : i.re) {
        if (!(x >= 1 && x <= double(rows)) || x != double(std::int64_t(x)))
            return false;
        low = std::min(low, int(x) - 1);
        high = std::max(high, int(x) - 1);
    }
    return true;
}

// Replaces the `before` elements of v from `start` with the `after` ones
// at `from`: the elements behind them move within v.
template <typename Vector, typename T>
void splice(Vector &v, std::int64_t start, std::int64_t before, std::int64_t after, const T *from) {
    const std::size_t tail = v.size() - std::size_t(start + before);
    if (after > before)
        v.resize(v.size() + std::size_t(after - before));
    if (after != before && tail > 0)
        std::memmove(v.data() + start + after, v.data() + start + before, tail * sizeof(T));
    if (after < before)
        v.resize(v.size() - std::size_t(before - after));
    std::copy(from, from + after, v.begin() + start);
}

// After A(i, j) = B changed a sparse target in place (its shape kept):
// the entries of the rows from the first to the last that i names are
// taken from the slot, those behind them move within the target as they
// moved in the slot.  What is taken is checked first, so the target
// changes only once it is known good; false when the slot is not read
// this way (the whole slot is then read).
bool mirror_sparse(int il, const OperatorCall &call) {
    Value &t = *call.target;
    const std::int64_t ints = 2 * std::int64_t(stack_.size);
    int low = 0, high = 0;
    if (!parkable_sparse(t) || call.operands.size() != 3 || std::int64_t(il) + 4 > ints ||
        istk(il) != 261 || istk(il + 1) != t.rows || istk(il + 2) != t.cols || istk(il + 3) != 0 ||
        !named_rows(call.operands[0], t.rows, low, high))
        return false;
    const std::int64_t nel = istk(il + 4), counts = std::int64_t(il) + 5, columns = counts + t.rows;
    const std::int64_t values = sadr(columns + nel);
    if (nel < 0 || columns + nel - 1 > ints || values + nel - 1 > std::int64_t(stack_.size))
        return false;
    std::int64_t start = 0, before = 0, after = 0;
    for (int r = 0; r < low; ++r)
        start += t.row_count[std::size_t(r)];
    for (int r = low; r <= high; ++r) {
        const int c = istk(counts + r);
        if (c < 0)
            return false;
        before += t.row_count[std::size_t(r)];
        after += c;
    }
    if (after - before != nel - std::int64_t(t.col_index.size()))
        return false;
    const int *taken = &istk(columns + start);
    bool bad = false; // a loop without exits vectorises
    for (std::int64_t e = 0; e < after; ++e)
        bad |= unsigned(taken[e] - 1) >= unsigned(t.cols);
    if (bad)
        return false;
    for (int r = low; r <= high; ++r)
        t.row_count[std::size_t(r)] = istk(counts + r);
    splice(t.col_index, start, before, after, taken);
    splice(t.re, start, before, after, &stk(values + start));
    return true;
}

// After an insertion in place: the named slot into the target.  When the
// slot kept the target's shape and the written positions are known, only
// those are copied; otherwise the whole slot is read.
void read_back(int named, const OperatorCall &call, const std::string &who) {
    Value &target = *call.target;
    const int il = header_of(named, who);
    if (mirror_sparse(il, call))
        return;
    std::vector<std::int64_t> written;
    const bool same_shape = parkable(target) && il + 3 <= 2 * std::int64_t(stack_.size) && istk(il) == 257 &&
                            istk(il + 1) == target.rows && istk(il + 2) == target.cols && istk(il + 3) == 0 &&
                            sadr(il + 4) + target.re.size() <= std::size_t(stack_.size) + 1;
    if (same_shape && written_positions(call.operands, target.rows, target.cols, written)) {
        const double *data = &stk(sadr(il + 4));
        for (std::int64_t p : written)
            target.re[std::size_t(p)] = data[p];
        return;
    }
    target = read_value(named, who);
}

// Runs the gateway on the laid operands and reads its result back (an
// insertion's into the target, from the named slot when it was changed
// in place).
std::optional<Value> finish(CallFrame &frame, int (*gateway)(void), int code, int sent_code, OperatorCall &call,
                            const Gateways &g, bool declinable, int named) {
    com_.function_number = sent_code;
    com_.rhs_count = vstk_.stack_top;
    com_.lhs_count = 1;
    {
        std::optional<RangeMarks> marks;
        if (code == 5)
            marks.emplace(call.feeds_for_loop);
        if (!frame.run(gateway))
            throw with_shapes(call_error(), call);
    }
    if (declinable && com_.function_number < 0)
        return std::nullopt;
    follow_hand_offs(frame, g);

    const std::string who = operator_name(code);
    const int top = vstk_.stack_top;
    if (top < 1)
        throw VemError(999, who + ": the plug-in left no result");
    int changed = 0;
    if (is_inplace_marker(top, &changed, who)) {
        if (code != 2 || changed != named)
            throw VemError(999, who + ": the plug-in left an in-place marker for variable " +
                                    std::to_string(changed) + ", which it was not given");
        read_back(named, call, who);
        park_named(named, *call.target);
        return call.target_only ? Value() : *call.target;
    }
    if (type_at(top, who) == 0)
        throw VemError(999, who + ": the plug-in left no value");
    Value result = read_value(top, who);
    if (code != 2)
        return result;
    *call.target = std::move(result);
    return call.target_only ? Value() : *call.target;
}

// Before `wanted` doubles are laid afresh with the named values `keep`:
// parked copies of other values give way when they crowd the arena
// (they may stand for values long gone).
void crowded_named_area(std::int64_t wanted, const std::vector<const Value *> &keep) {
    if (parked_full() || std::int64_t(free_end()) - variable_start(vstk_.stack_top + 1) < wanted)
        evict_parked_except(keep);
}

// Whether the gateway may write A(i, j) = B where the sparse A lies: two
// indices and a real full B (the forms it changes in place; any other
// leaves the slot for a new result, so room to grow would be wasted).
bool may_insert_sparse_in_place(const OperatorCall &call) {
    if (!parkable_sparse(*call.target) || call.operands.size() != 3) return false;
    const Value &b = call.operands[2];
    return b.kind == Kind::Matrix && !b.complex;
}

// Positions an insertion names (a colon counts the target's extent),
// at most 2^40.
std::int64_t named_positions(const OperatorCall &call) {
    const Value &t = *call.target;
    const std::size_t n = call.operands.empty() ? 0 : call.operands.size() - 1;
    std::int64_t count = 1;
    for (std::size_t k = 0; k < n; ++k) {
        const Value &i = call.operands[k];
        const std::int64_t extent = n == 1 ? t.numel() : k == 0 ? t.rows : t.cols;
        count = std::min(count * std::max<std::int64_t>(i.is_identity_shaped() ? extent : i.numel(), 0),
                         std::int64_t(1) << 40);
    }
    return count;
}

// Lays the operands of one call (the matrix of an insertion or an
// extraction as a named variable) and runs it.  `grown`: the insertion's
// target was just widened, so its slot gets room to grow again in place.
std::optional<Value> lay_and_finish(CallFrame &frame, int (*gateway)(void), int code, int sent_code,
                                    OperatorCall &call, const Gateways &g, bool declinable, bool grown) {
    int named = 0;
    std::int64_t laid = values_doubles(call.operands) + 2 * std::int64_t(call.operands.size());
    const Value *matrix = code == 2 ? call.target : code == 3 ? call.source : nullptr;
    // A widened target, and a sparse one (an entry more shifts the ones
    // after it), get room to grow where they lie.
    const bool room_to_grow = code == 2 && (grown || may_insert_sparse_in_place(call));
    if (matrix != nullptr && !is_parked(*matrix)) {
        laid += value_doubles(*matrix);
        crowded_named_area(laid + (room_to_grow ? value_doubles(*matrix) : 0), {matrix});
    }
    room_for(laid);
    if (code == 2) {
        // Room to double, from at most half of what the call leaves free;
        // a sparse target's only from room a new result of the copying
        // route (the target and the block once more) would not need, so
        // no insertion lacks room it had before.
        const std::int64_t size = value_doubles(*call.target);
        std::int64_t left = std::int64_t(free_end()) - variable_start(vstk_.stack_top + 1) - laid;
        if (room_to_grow && !grown)
            left -= size + 2 * (values_doubles(call.operands) + named_positions(call)) + 16;
        const std::int64_t spare = room_to_grow ? std::max<std::int64_t>(0, std::min(size, left / 2)) : 0;
        if (is_parked(*call.target)) {
            named = take_parked(*call.target);
        } else {
            take_all_parked();
            named = write_named(*call.target, spare);
        }
        for (const Value &v : call.operands)
            push_value(v);
        push_reference(named);
    } else if (code == 3 && call.source != nullptr) {
        named = lay_named(*call.source);
        for (const Value &v : call.operands)
            push_value(v);
        push_reference(named);
    } else if (code == 3 && !call.operands.empty()) {
        named = lay_named(call.operands.back());
        for (std::size_t k = 0; k + 1 < call.operands.size(); ++k)
            push_value(call.operands[k]);
        push_reference(named);
    } else {
        for (const Value &v : call.operands)
            push_value(v);
    }
    if (named == 0)
        return finish(frame, gateway, code, sent_code, call, g, declinable, 0);
    std::optional<Value> result = finish(frame, gateway, code, sent_code, call, g, declinable, named);
    if (code == 3) {
        // An operand is the call's own copy, gone when it returns: not kept.
        if (call.source != nullptr)
            park_named(named, *call.source);
    } else if (!is_parked(*call.target)) {
        forget_parked(named); // a new result replaced the target: the slot is stale
    }
    return result;
}

// One call of an operator gateway; nullopt when a declinable gateway
// declined (negated function_number).
std::optional<Value> attempt(int (*gateway)(void), int code, int sent_code, OperatorCall &call,
                             const Gateways &g, bool declinable) {
    CallFrame frame(operator_name(code));
    // An insertion past the last column widens the target first, so that
    // the gateway changes it where it lies.
    Widening widening;
    if (code == 2)
        widening = widen_for_insertion(call.operands, *call.target, stack_size());
    try {
        return lay_and_finish(frame, gateway, code, sent_code, call, g, declinable, widening.grown);
    } catch (...) {
        // The gateway may have half written a named slot: parked copies
        // are dropped, and the target is as it was.
        if (widening.grown)
            widening.undo(*call.target);
        if (widening.grown || vstk_.stack_bottom < VEMBRA_MAXVARS)
            drop_parked();
        throw;
    }
}

// The operators that only read their named operands, and the size of
// their result in doubles.
bool reads_named_operands(int code) { return code == 6 || code == 8 || code == 17 || code == 31; }

std::int64_t result_doubles(const OperatorCall &call) {
    const Value &a = *call.named[0];
    const Value &b = *call.named.back();
    const std::int64_t product = call.code == 8 ? std::int64_t(a.rows) * b.cols : 0;
    return 2 + std::max({product, a.numel(), b.numel()});
}

// An operator on named dense max-plus variables: each is laid once in the
// named area (or found parked there) and passed by reference; the result
// is read back from operand 1's slot.  Those laid stay parked.  nullopt
// when the call would not fit the arena this way: the caller copies the
// operands as before, which needs less room.
std::optional<Value> attempt_by_reference(OperatorCall &call, const Gateways &g) {
    CallFrame frame(operator_name(call.code));
    const std::size_t n = call.named.size();
    std::int64_t fresh = 0, all = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Value &v = *call.named[k];
        if (std::find(call.named.begin(), call.named.begin() + std::ptrdiff_t(k), &v) !=
            call.named.begin() + std::ptrdiff_t(k))
            continue;
        all += value_doubles(v);
        if (!is_parked(v))
            fresh += value_doubles(v);
    }
    const std::int64_t extra = result_doubles(call) + 2 * std::int64_t(n) + 8;
    if (fresh > 0)
        crowded_named_area(fresh + extra, call.named);
    const std::int64_t used = variable_start(vstk_.stack_top + 1);
    if (used + fresh + extra > free_end()) {
        if (used + all + extra > std::int64_t(stack_.size) + 1)
            return std::nullopt;
        drop_parked();
    }
    std::vector<int> slots(n, 0);
    std::vector<bool> laid(n, false);
    try {
        take_all_parked();
        for (std::size_t k = 0; k < n; ++k) {
            const Value &v = *call.named[k];
            for (std::size_t j = 0; j < k && slots[k] == 0; ++j)
                if (call.named[j] == &v)
                    slots[k] = slots[j];
            if (slots[k] != 0)
                continue;
            laid[k] = !is_parked(v);
            slots[k] = laid[k] ? write_named(v) : take_parked(v);
        }
        for (int k : slots)
            push_reference(k);
        std::optional<Value> result = finish(frame, g.matops, call.code, call.code, call, g, false, 0);
        for (std::size_t k = 0; k < n; ++k)
            if (laid[k])
                park_named(slots[k], *call.named[k]);
        return result;
    } catch (...) {
        drop_parked();
        throw;
    }
}

Value to_full(const Value &v, const Gateways &g) {
    if (!is_sparse_maxplus(v))
        return v;
    if (g.spelm == nullptr)
        throw VemError(999, kNeedTavolib);
    std::vector<Value> full = route_sparse_function(3, {v}, 1, g);
    if (full.empty())
        throw VemError(999, "full: the plug-in left no result");
    return full.front();
}

std::vector<Value> run_function(int (*gateway)(void), const std::string &name, int function_number,
                                const std::vector<Value> &args, int nlhs, const Gateways &g) {
    if (gateway == nullptr)
        throw VemError(999, kNeedTavolib);
    CallFrame frame(name);
    room_for(values_doubles(args));
    for (const Value &v : args)
        push_value(v);
    com_.function_number = function_number;
    com_.rhs_count = vstk_.stack_top;
    com_.lhs_count = nlhs < 1 ? 1 : nlhs;
    const int wanted = com_.lhs_count;
    if (!frame.run(gateway))
        frame.raise();
    follow_hand_offs(frame, g);
    std::vector<Value> results;
    const int top = vstk_.stack_top;
    if (top >= vstk_.stack_bottom)
        throw VemError(999, name + ": the plug-in left the stack top beyond the stack");
    for (int k = 1; k <= top && int(results.size()) < wanted; ++k) {
        if (type_at(k, name) == 0)
            continue; // a slot the gateway left without a value
        results.push_back(read_value(k, name));
    }
    return results;
}

std::string function_label(int function_number) {
    static const char *const names[] = {
        "",      "abs",   "real", "imag",  "conj",  "round", "int",  "size",  "sum",   "prod",
        "diag",  "triu",  "tril", "eye",   "rand",  "ones",  "max",  "min",   "sort",  "kron",
        "",      "./.",   "matrix", "sin", "cos",   "atan",  "exp",  "sqrt",  "log",   "",
        "sign",  "clean", "floor", "ceil", "mp",    "",      "first", "save", "load",  "display"};
    if (function_number >= 1 && function_number <= 39 && names[function_number][0] != '\0')
        return names[function_number];
    return "function " + std::to_string(function_number);
}

} // namespace

Gateways loaded_gateways() {
    // Looked up again only when plug-ins were loaded since: every max-plus
    // operator of a loop comes through here.
    static Gateways cached;
    static std::size_t cached_for = std::size_t(-1);
    const std::size_t loaded = loaded_plugin_count();
    if (loaded != cached_for) {
        cached.matops = reinterpret_cast<int (*)(void)>(find_plugin_symbol("impmatops_"));
        cached.elm = reinterpret_cast<int (*)(void)>(find_plugin_symbol("impelm_"));
        cached.spops = reinterpret_cast<int (*)(void)>(find_plugin_symbol("impspops_"));
        cached.spelm = reinterpret_cast<int (*)(void)>(find_plugin_symbol("impspelm_"));
        cached_for = loaded;
    }
    return cached;
}

int sparse_code(int code) {
    switch (code) {
    case 1: return 1;  // [a, b]
    case 2: return 2;  // insertion
    case 3: return 3;  // extraction
    case 4: return 4;  // [a; b]
    case 17: return 5; // transposition
    case 6: return 6;  // sum
    case 8: return 7;  // product
    case 11: return 8; // ==
    case 12: return 9; // <>
    default: return 0;
    }
}

Value route_operator(OperatorCall &call, const Gateways &g) {
    if (!known_operator(call.code))
        throw VemError(43, "operation not defined in the max-plus algebra (" + operator_name(call.code) + ")");
    if (call.code == 2 && call.target == nullptr)
        throw VemError(999, "insertion: no target variable");
    if (call.code == 3 && call.operands.size() + (call.source != nullptr ? 1 : 0) < 2)
        throw VemError(999, "extraction: an index and a matrix are needed");
    if (!call.named.empty()) {
        bool by_reference = reads_named_operands(call.code) && g.matops != nullptr;
        for (const Value *v : call.named)
            by_reference = by_reference && parkable(*v);
        // Short of room by reference (the result gets a slot of its own),
        // the copies below may still fit: each operand's slot is reused.
        try {
            if (by_reference)
                if (std::optional<Value> done = attempt_by_reference(call, g))
                    return std::move(*done);
        } catch (const VemError &e) {
            if (e.code != 17)
                throw;
        }
        for (const Value *v : call.named)
            call.operands.push_back(*v);
        call.named.clear();
    }
    if (std::optional<Value> settled = settle_operands(call))
        return *settled;
    bool sparse = call.target != nullptr && is_sparse_maxplus(*call.target);
    for (const Value &v : call.operands)
        sparse = sparse || is_sparse_maxplus(v);
    // The sparse gateway refuses A(i) = B on a sparse matrix of several rows
    // and columns (error 43): the host completes it through the full form,
    // and A stays sparse.
    const bool linear_into_matrix = call.code == 2 && call.operands.size() == 2 &&
                                    call.target != nullptr && is_sparse_maxplus(*call.target) &&
                                    call.target->rows > 1 && call.target->cols > 1;

    if (sparse && !linear_into_matrix && g.spops != nullptr && sparse_code(call.code) != 0) {
        std::optional<Value> done = attempt(g.spops, call.code, sparse_code(call.code), call, g, true);
        if (done)
            return std::move(*done);
    }
    if (g.matops == nullptr)
        throw VemError(999, kNeedTavolib);
    if (!sparse)
        return *attempt(g.matops, call.code, call.code, call, g, false);

    // The sparse gateway declined (or has no such operation): go full.
    OperatorCall full = call;
    for (Value &v : full.operands)
        v = to_full(v, g);
    Value full_target;
    if (call.target != nullptr) {
        full_target = to_full(*call.target, g);
        full.target = &full_target;
    }
    Value result = *attempt(g.matops, call.code, call.code, full, g, false);
    if (linear_into_matrix)
        full_target = route_sparse_function(1, {full_target}, 1, g).at(0);
    if (call.target != nullptr && call.code == 2)
        *call.target = full_target;
    return result;
}

std::vector<Value> route_function(int function_number, const std::vector<Value> &args, int nlhs,
                                  const Gateways &g) {
    return run_function(g.elm, function_label(function_number), function_number, args, nlhs, g);
}

std::vector<Value> route_sparse_function(int function_number, const std::vector<Value> &args, int nlhs,
                                         const Gateways &g) {
    static const char *const names[] = {"", "sparse", "spget", "full", "save", "load"};
    const std::string name = function_number >= 1 && function_number <= 5 ? names[function_number]
                                                                             : "sparse function " +
                                                                                   std::to_string(function_number);
    return run_function(g.spelm, name, function_number, args, nlhs, g);
}

} // namespace detail

Value call_algebra_operator(OperatorCall &call) {
    return with_room([&] { return detail::route_operator(call, detail::loaded_gateways()); });
}

std::vector<Value> call_sparse_operator(int code, const std::vector<Value> &args, int nlhs) {
    const detail::Gateways g = detail::loaded_gateways();
    std::vector<Value> out = with_room([&] {
        return detail::run_function(g.spops, "sparse operation " + std::to_string(code), code, args, nlhs, g);
    });
    if (com_.function_number < 0)
        throw VemError(43, "sparse operation " + std::to_string(code) + " is not available for these operands");
    return out;
}

std::vector<Value> call_algebra_function(int function_number, const std::vector<Value> &args, int nlhs) {
    return with_room([&] { return detail::route_function(function_number, args, nlhs, detail::loaded_gateways()); });
}

std::vector<Value> call_sparse_function(int function_number, const std::vector<Value> &args, int nlhs) {
    return with_room(
        [&] { return detail::route_sparse_function(function_number, args, nlhs, detail::loaded_gateways()); });
}

} // namespace vembra
