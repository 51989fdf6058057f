// eval_expr.cpp -- expressions, calls, indexing and assignment targets.
//
// Plain values are computed here and in ops/indexing; an operand carrying
// the max-plus algebra code sends the operation to the plug-in instead
// (routing.h).
#include "interp.h"

#include "builtins.h" // one(): a braced list would copy its Value
#include "errors.h"
#include "indexing.h"
#include "ops.h"
#include "routing.h"
#include "sparse_plain.h"
#include "values.h"
#include "vembra/core/arena.h"

#include <cmath>
#include <limits>

namespace vembra::lang {


namespace {

// Evaluates expression trees to values and stores values into assignment targets. eval dispatches
// on the node kind and yields one value, while eval_multi lets a call return several or none. A
// name is tried as a variable, then as a constant, then as a function. Operations test for
// max-plus operands first, then for plain sparse ones, and otherwise compute on full values. Index
// arguments run with the extent of their position on dollar_, and call_user sets that stack aside
// together with the caller's file and function names while a body runs.
bool constant_value(const std::string &name, Value &out) {
    const double inf = std::numeric_limits<double>::infinity();
    if (name == "Inf") out = real_scalar(inf);
    else if (name == "NaN") out = real_scalar(std::numeric_limits<double>::quiet_NaN());
    else if (name == "pi") out = real_scalar(M_PI);
    else if (name == "eps") out = real_scalar(std::numeric_limits<double>::epsilon());
    else if (name == "true") out = bool_scalar(true);
    else if (name == "false") out = bool_scalar(false);
    else if (name == "mpzero") out = maxplus_matrix(1, 1, -inf);
    else if (name == "mpone") out = maxplus_matrix(1, 1, 0.0);
    else if (name == "mptop") out = maxplus_matrix(1, 1, inf);
    else return false;
    return true;
}

// The whole-range index ':' as the gateways expect it: identity-shaped.
Value colon_value() {
    Value v;
    v.kind = Kind::Matrix;
    v.type = 1;
    // plain_indices turns this shape into all_index(), and index_value answers it on a list with
    // the whole list.
    v.rows = -1;
    v.cols = -1;
    v.re = {1.0};
    return v;
}

// Gives the value of '$' in index position k of n. For a 3 by 4 matrix x, '$' is 12 in x($), 3 in
// x($, 1) and 4 in x(1, $); any further position has extent 1. A list counts its items.
std::int64_t extent_for(const Value &base, size_t k, size_t n) {
    if (base.kind == Kind::List || base.kind == Kind::TList) return std::int64_t(base.items.size());
    if (base.rows < 0) return 1;
    if (n == 1) return base.numel();
    return k == 0 ? base.rows : (k == 1 ? base.cols : 1);
}

std::vector<Index> plain_indices(const std::vector<Value> &idx) {
    std::vector<Index> out;
    for (auto &v : idx) out.push_back(v.is_identity_shaped() ? all_index() : make_index(full_of(v)));
    return out;
}

// Returns a position counted from 1, so callers subtract 1 to reach the item. With `grow` the
// position just past the end is accepted too, which is how an insertion appends: a list of 3 items
// can be read up to 3 and written up to 4.
std::int64_t list_position(const Value &k, std::int64_t size, bool grow) {
    if (!is_real(k) || k.numel() != 1) raise(kErrIndex, "a list index must be one positive integer");
    double x = element(k, 0).real();
    // Written as !(x >= 1) so that NaN is refused as well, before the cast to an integer below.
    if (!(x >= 1) || x != std::floor(x)) raise(kErrIndex, "a list index must be one positive integer");
    if (x > double(grow ? size + 1 : size))
        raise(kErrIndex, "list index " + format_index(x) + " exceeds the " + std::to_string(size) + " items");
    return std::int64_t(x);
}

// The names row and the items run in parallel: the name at place k belongs to item k. The search
// starts at 1 because place 0 holds the type name, such as "struct". Callers that read the item
// also compare the result with the number of items, since there can be more names than items.
int field_position(const Value &t, const std::string &name) {
    if (t.items.empty() || t.items[0].kind != Kind::String) return -1;
    const auto &names = t.items[0].strs;
    for (size_t k = 1; k < names.size(); ++k)
        if (names[k] == name) return int(k);
    return -1;
}

// Works on its own copy and returns it, so the caller must store the result. Setting field a on an
// empty value first makes a list with the names row "struct"; the row grows to "struct", "a", k
// becomes 1, the items are filled up to two and v goes into item 1.
Value set_field(Value t, const std::string &name, Value v) {
    if (t.kind != Kind::TList) {
        // An empty matrix may turn into a structure, which lets s.a = 1 create s; an empty plain
        // list may not.
        if (!is_empty(t) || t.kind == Kind::List)
            raise(kErrUndefinedOp, "field '" + name + "' of a " + kind_name(t));
        t = tlist_value({string_scalar("struct")});
    }
    int k = field_position(t, name);
    if (k < 0) {
        Value &names = t.items[0];
        // Grow the names row by one.
        Value grown = string_matrix(1, std::int64_t(names.strs.size()) + 1);
        for (size_t q = 0; q < names.strs.size(); ++q) grown.strs[q] = names.strs[q];
        grown.strs.back() = name;
        names = std::move(grown);
        k = int(names.strs.size()) - 1;
    }
    while (int(t.items.size()) <= k) t.items.push_back(empty_matrix());
    // The loop above has filled any gap with empty matrices, so item k exists here.
    t.items[size_t(k)] = std::move(v);
    // For lists cols mirrors the number of items; insert_value keeps the same rule.
    t.cols = int(t.items.size());
    return t;
}

} // namespace

std::string format_index(double x) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", x);
    return buf;
}

