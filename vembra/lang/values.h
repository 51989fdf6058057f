// values.h -- building and inspecting plain values.
//
// The evaluator and the builtins make every Value through these helpers,
// which check the element count first: a request beyond max_elements() is
// error 17, never a failed allocation.
#pragma once

#include "vembra/core/value.h"

#include <complex>
#include <cstdint>
#include <string>

namespace vembra::lang {

using cplx = std::complex<double>;

// The largest number of elements one value may hold: 10^8 by default
// (about 800 MB of doubles); embedders such as the fuzzer lower it.
std::int64_t max_elements();
void set_max_elements(std::int64_t n);

// Throws error 17 when a rows x cols value cannot be made.
void check_size(std::int64_t rows, std::int64_t cols);

Value real_matrix(std::int64_t rows, std::int64_t cols);      // zero-filled, type 1
Value unset_real_matrix(std::int64_t rows, std::int64_t cols); // numbers unset: write every one
Value complex_matrix(std::int64_t rows, std::int64_t cols);   // zero-filled both parts
Value bool_matrix(std::int64_t rows, std::int64_t cols);      // all false
Value string_matrix(std::int64_t rows, std::int64_t cols);    // all ""
Value real_scalar(double x);
Value complex_scalar(double re, double im);
Value bool_scalar(bool b);
Value string_scalar(const std::string &s);
Value empty_matrix();
Value list_value(std::vector<Value> items);
Value tlist_value(std::vector<Value> items); // items[0] is the names row

// Max-plus values are Matrix values with type 257; the host never
// computes on their entries.
Value maxplus_matrix(std::int64_t rows, std::int64_t cols, double fill);

bool is_numeric(const Value &v);      // plain Matrix (type 1) or Bool
bool is_real(const Value &v);         // plain real Matrix or Bool
bool is_plain_scalar(const Value &v); // 1x1 plain numeric
bool is_string(const Value &v);       // Kind::String
bool is_empty(const Value &v);        // zero elements (lists: no items)

// A Bool becomes 0/1 doubles; a plain Matrix is returned as is; other kinds
// are error 144 naming `what`.
Value to_numeric(const Value &v, const char *what);

// Element k (column-major) of a numeric value as a complex number.
cplx element(const Value &v, std::int64_t k);
// Drops the second parts when they are all zero.
void drop_zero_imag(Value &v);
void make_complex(Value &v);

// The scalar double of argument `pos` of builtin `fname` (52 otherwise).
double arg_scalar(const Value &v, const std::string &fname, int pos);
// The same, required to be an integer in [lo, hi] (36 otherwise).
std::int64_t arg_int(const Value &v, const std::string &fname, int pos,
                     std::int64_t lo, std::int64_t hi);
std::string arg_string(const Value &v, const std::string &fname, int pos);

std::string shape_of(const Value &v); // "2x3"
std::string format_index(double x);  // a number in full, for messages
std::string kind_name(const Value &v); // "constant", "boolean", "string", ...

// Truth of a condition: non-empty and every element non-zero.
bool is_true(const Value &v);

// Bit-exact equality of kind, shape and contents (NaN equals NaN).
bool same_value(const Value &a, const Value &b);

} // namespace vembra::lang
