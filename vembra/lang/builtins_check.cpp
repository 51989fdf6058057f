// builtins_check.cpp -- checks for test scripts: check_equal check_close
// check_true check_error.  A failed check is error 998 whose message shows
// both sides.
#include "builtins.h"

#include "display.h"

#include <cmath>

namespace vembra::lang {

namespace {

// A short one-line picture of a value for check messages.
std::string picture(const Value &v) {
    // Matrices are written row by row: a 2 by 2 one becomes [1 2; 3 4], a scalar stands without
    // brackets, and max-plus values get the prefix mp. Lists call this function again for each
    // item.
    std::string out;
    if (v.kind == Kind::List || v.kind == Kind::TList) {
        out = v.kind == Kind::List ? "list(" : "tlist(";
        for (size_t k = 0; k < v.items.size(); ++k) out += (k ? ", " : "") + picture(v.items[k]);
        return out + ")";
    }
    // Must come before the loops below, which index the values as a full grid; a sparse value
    // stores only some of them.
    if (v.kind == Kind::Sparse) return "sparse " + shape_of(v);
    // Negative rows are markers, not sizes: -3 is a loop range, any other is a multiple of the
    // sizeless identity, shown with its factor.
    if (v.rows < 0) return v.rows == -3 ? "loop range" : "eye*" + (v.re.empty() ? "?" : format_number(v.re[0]));
    std::string prefix = v.is_maxplus() ? "mp" : "";
    if (v.numel() == 0) return prefix + "[]";
    bool bracket = v.numel() != 1;
    out = prefix + (bracket ? "[" : "");
    for (int i = 0; i < v.rows; ++i) {
        if (i) out += "; ";
        for (int j = 0; j < v.cols; ++j) {
            if (j) out += " ";
            // Values are stored column by column: in a 2 by 3 matrix the element at i = 1, j = 2
            // is number 2 * 2 + 1 = 5.
            size_t k = size_t(j) * v.rows + i;
            if (v.kind == Kind::Bool) out += v.bools[k] ? "T" : "F";
            else if (v.kind == Kind::String) out += "\"" + v.strs[k] + "\"";
            else if (v.complex) out += format_complex(v.re[k], v.im[k]);
            else {
                char buf[40];
                // 17 significant digits tell any two different doubles apart. With fewer, a failed
                // check could print the same text on both sides, as 0.3 for both 0.3 and 0.1 +
                // 0.2.
                std::snprintf(buf, sizeof buf, "%.17g", v.re[k]);
                out += std::isfinite(v.re[k]) ? std::string(buf) : format_number(v.re[k]);
            }
            // Tested after each element, so a large matrix stops early and the message stays
            // readable.
            if (out.size() > 300) return out + " ...";
        }
    }
    return out + (bracket ? "]" : "");
}

// Kind and shape are added to both pictures because values that print alike may still differ in
// them, such as empty matrices of 0 by 3 and 3 by 0.
[[noreturn]] void failed(const std::string &what, const Value &a, const Value &b) {
    throw VemError(kErrCheck, what + ": " + picture(a) + " (" + kind_name(a) + " " + shape_of(a) + ") is not " +
                                  picture(b) + " (" + kind_name(b) + " " + shape_of(b) + ")");
}

std::vector<Value> bi_check_equal(Interpreter &, CallContext &c) {
    want_args(c, 2, 2);
    if (!same_value(c.args[0], c.args[1])) failed("check_equal failed", c.args[0], c.args[1]);
    return {};
}

// check_close(a, b, tol): same shape, every |a - b| <= tol * max(1, |b|);
// infinities must match exactly and NaN matches NaN.
std::vector<Value> bi_check_close(Interpreter &, CallContext &c) {
    want_args(c, 2, 3);
    double tol = c.args.size() == 3 ? arg_scalar(c.args[2], c.name, 3) : 1e-10;
    // Gives a copy as a plain matrix: booleans are converted, while strings, lists, sparse values
    // and sizeless ones are refused with the position of the argument.
    auto numbers = [&](const Value &v, int pos) {
        if (v.kind == Kind::Matrix && v.rows >= 0) return v;
        if (v.kind == Kind::Bool) return to_numeric(v, "check_close");
        raise_arg_type(c.name, pos, "a numeric matrix");
    };
    Value a = numbers(c.args[0], 1), b = numbers(c.args[1], 2);
    // Has to come before the loop, which uses the element count of a to index b as well.
    if (a.rows != b.rows || a.cols != b.cols || a.is_maxplus() != b.is_maxplus())
        failed("check_close failed (shapes or algebras differ)", c.args[0], c.args[1]);
    for (std::int64_t k = 0; k < a.numel(); ++k) {
        cplx x = element(a, k), y = element(b, k);
        // Real and imaginary parts are compared separately, each against its own bound. With tol
        // 1e-10 a part of b equal to 1000 allows a difference of 1e-7, and one of 0.001 still
        // allows 1e-10.
        for (int part = 0; part < 2; ++part) {
            double u = part ? x.imag() : x.real(), w = part ? y.imag() : y.real();
            if (std::isnan(u) && std::isnan(w)) continue;
            // Catches equal infinities, whose difference would be NaN and fail the test below.
            if (u == w) continue;
            // Written as a negated <= so that a NaN on one side only, which makes the comparison
            // false, counts as a failure.
            if (std::isinf(u) || std::isinf(w) || !(std::abs(u - w) <= tol * std::max(1.0, std::abs(w))))
                failed("check_close failed (tolerance " + format_number(tol) + ", element " + std::to_string(k + 1) + ")",
                       c.args[0], c.args[1]);
        }
    }
    return {};
}

std::vector<Value> bi_check_true(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    const Value &v = c.args[0];
    // The kind is tested first, so a string or a list fails the check instead of reaching is_true.
    bool ok = (is_numeric(v) && is_true(v));
    if (!ok) throw VemError(kErrCheck, "check_true failed: " + picture(v) + " (" + kind_name(v) + " " + shape_of(v) + ") is not true");
    return {};
}

// check_error("code", N): the code, run in the caller's scope, must fail
// with error N.
std::vector<Value> bi_check_error(Interpreter &in, CallContext &c) {
    want_args(c, 2, 2);
    std::string code = arg_string(c.args[0], c.name, 1);
    double want = arg_scalar(c.args[1], c.name, 2);
    try {
        // What the checked code would display is not part of the check.
        ConsoleCapture quiet;
        // Only a VemError is caught; any other exception passes through. Either way the capture
        // ends when the block is left, before the handler below runs.
        in.run_in_scope(code, "");
    } catch (const VemError &e) {
        // The error counts as handled, so its site is forgotten, while its message and number stay
        // as the last error. This is done before the comparison and so holds for an unexpected
        // error too.
        in.clear_error_site();
        in.last_error_message = e.message;
        in.last_error_code = e.code;
        // Compared as doubles, so an expected number that is not whole, such as 4.5, matches no
        // error rather than being cut to 4.
        if (double(e.code) == want) return {};
        throw VemError(kErrCheck, "check_error failed: expected error " + format_number(want) + " from \"" + code +
                                      "\", got error " + std::to_string(e.code) + ": " + e.message);
    }
    // Reached only when the code ended without an error. Thrown outside the try block, so this
    // failure is not caught as the error being looked for.
    throw VemError(kErrCheck, "check_error failed: expected error " + format_number(want) + " from \"" + code +
                                  "\", but it ran without error");
}

const Builtin kTable[] = {
    {"check_equal", bi_check_equal, "check_equal(a, b): fails unless a and b are the same value (NaN equals NaN)"},
    {"check_close", bi_check_close, "check_close(a, b, tol): fails unless |a - b| <= tol * max(1, |b|) everywhere"},
    {"check_true", bi_check_true, "check_true(x): fails unless every element of x is true"},
    {"check_error", bi_check_error, "check_error(\"code\", N): fails unless the code fails with error N"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *check_builtins() { return kTable; }

} // namespace vembra::lang