// The stack is checked on each entry because nested expressions recurse through here.
Value Interpreter::eval(const Expr &e) {
    guard_stack();
    switch (e.kind) {
    case ExprKind::Number: return real_scalar(e.num);
    case ExprKind::Imaginary: return complex_scalar(0.0, e.num);
    case ExprKind::String: return string_scalar(e.text);
    case ExprKind::Ident: return eval_ident(e);
    case ExprKind::Colon: throw VemError(kErrSyntax, "':' alone is only an index");
    case ExprKind::Dollar:
        // dollar_ holds one extent per open index, innermost last: in x(y($)) the '$' belongs to
        // y. An empty stack means that no index is open, also at the start of a function body,
        // because call_user clears it.
        if (dollar_.empty()) throw VemError(kErrSyntax, "'$' is only valid inside an index");
        return real_scalar(double(dollar_.back()));
    case ExprKind::Matrix: return eval_matrix(e);
    case ExprKind::Binary: return eval_binary(e);
    case ExprKind::Unary: return eval_unary(e);
    case ExprKind::Postfix: return eval_postfix(e);
    case ExprKind::Range: return eval_range(e, false);
    case ExprKind::Field: return eval_field(e);
    case ExprKind::Call: {
        // One output is asked for, yet a function without outputs may return none, which is an
        // error where a value is needed.
        std::vector<Value> out = eval_call(e, 1);
        if (out.empty()) {
            const Expr &c = *e.kids[0];
            throw VemError(kErrOutputCount, (c.kind == ExprKind::Ident ? c.text : std::string("call")) +
                                                " returns no value");
        }
        return std::move(out[0]);
    }
    }
    throw VemError(kErrSyntax, "unknown expression");
}

// Only a call or a bare function name can give a number of values other than one. A variable hides
// a function of the same name, and an unknown name falls through to eval, which raises the error.
std::vector<Value> Interpreter::eval_multi(const Expr &e, int nargout) {
    if (e.kind == ExprKind::Call) return eval_call(e, nargout);
    if (e.kind == ExprKind::Ident && !find_variable(e.text)) {
        Value c;
        if (constant_value(e.text, c)) return {c};
        if (is_function_name(e.text)) return call_named(e.text, {}, {}, nargout);
    }
    return one(eval(e));
}

// Looks in the same three places as call_named. The two must stay in step, or a name accepted here
// would be reported as undefined there.
bool Interpreter::is_function_name(const std::string &name) const {
    return functions_.count(name) || find_builtin(name) || find_table_function(name);
}

// Returns a copy of a variable. Since variables come first, assigning to pi hides the constant,
// and a bare function name is a call without arguments.
Value Interpreter::eval_ident(const Expr &e) {
    if (const Value *v = find_variable(e.text)) return *v;
    Value c;
    if (constant_value(e.text, c)) return c;
    if (is_function_name(e.text)) {
        std::vector<Value> out = call_named(e.text, {}, {}, 1);
        if (out.empty()) throw VemError(kErrOutputCount, e.text + " returns no value");
        return std::move(out[0]);
    }
    throw VemError(kErrUndefined, "undefined variable: " + e.text);
}

