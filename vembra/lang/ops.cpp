// ops.cpp -- element-wise arithmetic, comparisons and logic on plain values.
#include "ops.h"

#include "errors.h"

#include <cmath>

namespace vembra::lang {

namespace {

// Shape of an element-wise result: equal shapes, or one side 1x1.
bool broadcast_shape(const Value &a, const Value &b, int &rows, int &cols) {
    // Equal shapes are tested first, so two 1x1 operands end here. A 1x1 with an empty operand
    // takes the empty shape, and the result has no elements. On false, rows and cols are left
    // unset and callers go straight to shape_fault.
    if (a.rows == b.rows && a.cols == b.cols) {
        rows = a.rows;
        cols = a.cols;
    } else if (a.rows == 1 && a.cols == 1) {
        rows = b.rows;
        cols = b.cols;
    } else if (b.rows == 1 && b.cols == 1) {
        rows = a.rows;
        cols = a.cols;
    } else {
        return false;
    }
    return true;
}

[[noreturn]] void shape_fault(int code, const std::string &op, const Value &a, const Value &b) {
    std::string detail = shape_of(a) + " " + op + " " + shape_of(b);
    // A plain shape mismatch is thrown with its own wording; the other codes go through raise with
    // the two shapes as detail.
    if (code == kErrShape) throw VemError(kErrShape, "incompatible sizes: " + detail);
    raise(code, detail);
}

// v itself when it holds numbers already, else its numbers made in
// `made`: an operand is not copied only to be read.
const Value &numbers_of(const Value &v, Value &made, const char *what) {
    // The result refers either to v or to made, so both must outlive it. Callers therefore declare
    // made next to the reference.
    if (v.kind == Kind::Matrix && v.type == 1) return v;
    made = to_numeric(v, what);
    return made;
}

// Applies f to paired elements (real or complex), broadcasting a 1x1 side.
template <class RealF, class CplxF>
Value arith(const Value &a0, const Value &b0, const std::string &op, int code, RealF fr, CplxF fc) {
    Value made_a, made_b;
    const Value &a = numbers_of(a0, made_a, op.c_str()), &b = numbers_of(b0, made_b, op.c_str());
    int rows, cols;
    if (!broadcast_shape(a, b, rows, cols)) shape_fault(code, op, a, b);
    std::int64_t n = std::int64_t(rows) * cols;
    // A stride of 0 rereads the single element for each k: in [1 2 3] + 10, b stays at y[0] while
    // a advances. An empty operand gets stride 1, but n is then 0 and nothing is read.
    std::int64_t sa = a.numel() == 1 ? 0 : 1, sb = b.numel() == 1 ? 0 : 1;
    if (!a.complex && !b.complex) {
        // Every number is written below: no zeros first.  Matching
        // shapes get a loop the compiler can vectorise.
        Value r = unset_real_matrix(rows, cols);
        double *out = r.re.data();
        const double *x = a.re.data(), *y = b.re.data();
        // Two 1x1 operands have stride 0 and use the general loop below for their one element.
        if (sa == 1 && sb == 1)
            for (std::int64_t k = 0; k < n; ++k) out[k] = fr(x[k], y[k]);
        else
            for (std::int64_t k = 0; k < n; ++k) out[k] = fr(x[k * sa], y[k * sb]);
        return r;
    }
    // One complex operand makes the whole calculation complex; element supplies the real operand's
    // numbers as cplx.
    Value r = complex_matrix(rows, cols);
    for (std::int64_t k = 0; k < n; ++k) {
        cplx z = fc(element(a, k * sa), element(b, k * sb));
        r.re[k] = z.real();
        r.im[k] = z.imag();
    }
    drop_zero_imag(r);
    return r;
}

// Tells whether any pair leaves the real numbers. Both operands must be non-empty and of
// compatible shapes, since the loop runs to the larger count and indexes both arrays.
bool needs_complex_pow(const Value &a, const Value &b) {
    if (a.complex || b.complex) return true;
    std::int64_t na = a.numel(), nb = b.numel(), n = std::max(na, nb);
    for (std::int64_t k = 0; k < n; ++k) {
        double x = a.re[na == 1 ? 0 : k], y = b.re[nb == 1 ? 0 : k];
        // A negative base with a fractional exponent has no real power: -8 to 0.5 needs cplx,
        // while -2 to 3 is simply -8. One such pair turns the whole result complex.
        if (x < 0 && y != std::floor(y)) return true;
    }
    return false;
}

Value elementwise_power(const Value &a0, const Value &b0) {
    Value a = to_numeric(a0, ".^"), b = to_numeric(b0, ".^");
    int rows, cols;
    if (!broadcast_shape(a, b, rows, cols)) shape_fault(kErrMul, ".^", a, b);
    // The empty tests must come first. For a 1x1 and an empty operand, needs_complex_pow would
    // count one element and read past the empty array.
    if (a.numel() == 0 || b.numel() == 0 || !needs_complex_pow(a, b))
        return arith(a, b, ".^", kErrMul, [](double x, double y) { return std::pow(x, y); },
                     [](cplx x, cplx y) { return std::pow(x, y); });
    // Making the base complex is what steers arith into its complex branch even when both operands
    // were real. For [-4 9] .^ 0.5 both elements are computed that way.
    Value ac = a;
    make_complex(ac);
    return arith(ac, b, ".^", kErrMul, [](double x, double y) { return std::pow(x, y); },
                 [](cplx x, cplx y) {
                     // Integral real powers stay exact, as for real bases.
                     if (y.imag() == 0 && y.real() == std::floor(y.real()) && std::abs(y.real()) < 1e9)
                         return std::pow(x, int(y.real()));
                     return std::pow(x, y);
                 });
}

// Joins text element by element, and a 1x1 side is repeated: "x" + ["a" "b"] gives "xa" and "xb".
Value join_strings(const Value &a, const Value &b) {
    int rows, cols;
    if (!broadcast_shape(a, b, rows, cols)) shape_fault(kErrAdd, "+", a, b);
    Value r = string_matrix(rows, cols);
    std::int64_t sa = a.numel() == 1 ? 0 : 1, sb = b.numel() == 1 ? 0 : 1;
    for (std::int64_t k = 0; k < r.numel(); ++k) {
        r.strs[k] = a.strs[k * sa] + b.strs[k * sb];
        // Bounds the length of each string, which repeated joining in a loop could otherwise grow
        // without limit.
        if (r.strs[k].size() > size_t(max_elements())) raise(kErrNoRoom, "string too long");
    }
    return r;
}

Value compare_strings(const std::string &op, const Value &a, const Value &b) {
    // Only equality has a meaning here, so the ordering operators that binary_plain passes on are
    // refused, even when just one side is a string.
    if (op != "==" && op != "~=" && op != "<>")
        raise(kErrUndefinedOp, "'" + op + "' is not defined for strings");
    bool eq = op == "==";
    // A string against a number gives one boolean whatever the shapes: "a" == 1 is false and "a"
    // ~= 1 is true. No size error can arise.
    if (!is_string(a) || !is_string(b)) return bool_scalar(!eq); // a string is no number
    int rows, cols;
    if (!broadcast_shape(a, b, rows, cols)) shape_fault(kErrShape, op, a, b);
    Value r = bool_matrix(rows, cols);
    std::int64_t sa = a.numel() == 1 ? 0 : 1, sb = b.numel() == 1 ? 0 : 1;
    // Comparing with eq flips the answer for the two not-equal spellings, so one loop serves all
    // three operators.
    for (std::int64_t k = 0; k < r.numel(); ++k) r.bools[k] = (a.strs[k * sa] == b.strs[k * sb]) == eq;
    return r;
}

// Fills a boolean matrix with f over paired elements, repeating a 1x1 side. on_complex says
// whether f sees both parts or only the real ones; the ordering operators pass false.
template <class F>
Value compare(const std::string &op, const Value &a0, const Value &b0, F f, bool on_complex) {
    Value made_a, made_b;
    const Value &a = numbers_of(a0, made_a, op.c_str()), &b = numbers_of(b0, made_b, op.c_str());
    int rows, cols;
    if (!broadcast_shape(a, b, rows, cols)) shape_fault(kErrShape, op, a, b);
    Value r = bool_matrix(rows, cols);
    std::int64_t sa = a.numel() == 1 ? 0 : 1, sb = b.numel() == 1 ? 0 : 1;
    for (std::int64_t k = 0; k < r.numel(); ++k) {
        cplx x = element(a, k * sa), y = element(b, k * sb);
        r.bools[k] = on_complex ? f(x, y) : f(cplx(x.real()), cplx(y.real()));
    }
    return r;
}

Value logic(const std::string &op, const Value &a0, const Value &b0) {
    Value made_a, made_b;
    const Value &a = numbers_of(a0, made_a, op.c_str()), &b = numbers_of(b0, made_b, op.c_str());
    int rows, cols;
    if (!broadcast_shape(a, b, rows, cols)) shape_fault(kErrShape, op, a, b);
    Value r = bool_matrix(rows, cols);
    std::int64_t sa = a.numel() == 1 ? 0 : 1, sb = b.numel() == 1 ? 0 : 1;
    bool is_and = op == "&";
    for (std::int64_t k = 0; k < r.numel(); ++k) {
        // Any nonzero number counts as true. That includes NaN, which differs from 0, and a
        // complex number with only an imaginary part.
        bool x = element(a, k * sa) != 0.0, y = element(b, k * sb) != 0.0;
        r.bools[k] = is_and ? (x && y) : (x || y);
    }
    return r;
}

Value matrix_power(const Value &a0, const Value &b0) {
    Value a = to_numeric(a0, "^"), b = to_numeric(b0, "^");
    // Two scalars go to the element-wise power, which accepts the fractional and complex exponents
    // refused below.
    if (a.numel() == 1 && b.numel() == 1) return elementwise_power(a, b);
    if (b.numel() != 1 || b.complex)
        raise(kErrWrongValue, "^: the exponent of a matrix power must be a real scalar (use .^)");
    if (a.rows != a.cols) raise(kErrNotSquare, "^ of a " + shape_of(a) + " matrix");
    double p = b.re[0];
    // NaN fails the first test because it differs from itself, and an infinity fails the second.
    // What passes is a whole number that fits the integer conversion below.
    if (p != std::floor(p) || std::abs(p) > 1e9)
        raise(kErrWrongValue, "^: a matrix power needs an integer exponent (use .^)");
    Value base = a;
    if (p < 0) {
        Value id = real_matrix(a.rows, a.cols);
        for (int k = 0; k < a.rows; ++k) id.re[size_t(k) * a.rows + k] = 1.0;
        // A negative power is the positive power of the inverse, found by solving a * x =
        // identity. A singular matrix therefore fails here with the solver's error.
        base = solve_left(a, id);
        p = -p;
    }
    // Starting from the identity makes a zero exponent return the identity without entering the
    // loop.
    Value result = real_matrix(a.rows, a.cols);
    for (int k = 0; k < a.rows; ++k) result.re[size_t(k) * a.rows + k] = 1.0;
    // Square and multiply.
    auto n = static_cast<long long>(p);
    while (n > 0) {
        // For p = 5, binary 101, the first pass gives base, the second only squares, and the third
        // multiplies by base^4, which makes base^5.
        if (n & 1) result = matmul(result, base);
        n >>= 1;
        // Skips the squaring after the last bit, whose product would not be used and could
        // overflow.
        if (n > 0) base = matmul(base, base);
    }
    return result;
}

} // namespace

// Dispatches on the operator text. Strings are settled first, then operands that are not numeric
// are refused, so the branches below see only numbers and booleans.
Value binary_plain(const std::string &op, const Value &a, const Value &b) {
    if (op == ".+")
        raise(kErrUndefinedOp, "'.+' (the minimum sum) is defined only for max-plus values");
    bool strings = is_string(a) || is_string(b);
    if (strings) {
        if (op == "+" && is_string(a) && is_string(b)) return join_strings(a, b);
        if (op == "==" || op == "~=" || op == "<>" || op == "<" || op == ">" || op == "<=" ||
            op == ">=")
            return compare_strings(op, a, b);
        raise(kErrUndefinedOp, "'" + op + "' is not defined for a " + kind_name(a) + " and a " +
                                   kind_name(b));
    }
    if (!is_numeric(a) || !is_numeric(b))
        raise(kErrUndefinedOp, "'" + op + "' is not defined for a " + kind_name(a) + " and a " +
                                   kind_name(b));
    // Generic lambdas let arith use the same one for its double loop and its cplx loop.
    auto add = [](auto x, auto y) { return x + y; };
    auto sub = [](auto x, auto y) { return x - y; };
    auto mul = [](auto x, auto y) { return x * y; };
    auto div = [](auto x, auto y) { return x / y; };
    auto ldiv = [](auto x, auto y) { return y / x; };
    if (op == "+") return arith(a, b, op, kErrAdd, add, add);
    if (op == "-") return arith(a, b, op, kErrSub, sub, sub);
    if (op == ".*") return arith(a, b, op, kErrMul, mul, mul);
    if (op == "./") return arith(a, b, op, kErrDivRight, div, div);
    if (op == ".\\") return arith(a, b, op, kErrDivLeft, ldiv, ldiv);
    if (op == ".^") return elementwise_power(a, b);
    if (op == "*") {
        // This must come before matmul, whose inner dimensions would not agree for a scalar times
        // a 2x3 matrix.
        if (a.numel() == 1 || b.numel() == 1) return arith(a, b, op, kErrMul, mul, mul);
        return matmul(a, b);
    }
    if (op == "/") {
        // Only a scalar divisor is element-wise. A scalar divided by a matrix goes on to
        // solve_right and its shape checks.
        if (b.numel() == 1) return arith(a, b, op, kErrDivRight, div, div);
        return solve_right(a, b);
    }
    if (op == "\\") {
        if (a.numel() == 1) return arith(a, b, op, kErrDivLeft, ldiv, ldiv);
        return solve_left(a, b);
    }
    if (op == "^") return matrix_power(a, b);
    if (op == "==") return compare(op, a, b, [](cplx x, cplx y) { return x == y; }, true);
    if (op == "~=" || op == "<>") return compare(op, a, b, [](cplx x, cplx y) { return x != y; }, true);
    if (op == "<") return compare(op, a, b, [](cplx x, cplx y) { return x.real() < y.real(); }, false);
    if (op == ">") return compare(op, a, b, [](cplx x, cplx y) { return x.real() > y.real(); }, false);
    if (op == "<=") return compare(op, a, b, [](cplx x, cplx y) { return x.real() <= y.real(); }, false);
    if (op == ">=") return compare(op, a, b, [](cplx x, cplx y) { return x.real() >= y.real(); }, false);
    if (op == "&" || op == "|") return logic(op, a, b);
    if (op == ".*.") return kron_plain(a, b);
    // Operators the parser accepts but no branch above handles, such as './.', end here.
    raise(kErrUndefinedOp, "'" + op + "' is not defined for plain matrices");
}

Value unary_plain(const std::string &op, const Value &a) {
    if (op == "~") {
        if (!is_numeric(a)) raise(kErrUndefinedOp, "'~' is not defined for a " + kind_name(a));
        Value n = to_numeric(a, "~");
        Value r = bool_matrix(n.rows, n.cols);
        // Yields true exactly where the number is zero, so NaN gives false.
        for (std::int64_t k = 0; k < n.numel(); ++k) r.bools[k] = element(n, k) == 0.0;
        return r;
    }
    if (!is_numeric(a)) raise(kErrUndefinedOp, "unary '" + op + "' is not defined for a " + kind_name(a));
    // The conversion gives a numeric value that can be negated in place. Unary '+' returns it
    // unchanged, so a boolean operand still comes back as numbers.
    Value r = to_numeric(a, op.c_str());
    if (op == "-") {
        for (double &x : r.re) x = -x;
        for (double &x : r.im) x = -x;
    }
    return r;
}

} // namespace vembra::lang
