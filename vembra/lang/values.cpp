// values.cpp -- value construction with size checks, and inspection.
#include "values.h"

#include "errors.h"

#include <cmath>
#include <cstdio>

namespace vembra::lang {

// Builds interpreter values and answers questions about them, reporting failures as thrown
// VemError exceptions. The matrix builders go through shaped, which calls check_size before any
// storage is allocated, so a request over the process-wide element limit ends as an error; the
// scalar, complex and max-plus builders sit on top of them. List builders take over the items they
// are given without that check. The arg_ helpers give builtins a checked scalar, integer or string
// and name the function and argument position when the check fails.
void raise(int code, const std::string &detail) {
    switch (code) {
    // For these codes the message is composed by error_message, with detail as its input; for
    // other codes detail is the whole message.
    case kErrConcatCols: case kErrConcatRows: case kErrAdd: case kErrSub:
    case kErrMul: case kErrDivRight: case kErrDivLeft: case kErrInsert:
    case kErrNotSquare: case kErrIndex:
        throw VemError(code, error_message(code, detail));
    default:
        throw VemError(code, detail);
    }
}

void raise_arg_count(const std::string &fname, const std::string &expected) {
    throw VemError(kErrInputCount, fname + ": wrong number of input arguments: " + expected + " expected");
}

void raise_arg_type(const std::string &fname, int position, const std::string &expected) {
    throw VemError(kErrArgType, fname + ": argument " + std::to_string(position) + " must be " + expected);
}

namespace {
std::int64_t g_max_elements = 100'000'000;
}

std::int64_t max_elements() { return g_max_elements; }
// Zero and negative limits become 1, so scalars can still be built.
void set_max_elements(std::int64_t n) { g_max_elements = n > 0 ? n : 1; }

void check_size(std::int64_t rows, std::int64_t cols) {
    if (rows < 0 || cols < 0) raise(kErrWrongValue, "negative dimension");
    // Each dimension must fit the int fields of Value. Dividing the limit by rows gives the
    // largest column count allowed: with the default 10^8 and 100000 rows, 1000 columns pass and
    // 1001 fail. The rows > 0 test avoids a division by zero and lets 0xN shapes through.
    if (rows > 0x7fffffff || cols > 0x7fffffff ||
        (rows > 0 && cols > max_elements() / rows))
        throw VemError(kErrNoRoom, "value too large: " + std::to_string(rows) + "x" + std::to_string(cols) +
                                       " exceeds the limit of " + std::to_string(max_elements()) +
                                       " elements per value");
}

// Sets kind, type and shape but no contents; each caller must size the matching array to r * c
// itself. The casts to int lose nothing because check_size has bounded both dimensions.
static Value shaped(Kind k, int type, std::int64_t r, std::int64_t c) {
    check_size(r, c);
    Value v;
    v.kind = k;
    v.type = type;
    v.rows = int(r);
    v.cols = int(c);
    return v;
}

Value real_matrix(std::int64_t r, std::int64_t c) {
    Value v = shaped(Kind::Matrix, 1, r, c);
    v.re.assign(size_t(r * c), 0.0);
    return v;
}
Value unset_real_matrix(std::int64_t r, std::int64_t c) {
    Value v = shaped(Kind::Matrix, 1, r, c);
    // resize is given no fill value, so the caller must not count on what the numbers hold before
    // writing them.
    v.re.resize(size_t(r * c));
    return v;
}
Value complex_matrix(std::int64_t r, std::int64_t c) {
    Value v = real_matrix(r, c);
    v.complex = true;
    v.im.assign(size_t(r * c), 0.0);
    return v;
}
Value bool_matrix(std::int64_t r, std::int64_t c) {
    Value v = shaped(Kind::Bool, 4, r, c);
    v.bools.assign(size_t(r * c), 0);
    return v;
}
Value string_matrix(std::int64_t r, std::int64_t c) {
    Value v = shaped(Kind::String, 10, r, c);
    v.strs.assign(size_t(r * c), std::string());
    return v;
}
Value real_scalar(double x) {
    Value v = real_matrix(1, 1);
    v.re[0] = x;
    return v;
}
Value complex_scalar(double re, double im) {
    Value v = complex_matrix(1, 1);
    v.re[0] = re;
    v.im[0] = im;
    return v;
}
Value bool_scalar(bool b) {
    Value v = bool_matrix(1, 1);
    v.bools[0] = b;
    return v;
}
Value string_scalar(const std::string &s) {
    Value v = string_matrix(1, 1);
    v.strs[0] = s;
    return v;
}
Value empty_matrix() { return real_matrix(0, 0); }
Value list_value(std::vector<Value> items) {
    Value v;
    v.kind = Kind::List;
    v.type = 15;
    v.rows = 1;
    // The count is read before items is moved from on the next line; swapping the two would lose
    // it. An empty list therefore has shape 1x0.
    v.cols = int(items.size());
    v.items = std::move(items);
    return v;
}
Value tlist_value(std::vector<Value> items) {
    Value v = list_value(std::move(items));
    v.kind = Kind::TList;
    v.type = 16;
    return v;
}
// A fill of 0.0 is the max-plus unit, not its zero; a matrix without entries needs minus infinity
// as fill.
Value maxplus_matrix(std::int64_t r, std::int64_t c, double fill) {
    Value v = real_matrix(r, c);
    v.type = 257;
    for (double &x : v.re) x = fill;
    return v;
}

// Max-plus matrices share Kind::Matrix, so the type test is what keeps them out of ordinary
// arithmetic.
bool is_numeric(const Value &v) {
    return (v.kind == Kind::Matrix && v.type == 1) || v.kind == Kind::Bool;
}
bool is_real(const Value &v) { return is_numeric(v) && !v.complex; }
bool is_plain_scalar(const Value &v) { return is_numeric(v) && v.rows == 1 && v.cols == 1; }
bool is_string(const Value &v) { return v.kind == Kind::String; }
bool is_empty(const Value &v) {
    // Lists are judged by their items, other kinds by their element count; a negative row count is
    // never reported as empty.
    if (v.kind == Kind::List || v.kind == Kind::TList) return v.items.empty();
    return v.rows >= 0 && v.numel() == 0;
}

Value to_numeric(const Value &v, const char *what) {
    if (v.kind == Kind::Matrix && v.type == 1) return v;
    if (v.kind == Kind::Bool) {
        Value m = real_matrix(v.rows, v.cols);
        for (size_t k = 0; k < v.bools.size(); ++k) m.re[k] = v.bools[k] ? 1.0 : 0.0;
        return m;
    }
    raise(kErrUndefinedOp, std::string(what) + " is not defined for a " + kind_name(v));
}

// k is 0-based and not range-checked. The second part is read only when complex is set, because a
// real value keeps im empty.
cplx element(const Value &v, std::int64_t k) {
    if (v.kind == Kind::Bool) return v.bools[size_t(k)] ? 1.0 : 0.0;
    return cplx(v.re[size_t(k)], v.complex ? v.im[size_t(k)] : 0.0);
}

void drop_zero_imag(Value &v) {
    if (!v.complex) return;
    for (double x : v.im)
        if (x != 0.0) return;
    v.complex = false;
    v.im.clear();
}

void make_complex(Value &v) {
    if (v.complex) return;
    v.complex = true;
    v.im.assign(v.re.size(), 0.0);
}

double arg_scalar(const Value &v, const std::string &fname, int pos) {
    // is_real lets booleans through, so true is read as 1.0, but refuses max-plus and complex
    // values, even when the imaginary part is zero.
    if (!is_real(v) || v.rows != 1 || v.cols != 1) raise_arg_type(fname, pos, "a real scalar");
    return v.kind == Kind::Bool ? double(v.bools[0]) : v.re[0];
}

std::int64_t arg_int(const Value &v, const std::string &fname, int pos, std::int64_t lo,
                     std::int64_t hi) {
    double x = arg_scalar(v, fname, pos);
    // The range test is written as a negation so that NaN, for which both comparisons are false,
    // is refused as well. With bounds 1 to 10, the value 3.0 passes, 11 fails the range and 2.5
    // fails because its floor is 2.
    if (!(x >= double(lo) && x <= double(hi)) || x != std::floor(x))
        raise(kErrWrongValue, fname + ": argument " + std::to_string(pos) +
                                  " must be an integer from " + std::to_string(lo) + " to " +
                                  std::to_string(hi));
    return std::int64_t(x);
}

std::string arg_string(const Value &v, const std::string &fname, int pos) {
    if (v.kind != Kind::String || v.rows != 1 || v.cols != 1) raise_arg_type(fname, pos, "a string");
    return v.strs[0];
}

std::string shape_of(const Value &v) {
    if (v.kind == Kind::List || v.kind == Kind::TList) return "list of " + std::to_string(v.items.size());
    return std::to_string(v.rows) + "x" + std::to_string(v.cols);
}

std::string kind_name(const Value &v) {
    // Max-plus values must be recognised before the switch, since they share the Matrix and Sparse
    // kinds with ordinary ones.
    if (v.is_maxplus()) return v.kind == Kind::Sparse ? "max-plus sparse matrix" : "max-plus matrix";
    switch (v.kind) {
    case Kind::Matrix: return v.complex ? "complex matrix" : "real matrix";
    case Kind::Bool: return "boolean";
    case Kind::String: return "string";
    case Kind::Sparse: return "sparse matrix";
    case Kind::List: return "list";
    case Kind::TList: return "typed list";
    }
    return "value";
}

// Empty values count as false. A complex element is zero only if both parts are, so 0+2i is true,
// and NaN counts as non-zero. Strings, lists, sparse and max-plus values raise an error instead of
// having a truth value.
bool is_true(const Value &v) {
    if (v.kind == Kind::Bool) {
        if (v.bools.empty()) return false;
        for (int b : v.bools)
            if (!b) return false;
        return true;
    }
    if (v.kind == Kind::Matrix && v.type == 1) {
        if (v.re.empty()) return false;
        for (size_t k = 0; k < v.re.size(); ++k)
            if (v.re[k] == 0.0 && (!v.complex || v.im[k] == 0.0)) return false;
        return true;
    }
    raise(kErrUndefinedOp, "a " + kind_name(v) + " cannot be used as a condition");
}

// NaN never equals itself under ==, so it needs its own test; 0.0 and -0.0 count as equal.
static bool same_double(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool same_value(const Value &a, const Value &b) {
    if (a.kind != b.kind || a.type != b.type || a.rows != b.rows || a.cols != b.cols)
        return false;
    switch (a.kind) {
    case Kind::Matrix:
    case Kind::Sparse: {
        // The sizes are compared before the loops because those index b with a's bounds.
        if (a.re.size() != b.re.size() || a.complex != b.complex) return false;
        for (size_t k = 0; k < a.re.size(); ++k)
            if (!same_double(a.re[k], b.re[k])) return false;
        if (a.complex)
            for (size_t k = 0; k < a.im.size(); ++k)
                if (!same_double(a.im[k], b.im[k])) return false;
        // Equal numbers are not enough for sparse values: the same entries may sit in other rows
        // or columns.
        return a.row_count == b.row_count && a.col_index == b.col_index;
    }
    case Kind::Bool: return a.bools == b.bools;
    case Kind::String: return a.strs == b.strs;
    case Kind::List:
    case Kind::TList:
        if (a.items.size() != b.items.size()) return false;
        // Lists are compared item by item in order, recursing once per nesting level.
        for (size_t k = 0; k < a.items.size(); ++k)
            if (!same_value(a.items[k], b.items[k])) return false;
        return true;
    }
    return false;
}

} // namespace vembra::lang