// Returns a pointer into the variables, valid only while no code runs that could assign or remove
// them. Constants give null and so take the evaluated path.
const Value *Interpreter::named_operand(const Expr &e) const {
    return e.kind == ExprKind::Ident ? find_variable(e.text) : nullptr;
}

namespace {

// a op b once both are evaluated; `named` when both are variables, read
// where they are.
Value binary_values(const std::string &op, const Value &a, const Value &b, bool named) {
    if (a.is_maxplus() || b.is_maxplus()) {
        // A plain sparse operand meets the max-plus algebra in its full form.
        if (is_plain_sparse(a) || is_plain_sparse(b)) return maxplus_binary(op, full_of(a), full_of(b));
        // `named` is passed on only here, where neither operand was converted and both are still
        // the variables themselves.
        return maxplus_binary(op, a, b, named);
    }
    if (is_plain_sparse(a) || is_plain_sparse(b)) return sparse_binary(op, a, b);
    return binary_plain(op, a, b);
}

} // namespace

Value Interpreter::eval_binary(const Expr &e) {
    // Two variables run no code when read, so neither can change while the
    // other is: both are read where they are, not copied.
    const Value *na = named_operand(*e.kids[0]);
    const Value *nb = na != nullptr ? named_operand(*e.kids[1]) : nullptr;
    if (na != nullptr && nb != nullptr) return binary_values(e.text, *na, *nb, true);
    // When only the left side is a variable it is copied by this eval, because evaluating the
    // right side may call a function that changes it.
    Value a = eval(*e.kids[0]);
    Value b = eval(*e.kids[1]);
    return binary_values(e.text, a, b, false);
}

Value Interpreter::eval_unary(const Expr &e) {
    Value a = eval(*e.kids[0]);
    if (a.is_maxplus()) {
        if (e.text == "+") return a;
        if (e.text == "~") raise(kErrUndefinedOp, "operation not defined in the max-plus algebra: ~");
        OperatorCall call;
        // Negation travels as a subtraction with a single operand.
        call.code = kOpSub;
        call.operands = {std::move(a)};
        return call_algebra_operator(call);
    }
    // Only the two signs have a sparse form; other unary operators work on the full matrix at the
    // end.
    if (is_plain_sparse(a) && e.text == "-") return sparse_negate(a);
    if (is_plain_sparse(a) && e.text == "+") return a;
    return unary_plain(e.text, full_of(a));
}

Value Interpreter::eval_postfix(const Expr &e) {
    // A variable is transposed where it is, not copied first.
    const Value *named = named_operand(*e.kids[0]);
    // Declared out here because `a` may refer to it until the function returns.
    Value evaluated;
    if (named == nullptr) evaluated = eval(*e.kids[0]);
    const Value &a = named != nullptr ? *named : evaluated;
    if (a.is_maxplus()) {
        OperatorCall call;
        call.code = kOpTranspose;
        // A variable goes by pointer and a temporary is moved into the call. After the move `a`
        // refers to an emptied value and must not be read again.
        if (named != nullptr) call.named = {named};
        else call.operands = {std::move(evaluated)};
        return call_algebra_operator(call);
    }
    if (is_plain_sparse(a)) return sparse_transpose(a, e.text == "'");
    return transpose_plain(a, e.text == "'");
}

// Joins the items of each row from left to right, then stacks the finished rows, so [1 2; 3 4]
// makes two 1 by 2 lines first. An expression without rows gives the empty matrix.
Value Interpreter::eval_matrix(const Expr &e) {
    Value result = empty_matrix();
    bool first_row = true;
    for (auto &row : e.rows) {
        std::vector<Value> items;
        items.reserve(row.size());
        bool all_real_scalars = true;
        for (auto &x : row) {
            items.push_back(eval(*x));
            const Value &v = items.back();
            all_real_scalars = all_real_scalars && v.kind == Kind::Matrix && v.type == 1 &&
                               !v.complex && v.rows == 1 && v.cols == 1;
        }
        Value line;
        if (all_real_scalars) {
            // The common literal [1 2 3] in one pass.
            line = real_matrix(1, std::int64_t(items.size()));
            for (size_t k = 0; k < items.size(); ++k) line.re[k] = items[k].re[0];
        } else {
            // An empty row leaves all_real_scalars true and takes the branch above, so items[0]
            // exists here.
            line = items[0];
            for (size_t k = 1; k < items.size(); ++k) line = concat_any(line, items[k], false);
        }
        // The first row replaces the empty start value instead of being joined to it, so it keeps
        // its own kind and shape.
        result = first_row ? std::move(line) : concat_any(result, line, true);
        first_row = false;
    }
    return result;
}

