// value.cpp -- constructors of the common value shapes.
#include "vembra/core/value.h"

#include "host/libvembra.h"

namespace vembra {

Value Value::matrix(int rows, int cols, bool complex) {
    Value v;
    v.kind = Kind::Matrix;
    v.type = VEMBRA_T_MATRIX;
    v.rows = rows;
    v.cols = cols;
    v.complex = complex;
    // Negative rows mark special shapes: -3 is a loop range holding 3 numbers, other negatives
    // hold a single value. Otherwise the factors are widened before multiplying, so 50000 x 50000
    // does not overflow an int; negative cols count as 0.
    const std::size_t n = rows < 0 ? (rows == -3 ? 3 : 1) : std::size_t(rows) * std::size_t(cols < 0 ? 0 : cols);
    // The fill value must be given: resize(n) on a Doubles would leave the numbers unset.
    v.re.assign(n, 0.0);
    if (complex)
        v.im.assign(n, 0.0);
    return v;
}

Value Value::scalar(double x) {
    Value v = matrix(1, 1);
    v.re[0] = x;
    return v;
}

Value Value::complex_scalar(double re, double im) {
    Value v = matrix(1, 1, true);
    v.re[0] = re;
    v.im[0] = im;
    return v;
}

Value Value::empty() { return matrix(0, 0); }

Value Value::boolean(bool b) {
    Value v = bool_matrix(1, 1);
    v.bools[0] = b ? 1 : 0;
    return v;
}

Value Value::bool_matrix(int rows, int cols) {
    Value v;
    v.kind = Kind::Bool;
    v.type = VEMBRA_T_BOOL;
    // Unlike matrix, negative sizes have no special meaning here and become 0, so the shape always
    // agrees with the data.
    v.rows = rows < 0 ? 0 : rows;
    v.cols = cols < 0 ? 0 : cols;
    v.bools.assign(std::size_t(v.rows) * std::size_t(v.cols), 0);
    return v;
}

Value Value::string(const std::string &s) {
    Value v = string_matrix(1, 1);
    v.strs[0] = s;
    return v;
}

Value Value::string_matrix(int rows, int cols) {
    Value v;
    v.kind = Kind::String;
    v.type = VEMBRA_T_STRING;
    v.rows = rows < 0 ? 0 : rows;
    v.cols = cols < 0 ? 0 : cols;
    v.strs.assign(std::size_t(v.rows) * std::size_t(v.cols), std::string());
    return v;
}

Value Value::list(std::vector<Value> items) {
    Value v;
    v.kind = Kind::List;
    v.type = VEMBRA_T_LIST;
    v.rows = 1;
    // Counted before the move below, which empties the parameter.
    v.cols = int(items.size());
    v.items = std::move(items);
    return v;
}

// The caller puts the string of names in items[0]; this is not checked here.
Value Value::tlist(std::vector<Value> items) {
    Value v;
    v.kind = Kind::TList;
    v.type = VEMBRA_T_TLIST;
    v.rows = 1;
    v.cols = int(items.size());
    v.items = std::move(items);
    return v;
}

} // namespace vembra
