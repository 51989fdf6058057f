// builtins_trajectory.cpp -- trajectories and LaTeX of max-plus matrices:
// mpsim mplatex, computed by tavolib's exports (tavolib/spectral.h).
#include "builtins.h"
#include "spectral_args.h"

#include <limits>

namespace vembra::lang {

namespace {

// A sparse max-plus matrix as a full one (unstored entries minus infinity).
Value full_maxplus(const Value &s) {
    // Few stored entries can still mean huge dimensions, so the full size is checked before
    // anything is allocated.
    check_size(s.rows, s.cols);
    Value f = maxplus_matrix(s.rows, s.cols, -std::numeric_limits<double>::infinity());
    // Runs over the stored entries without restarting, as they lie row after row with row_count[i]
    // of them in row i. Column indices count from 1 and the target is stored by columns: with 2
    // rows, an entry in the second row and column 3 lands at (3 - 1) * 2 + 1 = 5.
    size_t e = 0;
    for (int i = 0; i < s.rows; ++i)
        for (int k = 0; k < s.row_count[static_cast<size_t>(i)]; ++k, ++e)
            f.re[static_cast<size_t>(s.col_index[e] - 1) * static_cast<size_t>(s.rows) + static_cast<size_t>(i)] = s.re[e];
    return f;
}

// X = mpsim(A, x0, K [, B, U]): columns x(0) .. x(K) of
// x(k+1) = A*x(k) (+) B*u(k), u(k) the column k+1 of U.
std::vector<Value> bi_mpsim(Interpreter &, CallContext &c) {
    // Four arguments are refused: B has no meaning without U.
    if (c.args.size() != 3 && c.args.size() != 5) raise_arg_count(c.name, "3 or 5");
    want_outputs(c, 1);
    const MatrixRows a = matrix_rows(c, 1, true);
    const std::vector<double> x0 = column_argument(c, 2, a.rows, false);
    // The upper limit leaves room for the K + 1 columns of X to be counted in an int.
    const int K = static_cast<int>(arg_int(c.args[2], c.name, 3, 0, std::numeric_limits<int>::max() - 1));
    const bool inputs = c.args.size() == 5;
    MatrixRows b;
    std::vector<double> u(1); // never empty: its data() stands for "inputs given"
    if (inputs) {
        b = matrix_rows(c, 4, false);
        if (b.rows != a.rows)
            raise(kErrMul, c.name + ": B must have the " + std::to_string(a.rows) + " rows of A");
        // Steps 0 to K - 1 each need a column of U. Further columns are accepted, and K = 0
        // accepts a U without columns.
        const Value &U = c.args[4];
        if (U.kind != Kind::Matrix || U.complex || U.rows != b.cols || U.cols < K || (U.type != 1 && U.type != 257))
            raise_arg_type(c.name, 5, "a real " + std::to_string(b.cols) + " x " + std::to_string(K) +
                                          " matrix of inputs (one column per step)");
        // Inserted before the spare element, which stays at the end and keeps u non-empty even
        // when U has no elements.
        u.insert(u.begin(), U.re.begin(), U.re.end());
    }
    // 1LL makes the sum 64-bit.
    check_size(a.rows, K + 1LL);
    Value X = maxplus_matrix(a.rows, K + 1LL, 0.0);
    // Without inputs bv views an empty b, and the call below passes null in its place.
    const Mp_Rows av = a.view(), bv = b.view();
    arm_stop(c.name);
    // The export is looked up by name, so the compiler cannot compare this signature with the real
    // one; a change on either side must be made on both.
    auto run = spectral_function<int (*)(const Mp_Rows *, const double *, int, const Mp_Rows *, const double *,
                                         double *)>("Mp_Simulate", c.name);
    spectral_check(run(&av, x0.data(), K, inputs ? &bv : nullptr, inputs ? u.data() : nullptr, X.re.data()),
                   c.name);
    return one(std::move(X));
}

// mplatex(A): A as a LaTeX pmatrix, epsilon as \varepsilon.
std::vector<Value> bi_mplatex(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    want_outputs(c, 1);
    Value a = c.args[0];
    // Only the max-plus sparse type is expanded; other sparse matrices keep their kind and are
    // refused by the next test.
    if (a.kind == Kind::Sparse && a.type == 261) a = full_maxplus(a);
    if (a.kind != Kind::Matrix || a.complex || a.rows < 0 || (a.type != 1 && a.type != 257))
        raise_arg_type(c.name, 1, "a real max-plus matrix (full or sparse)");
    auto latex = spectral_function<long long (*)(int, int, const double *, char *, size_t)>("Mp_Latex", c.name);
    // The first call, with no buffer, only measures; the second writes. A length of 10 needs 11
    // bytes because of the closing zero, which the final resize drops.
    const long long length = latex(a.rows, a.cols, a.re.data(), nullptr, 0);
    // -2 is tested before the general negative case, which would otherwise report a lack of memory
    // as a NaN.
    if (length == -2) raise(kErrNoRoom, c.name + ": the text does not fit in memory");
    if (length < 0) raise(kErrWrongValue, c.name + ": NaN has no LaTeX form");
    std::string text(static_cast<size_t>(length) + 1, '\0');
    latex(a.rows, a.cols, a.re.data(), text.data(), text.size());
    text.resize(static_cast<size_t>(length));
    return one(string_scalar(text));
}

const Builtin kTable[] = {
    {"mpsim", bi_mpsim,
     "X = mpsim(A, x0, K [, B, U]): x(0) .. x(K) of x(k+1) = A*x(k) (+) B*u(k), u(k) the columns of U"},
    {"mplatex", bi_mplatex, "mplatex(A): A as a LaTeX pmatrix, -Inf as \\varepsilon"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *trajectory_builtins() { return kTable; }

} // namespace vembra::lang