// With `for_loop` a plain range is not expanded: the loop gets a marker value with rows -3 that
// holds start, step and end, so 1:2:9 is passed as {1, 2, 9}. assign_to refuses to store such a
// marker. One max-plus part sends the whole range to the plug-in.
Value Interpreter::eval_range(const Expr &e, bool for_loop) {
    std::vector<Value> parts;
    bool maxplus = false;
    for (auto &k : e.kids) {
        parts.push_back(eval(*k));
        maxplus = maxplus || parts.back().is_maxplus();
    }
    if (maxplus) {
        OperatorCall call;
        call.code = kOpRange;
        call.operands = std::move(parts);
        call.feeds_for_loop = for_loop;
        return call_algebra_operator(call);
    }
    double v[3] = {0, 0, 0};
    for (size_t k = 0; k < parts.size(); ++k) {
        const Value &p = parts[k];
        // Empty and identity-shaped values have no usable first element and are refused. From a
        // larger matrix the first element counts, and only its real part.
        if (!is_numeric(p) || p.numel() < 1 || p.rows < 0)
            raise(kErrWrongValue, "the bounds of a range must be real numbers, not a " + kind_name(p) +
                                      (is_numeric(p) ? " " + shape_of(p) : std::string()));
        v[k] = element(p, 0).real();
    }
    // With two parts the second is the end: 1:5 fills v with 1, 5, 0 and takes step 1 and end
    // v[1]. With three parts, as in 0:0.5:2, the middle one is the step.
    double start = v[0], step = parts.size() == 3 ? v[1] : 1.0, end = v[parts.size() - 1];
    if (for_loop) {
        Value r;
        r.kind = Kind::Matrix;
        r.type = 1;
        r.rows = -3;
        r.cols = -1;
        r.re = {start, step, end};
        return r;
    }
    return range_plain(start, step, end);
}

Value Interpreter::eval_field(const Expr &e) {
    Value base = eval(*e.kids[0]);
    if (base.kind != Kind::TList)
        raise(kErrUndefinedOp, "field access ." + e.text + " on a " + kind_name(base));
    int k = field_position(base, e.text);
    // The second test covers a name whose item does not exist in the list.
    if (k < 0 || size_t(k) >= base.items.size()) throw VemError(kErrUndefined, "undefined field: " + e.text);
    return base.items[size_t(k)];
}

std::vector<Value> Interpreter::eval_index_args(const Expr &call, const Value &base, bool) {
    std::vector<Value> idx;
    // kids[0] is the indexed expression, so argument k is kids[k + 1] and its option name is
    // names[k].
    size_t n = call.kids.size() - 1;
    // The extents are taken before any argument runs: an argument may call
    // a function that changes or removes the indexed variable.
    std::vector<std::int64_t> extents;
    for (size_t k = 0; k < n; ++k) extents.push_back(extent_for(base, k, n));
    for (size_t k = 0; k < n; ++k) {
        const Expr &a = *call.kids[k + 1];
        if (!call.names[k].empty()) throw VemError(kErrSyntax, "named option '" + call.names[k] + "' in an index");
        // A bare ':' never reaches eval, which would reject it as a syntax error.
        if (a.kind == ExprKind::Colon) {
            idx.push_back(colon_value());
            continue;
        }
        dollar_.push_back(extents[k]);
        // The destructor takes the extent off again even when the argument throws, so a failed
        // index leaves no '$' behind for later code. In x(2, $) on a 3 by 4 matrix, 3 is pushed
        // and popped before 4 is pushed.
        struct Pop {
            std::vector<std::int64_t> &d;
            ~Pop() { d.pop_back(); }
        } pop{dollar_};
        idx.push_back(eval(a));
    }
    return idx;
}

