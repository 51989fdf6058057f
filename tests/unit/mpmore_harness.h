// mpmore_harness.h -- runs the max-plus gateways on the host arena the
// way the interpreter does: operands laid as stack variables (an
// insertion target in the named area, passed by reference), the host
// words set, the gateway called, the result read back and the arena
// emptied.  Shared by the mpmore_* unit tests.
#pragma once

#include "host/libvembra.h"
#include "include/tavolib.h"
#include "vembra/core/arena.h"
#include "vembra/core/call_state.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace mpt {

using vembra::Kind;
using vembra::Value;

constexpr double kEps = -std::numeric_limits<double>::infinity(); // PCZERO
constexpr double kTop = std::numeric_limits<double>::infinity();  // PCTOP

// A real m x n matrix from its values in column-major order.
inline Value mat(int m, int n, std::vector<double> re, int type = 257) {
    Value v;
    v.kind = Kind::Matrix;
    v.type = type;
    v.rows = m;
    v.cols = n;
    v.re.assign(re.begin(), re.end());
    return v;
}
// A row vector.
inline Value row(std::vector<double> re, int type = 257) {
    int n = int(re.size());
    return mat(1, n, std::move(re), type);
}
inline Value col(std::vector<double> re, int type = 257) {
    int n = int(re.size());
    return mat(n, 1, std::move(re), type);
}
inline Value scalar(double x, int type = 257) { return mat(1, 1, {x}, type); }
inline Value plain(double x) { return mat(1, 1, {x}, 1); }
inline Value cmat(int m, int n, std::vector<double> re, std::vector<double> im, int type = 257) {
    Value v = mat(m, n, std::move(re), type);
    v.complex = true;
    v.im.assign(im.begin(), im.end());
    return v;
}
inline Value empty(int type = 257) { return mat(0, 0, {}, type); }
// A boolean m x n matrix from its values in column-major order.
inline Value booleans(int m, int n, std::vector<int> b) {
    Value v;
    v.kind = Kind::Bool;
    v.type = VEMBRA_T_BOOL;
    v.rows = m;
    v.cols = n;
    v.bools = std::move(b);
    return v;
}
// The whole-range index ':' as the host passes it.
inline Value colon() { return mat(-1, -1, {1.0}, 1); }
inline Value text(const std::string &s) {
    Value v;
    v.kind = Kind::String;
    v.type = VEMBRA_T_STRING;
    v.rows = 1;
    v.cols = 1;
    v.strs = {s};
    return v;
}

struct Outcome {
    int error = 0;                 // error_ code, 0 on success
    std::vector<Value> results;    // the variables left on the stack
    bool in_place = false;         // the in-place marker was left
    Value target;                  // the insertion target after the call
    int request = 0;               // function_request after the call
    int function_number = 0;       // function_number after the call
    bool arena_ok = true;          // stack_top back on the results only
    Value value() const { return results.empty() ? Value() : results[0]; }
};

inline void reset_words(int code, int rhs, int lhs) {
    com_.call_failed = 0;
    com_.error_number = 0;
    com_.function_number = code;
    com_.function_request = 0;
    com_.rhs_count = rhs;
    com_.lhs_count = lhs;
    iop_.error_word = 0;
    cha1_.message_buffer[0] = '\0';
}

// Runs `gateway` with the operands; for an insertion, `target` is laid in
// the named area and passed by reference as the last operand.
inline Outcome run(int (*gateway)(void), int code, const std::vector<Value> &operands,
                   int lhs = 1, const Value *target = nullptr) {
    Outcome out;
    // A call of the host's: host failures (cerro) mark it failed.
    vembra::detail::begin_call("mpmore");
    int named = 0;
    try {
        if (target)
            named = vembra::write_named(*target);
        for (const Value &v : operands)
            vembra::push_value(v);
        if (target)
            vembra::push_reference(named);
    } catch (...) {
        // The operands themselves did not fit: the host's error.
        vembra::detail::end_call();
        throw;
    }
    const int first = vstk_.stack_top - int(operands.size()) - (target ? 1 : 0) + 1;
    reset_words(code, int(operands.size()) + (target ? 1 : 0), lhs);
    gateway();
    out.error = com_.call_failed ? com_.error_number : 0;
    out.request = com_.function_request;
    out.function_number = com_.function_number;
    if (out.error == 0 && out.request == 0) {
        for (int k = first; k <= vstk_.stack_top; ++k) {
            int changed = 0;
            if (vembra::is_inplace_marker(k, &changed)) {
                out.in_place = true;
                continue;
            }
            if (vembra::type_at(k) == 0)
                continue; // no value
            out.results.push_back(vembra::read_value(k));
        }
        out.arena_ok = vstk_.stack_top >= first - 1;
    }
    if (target)
        out.target = vembra::read_value(named);
    vembra::detail::end_call();
    return out;
}

inline Outcome matop(int code, const std::vector<Value> &operands) {
    return run(impmatops_, code, operands);
}
inline Outcome elm(int fn, const std::vector<Value> &args, int lhs = 1) {
    return run(impelm_, fn, args, lhs);
}
// A(i) = B or A(i, j) = B on the named target A.
inline Outcome insert(const Value &a, const std::vector<Value> &indices_and_value) {
    return run(impmatops_, 2, indices_and_value, 1, &a);
}

// Same shape, flags and values to the bit (NaN equal to NaN).
inline bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
inline bool same_value(const Value &a, const Value &b) {
    if (a.kind != b.kind || a.type != b.type || a.rows != b.rows || a.cols != b.cols ||
        a.complex != b.complex || a.re.size() != b.re.size() || a.im.size() != b.im.size() ||
        a.bools != b.bools)
        return false;
    for (size_t k = 0; k < a.re.size(); ++k)
        if (!same_bits(a.re[k], b.re[k]))
            return false;
    for (size_t k = 0; k < a.im.size(); ++k)
        if (!same_bits(a.im[k], b.im[k]))
            return false;
    return true;
}

inline std::string show(const Value &v) {
    std::string s = "[" + std::to_string(v.type) + " " + std::to_string(v.rows) + "x" +
                    std::to_string(v.cols) + (v.complex ? " c" : "") + ":";
    for (double x : v.re)
        s += " " + std::to_string(x);
    if (v.complex) {
        s += " |";
        for (double x : v.im)
            s += " " + std::to_string(x);
    }
    for (int b : v.bools)
        s += " " + std::to_string(b);
    return s + "]";
}

} // namespace mpt
