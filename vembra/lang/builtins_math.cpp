// builtins_math.cpp -- element-wise functions: abs real imag conj round int
// floor ceil sign sqrt exp log sin cos atan clean.
#include "builtins.h"

#include <cmath>

namespace vembra::lang {

namespace {

// Applies a real function, or the complex one when the argument is complex
// or when `leaves_reals` says a real argument needs it (sqrt(-1)).
template <class RealF, class CplxF, class Leaves>
Value map(const CallContext &c, RealF fr, CplxF fc, Leaves leaves_reals) {
    want_args(c, 1, 1);
    // The argument count is checked before c.args[0] is read. The value a is local, so the real
    // branch below can overwrite its elements in place and return it.
    Value a = to_numeric(c.args[0], c.name.c_str());
    bool cx = a.complex;
    // One element outside the real domain sends the whole matrix through fc: sqrt([4 -1]) computes
    // both roots as complex numbers, 2 and i. NaN fails the x < 0 test of sqrt and log, so it
    // alone keeps the real branch.
    if (!cx)
        for (double x : a.re)
            if (leaves_reals(x)) {
                cx = true;
                break;
            }
    if (!cx) {
        for (double &x : a.re) x = fr(x);
        return a;
    }
    Value r = complex_matrix(a.rows, a.cols);
    for (std::int64_t k = 0; k < a.numel(); ++k) {
        cplx z = fc(element(a, k));
        r.re[size_t(k)] = z.real();
        r.im[size_t(k)] = z.imag();
    }
    drop_zero_imag(r);
    return r;
}

// The predicate for functions whose real formula serves every real number; with it, map takes the
// complex branch only when the argument is already complex.
auto never = [](double) { return false; };

// A complex result from parts computed separately.
cplx parts(double re, double im) { return cplx(re, im); }

// REALF and CPLXF are expressions, not callables: they must use the names x and z, which are the
// parameters of the lambdas they are pasted into. LEAVES is passed to map as it stands, so it must
// be callable with a double.
#define REAL_AND_COMPLEX(NAME, REALF, CPLXF, LEAVES)                                   \
    std::vector<Value> bi_##NAME(Interpreter &, CallContext &c) {                      \
        return one(map(c, [](double x) { return REALF; }, [](cplx z) { return CPLXF; }, LEAVES)); \
    }

// The rounding functions treat the two parts separately, so round turns 2.5-2.5i into 3-3i. sign
// tests for zero first because 0/|0| would give NaN; 3+4i becomes 0.6+0.8i.
REAL_AND_COMPLEX(abs, std::abs(x), cplx(std::abs(z)), never)
REAL_AND_COMPLEX(real, x, cplx(z.real()), never)
REAL_AND_COMPLEX(imag, 0.0 * x, cplx(z.imag()), never)
REAL_AND_COMPLEX(conj, x, std::conj(z), never)
REAL_AND_COMPLEX(round, std::round(x), parts(std::round(z.real()), std::round(z.imag())), never)
REAL_AND_COMPLEX(int, std::trunc(x), parts(std::trunc(z.real()), std::trunc(z.imag())), never)
REAL_AND_COMPLEX(floor, std::floor(x), parts(std::floor(z.real()), std::floor(z.imag())), never)
REAL_AND_COMPLEX(ceil, std::ceil(x), parts(std::ceil(z.real()), std::ceil(z.imag())), never)
REAL_AND_COMPLEX(sign, double((x > 0) - (x < 0)), (z == 0.0 ? cplx(0) : z / std::abs(z)), never)
REAL_AND_COMPLEX(sqrt, std::sqrt(x), std::sqrt(z), [](double x) { return x < 0; })
REAL_AND_COMPLEX(exp, std::exp(x), std::exp(z), never)
REAL_AND_COMPLEX(log, std::log(x), std::log(z), [](double x) { return x < 0; })
REAL_AND_COMPLEX(sin, std::sin(x), std::sin(z), never)
REAL_AND_COMPLEX(cos, std::cos(x), std::cos(z), never)

// atan(x), or atan(y, x) for the angle of the point (x, y).
std::vector<Value> bi_atan(Interpreter &, CallContext &c) {
    // Any count but two goes to map, which checks that there is exactly one argument.
    if (c.args.size() != 2)
        return one(map(c, [](double x) { return std::atan(x); }, [](cplx z) { return std::atan(z); }, never));
    Value y = to_numeric(c.args[0], "atan"), x = to_numeric(c.args[1], "atan");
    if (y.complex || x.complex) raise_arg_type(c.name, 1, "real when two arguments are given");
    bool ys = y.numel() == 1, xs = x.numel() == 1;
    // Shapes have to agree only when neither argument is a scalar; a scalar is paired with each
    // element of the other.
    if (!ys && !xs && (y.rows != x.rows || y.cols != x.cols))
        throw VemError(kErrShape, "atan: arguments of unequal sizes " + shape_of(y) + " and " + shape_of(x));
    // The result takes the shape of the argument that is not a scalar. For atan(1, [1 -1]) the
    // index into y stays 0 while x advances, giving pi/4 and 3*pi/4.
    Value r = ys ? real_matrix(x.rows, x.cols) : real_matrix(y.rows, y.cols);
    for (std::int64_t k = 0; k < r.numel(); ++k)
        r.re[size_t(k)] = std::atan2(y.re[size_t(ys ? 0 : k)], x.re[size_t(xs ? 0 : k)]);
    return one(r);
}

// clean(A[, epsa[, epsr]]): parts smaller than max(epsa, epsr * norm1(A))
// become zero (defaults 1e-10 and 1e-10).
std::vector<Value> bi_clean(Interpreter &, CallContext &c) {
    want_args(c, 1, 3);
    Value a = to_numeric(c.args[0], "clean");
    double epsa = c.args.size() > 1 ? arg_scalar(c.args[1], c.name, 2) : 1e-10;
    double epsr = c.args.size() > 2 ? arg_scalar(c.args[2], c.name, 3) : 1e-10;
    // The norm is the sum of the finite moduli. An infinite entry would make the tolerance
    // infinite and wipe out every finite element, so such entries and NaN are left out.
    double norm = 0;
    for (std::int64_t k = 0; k < a.numel(); ++k)
        if (std::isfinite(std::abs(element(a, k)))) norm += std::abs(element(a, k));
    // With the defaults, [1e6 1e-5] has a norm of about 1e6 and a tolerance of about 1e-4, so the
    // second entry becomes 0; passing epsr = 0 leaves the tolerance at 1e-10 and keeps it.
    double tol = std::max(epsa, epsr * norm);
    // Real and imaginary parts are compared on their own, so 1+1e-12i loses just its imaginary
    // part. A part equal to the tolerance stays, and so does NaN, which fails the comparison.
    for (double &x : a.re)
        if (std::abs(x) < tol) x = 0;
    for (double &x : a.im)
        if (std::abs(x) < tol) x = 0;
    drop_zero_imag(a);
    return one(a);
}

// The row of nulls marks the end, as math_builtins hands out a bare pointer without a length; new
// entries go above it.
const Builtin kTable[] = {
    {"abs", bi_abs, "abs(A): absolute values (moduli)"},
    {"real", bi_real, "real(A): real parts"},
    {"imag", bi_imag, "imag(A): imaginary parts"},
    {"conj", bi_conj, "conj(A): complex conjugates"},
    {"round", bi_round, "round(A): nearest integers (halves away from zero)"},
    {"int", bi_int, "int(A): integer parts (towards zero)"},
    {"floor", bi_floor, "floor(A): rounded down"},
    {"ceil", bi_ceil, "ceil(A): rounded up"},
    {"sign", bi_sign, "sign(A): -1, 0 or 1 (z/|z| for complex values)"},
    {"sqrt", bi_sqrt, "sqrt(A): square roots (complex for negative numbers)"},
    {"exp", bi_exp, "exp(A): exponentials"},
    {"log", bi_log, "log(A): natural logarithms (complex for negative numbers)"},
    {"sin", bi_sin, "sin(A): sines"},
    {"cos", bi_cos, "cos(A): cosines"},
    {"atan", bi_atan, "atan(A), atan(y, x): arc tangents"},
    {"clean", bi_clean, "clean(A, epsa, epsr): small entries set to zero"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *math_builtins() { return kTable; }

} // namespace vembra::lang