// Reads base(idx) without changing base. An empty index list, as in x(), returns the whole value.
Value Interpreter::index_value(const Value &base, std::vector<Value> idx) {
    if (idx.empty()) return base;
    if (base.kind == Kind::List || base.kind == Kind::TList) {
        if (idx.size() != 1) raise(kErrIndex, "a list takes one index");
        // A single string selects a field by name, so t("a") reads the same item as t.a.
        if (base.kind == Kind::TList && is_string(idx[0]) && idx[0].numel() == 1) {
            int k = field_position(base, idx[0].strs[0]);
            if (k < 0 || size_t(k) >= base.items.size())
                throw VemError(kErrUndefined, "undefined field: " + idx[0].strs[0]);
            return base.items[size_t(k)];
        }
        if (idx[0].is_identity_shaped()) return base;
        // One number returns the item itself, whereas a longer index such as [1 3] returns a new
        // list of the chosen items.
        if (is_real(idx[0]) && idx[0].numel() == 1)
            return base.items[size_t(list_position(idx[0], std::int64_t(base.items.size()), false) - 1)];
        Index ix = make_index(idx[0]);
        std::vector<Value> picked;
        for (std::int64_t p : ix.pos) {
            // make_index is not given the length of the list, so the upper bound is checked here.
            if (p > std::int64_t(base.items.size())) raise(kErrIndex, "list index beyond the items");
            picked.push_back(base.items[size_t(p - 1)]);
        }
        return list_value(std::move(picked));
    }
    bool maxplus = base.is_maxplus();
    for (auto &v : idx) maxplus = maxplus || v.is_maxplus();
    if (maxplus) {
        OperatorCall call;
        call.code = kOpExtract;
        // The order matters to the gateway call: the indices come first and the indexed value
        // last, unless it is passed through `source`.
        for (auto &v : idx) call.operands.push_back(index_operand(v));
        // A named max-plus matrix is indexed where it is, not copied first.
        if (parkable(base)) call.source = &base;
        else call.operands.push_back(base);
        return call_algebra_operator(call);
    }
    if (is_plain_sparse(base)) return sparse_extract(base, plain_indices(idx));
    return extract(base, plain_indices(idx));
}

namespace {

// x(i) = v and x(i, j) = v on a named max-plus matrix, full or sparse:
// the gateway changes x itself (x is not copied first) and only on
// success.
bool insert_maxplus_in_place(Value &x, const std::vector<Value> &idx, const Value &v) {
    // False means that nothing was done and the caller must take another route. That includes
    // storing a max-plus value into a plain variable, which insert_value handles.
    if ((x.kind != Kind::Matrix && x.kind != Kind::Sparse) || !x.is_maxplus()) return false;
    OperatorCall call;
    call.code = kOpInsert;
    for (auto &i : idx) call.operands.push_back(index_operand(i));
    // The inserted value follows the indices, the same order as in insert_value.
    call.operands.push_back(v);
    call.target = &x;
    call.target_only = true;
    call_algebra_operator(call);
    return true;
}

} // namespace

// The general insertion: it changes its own copy of `current` and returns it, so an error leaves
// the caller's variable as it was. assign_to comes here when neither in-place route took the job,
// and for nested targets.
Value Interpreter::insert_value(Value current, std::vector<Value> idx, const Value &v) {
    if (idx.empty()) raise(kErrIndex, "an insertion needs an index");
    if (current.kind == Kind::List || current.kind == Kind::TList) {
        if (idx.size() != 1) raise(kErrIndex, "a list takes one index");
        if (current.kind == Kind::TList && is_string(idx[0]) && idx[0].numel() == 1)
            return set_field(std::move(current), idx[0].strs[0], v);
        std::int64_t k = list_position(idx[0], std::int64_t(current.items.size()), true);
        // list_position has limited k to at most one past the end, so a single push_back is
        // enough.
        if (k > std::int64_t(current.items.size())) current.items.push_back(v);
        else current.items[size_t(k - 1)] = v;
        current.cols = int(current.items.size());
        return current;
    }
    bool maxplus = current.is_maxplus() || v.is_maxplus();
    for (auto &x : idx) maxplus = maxplus || x.is_maxplus();
    // One max-plus value among the target, the indices and v is enough to hand the insertion to
    // the plug-in, which writes its result into the local copy through `target`.
    if (maxplus) {
        OperatorCall call;
        call.code = kOpInsert;
        for (auto &x : idx) call.operands.push_back(index_operand(x));
        call.operands.push_back(v);
        call.target = &current;
        call_algebra_operator(call);
        return current;
    }
    if (is_plain_sparse(current)) return sparse_insert(current, plain_indices(idx), v);
    return insert(current, plain_indices(idx), full_of(v));
}

// Fetches the present value of a target that is about to be changed. A missing variable or field
// reads as the empty matrix, which lets s.a.b = 1 build both levels from nothing. An index is
// stricter: one beyond the items of a list raises an error.
Value Interpreter::read_target(const Expr &target) {
    switch (target.kind) {
    case ExprKind::Ident: {
        const Value *v = find_variable(target.text);
        return v ? *v : empty_matrix();
    }
    case ExprKind::Field: {
        Value base = read_target(*target.kids[0]);
        if (base.kind != Kind::TList) return empty_matrix();
        int k = field_position(base, target.text);
        return k < 0 || size_t(k) >= base.items.size() ? empty_matrix() : base.items[size_t(k)];
    }
    default: {
        Value base = read_target(*target.kids[0]);
        return index_value(base, eval_index_args(target, base, false));
    }
    }
}

bool Interpreter::store_in_place(Value &x, const std::vector<Value> &idx, const Value &v) {
    // Insertion into a plain variable without copying it first; x is left
    // as it was when the insertion fails.
    if (x.is_maxplus() || v.is_maxplus() || x.rows < 0) return false;
    if (x.kind != Kind::Matrix && x.kind != Kind::Bool && x.kind != Kind::String) return false;
    for (auto &i : idx)
        if (i.is_maxplus()) return false;
    // Only a real 1 by 1 value going into a real matrix with one or two indices takes the short
    // path; the rest goes to the general insertion at the end.
    bool scalar = v.kind == Kind::Matrix && v.type == 1 && !v.complex && v.rows == 1 && v.cols == 1;
    if (scalar && x.kind == Kind::Matrix && x.type == 1 && !x.complex && (idx.size() == 1 || idx.size() == 2)) {
        // x(i) = s and x(i, j) = s: the common loop body, done in place.
        std::int64_t pos[2];
        bool simple = true;
        for (size_t k = 0; k < idx.size() && simple; ++k) {
            const Value &i = idx[k];
            if (i.kind != Kind::Matrix || i.type != 1 || i.complex || i.rows != 1 || i.cols != 1) {
                simple = false;
                break;
            }
            double p = i.re[0];
            std::int64_t extent = extent_for(x, k, idx.size());
            // Only a single index may grow x here, and it must be whole and small enough for the
            // int dimensions. A second index beyond its extent falls through to the general
            // insertion.
            if (idx.size() == 1 && p > double(extent) && p == std::floor(p) && p < 2147483647.0) {
                // x(n + k) = s on a vector grows it in place (amortised),
                // with the shapes of the general rule: a column unless x is a row.
                std::int64_t n = std::int64_t(p);
                // A 1 by 1 or empty x counts as a column: after x = 5, x(3) = 1 gives the column
                // 5, 0, 1. With x = [1 2], x(4) = 9 gives the row 1 2 0 9.
                bool row = x.rows == 1 && x.cols >= 2;
                // A matrix of several rows and columns has no single direction to grow in, so the
                // general insertion decides.
                if (!row && x.cols > 1) {
                    simple = false;
                    break;
                }
                // Must run before the resize: if it raises, x still has its old data and shape.
                check_size(row ? 1 : n, row ? n : 1);
                x.re.resize(size_t(n), 0.0);
                x.rows = row ? 1 : int(n);
                x.cols = row ? int(n) : 1;
                x.re[size_t(n - 1)] = v.re[0];
                return true;
            }
            // The negated range test also turns away NaN. Nothing has been written yet, so leaving
            // the short path at this point is harmless to x.
            if (!(p >= 1 && p <= double(extent)) || p != std::floor(p)) simple = false;
            else pos[k] = std::int64_t(p) - 1;
        }
        if (simple) {
            // Storage runs down the columns: in a 3 by 4 matrix x(2, 3) has pos 1 and 2, hence
            // element 2 * 3 + 1 = 7.
            std::int64_t k = idx.size() == 1 ? pos[0] : pos[1] * x.rows + pos[0];
            x.re[size_t(k)] = v.re[0];
            return true;
        }
    }
    const std::vector<Index> at = plain_indices(idx);
    if (insert_in_place(x, at, v)) return true;
    // The result is built apart and moved in only once it is complete, so x survives an error in
    // insert.
    Value r = insert(x, at, v);
    x = std::move(r);
    return true;
}

// Stores v by working outwards to a plain name. For s.a.b = 1 it reads s.a, sets b in that copy
// and assigns the result to s.a, which in turn reads s, sets a and assigns to s. Each level is
// changed as a copy, and the variable itself is written only in the last step.
void Interpreter::assign_to(const Expr &target, Value v) {
    switch (target.kind) {
    case ExprKind::Ident:
        if (v.rows == -3) raise(kErrWrongValue, "a loop range cannot be stored");
        scope()[target.text] = std::move(v);
        return;
    case ExprKind::Field: {
        Value base = read_target(*target.kids[0]);
        assign_to(*target.kids[0], set_field(std::move(base), target.text, std::move(v)));
        return;
    }
    case ExprKind::Call: {
        const Expr &b = *target.kids[0];
        if (b.kind == ExprKind::Ident) {
            // Stands in for a variable that does not exist yet, so '$' is 0 in a single index and
            // x($ + 1) = 5 stores the first element.
            const Value none = empty_matrix();
            const Value *found = find_variable(b.text);
            std::vector<Value> idx = eval_index_args(target, found ? *found : none, true); // no copy
            // The arguments may have changed the variable: look it up again.
            auto it = scope().find(b.text);
            // The routes are tried from cheapest to most general: plain in place, max-plus in
            // place, then a copy through insert_value. The first two report false when they do not
            // apply, and an error inside them leaves this function by exception.
            if (it != scope().end() && !idx.empty() && store_in_place(it->second, idx, v)) return;
            if (it != scope().end() && !idx.empty() && insert_maxplus_in_place(it->second, idx, v)) return;
            // If the variable is missing, perhaps because an argument removed it, the insertion
            // starts from the empty matrix and creates it.
            Value current = it != scope().end() ? it->second : empty_matrix();
            scope()[b.text] = insert_value(std::move(current), std::move(idx), v);
            return;
        }
        // The indexed part is itself a field or an index, as in s.a(2) = v: the changed copy is
        // assigned back to that part by recursion.
        Value base = read_target(b);
        std::vector<Value> idx = eval_index_args(target, base, true);
        assign_to(b, insert_value(std::move(base), std::move(idx), v));
        return;
    }
    default: throw VemError(kErrSyntax, "invalid assignment target");
    }
}

// name(...) is either indexing or a call, and only the name decides: a variable or constant is
// indexed, anything else must be a function.
std::vector<Value> Interpreter::eval_call(const Expr &e, int nargout) {
    const Expr &callee = *e.kids[0];
    if (callee.kind == ExprKind::Ident) {
        const std::string &name = callee.text;
        Value c;
        const Value *var = find_variable(name);
        // A constant lives in the local c, which no argument can remove, so the second lookup
        // below skips it.
        if (!var && constant_value(name, c)) var = &c;
        if (var) {
            // Indexed in place, not copied: the arguments run first, then
            // the variable is looked up again in case they removed it.
            std::vector<Value> idx = eval_index_args(e, *var, false);
            if (var != &c && !(var = find_variable(name)))
                throw VemError(kErrUndefined, "undefined variable: " + name);
            return one(index_value(*var, std::move(idx)));
        }
        // Tested before the arguments, so an unknown name is reported without running any of them.
        if (!is_function_name(name)) throw VemError(kErrUndefined, "undefined variable or function: " + name);
        std::vector<Value> args;
        std::vector<NamedArg> options;
        for (size_t k = 1; k < e.kids.size(); ++k) {
            const Expr &a = *e.kids[k];
            if (a.kind == ExprKind::Colon) throw VemError(kErrSyntax, "':' is not an argument of " + name);
            // Arguments run from left to right in the order written; named ones are collected
            // apart and do not shift the positions of the others.
            if (e.names[k - 1].empty()) args.push_back(eval(a));
            else options.emplace_back(e.names[k - 1], eval(a));
        }
        return call_named(name, std::move(args), std::move(options), nargout);
    }
    // The callee is not a name, as in s.a(2), so its value is computed first and then indexed.
    Value base = eval(callee);
    return one(index_value(base, eval_index_args(e, base, false)));
}

// Functions written in the language come first, then builtins, then table functions, so a script's
// own definition hides a builtin of the same name.
std::vector<Value> Interpreter::call_named(const std::string &name, std::vector<Value> args,
                                           std::vector<NamedArg> options, int nargout) {
    auto f = functions_.find(name);
    if (f != functions_.end()) {
        if (!options.empty())
            throw VemError(kErrWrongValue, name + ": named options are not accepted by functions written in the language");
        std::shared_ptr<FunctionDef> keep = f->second; // a redefinition inside must not free it
        return call_user(*keep, std::move(args), nargout);
    }
    if (const Builtin *b = find_builtin(name)) {
        CallContext ctx{name, std::move(args), std::move(options), nargout};
        return call_builtin(*b, ctx);
    }
    if (const TableFunction *t = find_table_function(name)) {
        for (auto &a : args)
            if (is_plain_sparse(a)) a = full_of(a); // plug-in functions read full matrices
        const NestedCall depth(call_depth_);
        return call_table_function(*t, args, options, nargout);
    }
    throw VemError(kErrUndefined, "undefined function: " + name);
}

std::vector<Value> Interpreter::call_builtin(const Builtin &b, CallContext &ctx) {
    if (!b.accepts_options && !ctx.options.empty())
        throw VemError(kErrWrongValue, ctx.name + ": unexpected named option '" + ctx.options[0].first + "'");
    // A builtin that does not handle sparse matrices gets full ones, so its code need not know
    // about them.
    if (!handles_sparse(ctx.name))
        for (auto &a : ctx.args)
            if (is_plain_sparse(a)) a = full_of(a); // the full form's result
    int code = algebra_function_number(ctx.name);
    // One max-plus argument is enough to pass the whole call to the plug-in's function of that
    // number, with at least one output requested. Without one, the builtin computes the result
    // itself.
    if (code > 0)
        for (auto &a : ctx.args)
            if (a.is_maxplus()) return call_algebra_function(code, ctx.args, std::max(ctx.nargout, 1));
    return b.fn(*this, ctx);
}

// Runs a function body in a fresh scope. Fewer arguments than inputs are allowed: the missing
// inputs stay undefined and the body can test nargin.
std::vector<Value> Interpreter::call_user(const FunctionDef &f, std::vector<Value> args, int nargout) {
    if (args.size() > f.inputs.size())
        throw VemError(kErrInputCount, f.name + ": wrong number of input arguments: at most " +
                                           std::to_string(f.inputs.size()) + " expected");
    // A function without outputs still accepts a request for one, because eval always asks for
    // one; it then returns nothing and eval reports that.
    if (nargout > int(std::max<size_t>(1, f.outputs.size())))
        throw VemError(kErrOutputCount, f.name + ": wrong number of output arguments: at most " +
                                            std::to_string(f.outputs.size()) + " expected");
    if (call_depth_ >= kMaxCallDepth)
        throw VemError(kErrRecursion, "recursion too deep: more than 200 nested calls (in " + f.name + ")");
    guard_stack();
    // Its destructor undoes the scope, the depth and the file, function and '$' state, on a normal
    // return as well as when the body throws.
    struct Frame {
        Interpreter &in;
        std::string file;
        std::string function;
        std::vector<std::int64_t> dollars; // '$' of the caller's open index
        ~Frame() {
            in.scopes_.pop_back();
            --in.call_depth_;
            in.current_file_ = std::move(file);
            in.current_function_ = std::move(function);
            in.dollar_ = std::move(dollars);
        }
    };
    scopes_.emplace_back();
    ++call_depth_;
    Frame frame{*this, current_file_, current_function_, std::move(dollar_)};
    // A moved-from vector is not guaranteed to be empty, and the body must start with no open
    // index.
    dollar_.clear();
    current_file_ = f.file;
    current_function_ = f.name;
    Scope &s = scope();
    for (size_t k = 0; k < args.size(); ++k) s[f.inputs[k]] = std::move(args[k]);
    // Set after the inputs, so an input called nargin or nargout is overwritten by the count.
    s["nargin"] = real_scalar(double(args.size()));
    s["nargout"] = real_scalar(double(nargout));
    exec_block(f.body);
    std::vector<Value> out;
    // At least the first output is looked at even when none was requested, so a call used as a
    // statement can still hand back a value.
    for (size_t k = 0; k < f.outputs.size() && int(k) < std::max(nargout, 1); ++k) {
        auto it = scope().find(f.outputs[k]);
        if (it == scope().end()) {
            // Only a call that requested nothing may leave the first output unset; for [a, b] =
            // f() both outputs must have been assigned.
            if (k == 0 && nargout == 0) break;
            throw VemError(kErrUndefined, f.name + ": output '" + f.outputs[k] + "' was not set");
        }
        // Moving is enough because the scope that owns the variable is dropped when the frame
        // ends.
        out.push_back(std::move(it->second));
    }
    return out;
}

} // namespace vembra::lang
