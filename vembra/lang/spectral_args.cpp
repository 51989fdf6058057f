// spectral_args.cpp -- arguments and results of the spectral builtins.
#include "spectral_args.h"

#include "host/libvembra.h"
#include "vembra/core/host_call.h"

#include <cmath>
#include <limits>

namespace vembra::lang {

namespace {

// Converts interpreter arguments into the row-compressed arrays that tavolib's spectral functions
// take, runs those functions, and turns their output and result codes back into values and errors.
// Data flows from matrix_rows into run_eigen, whose cycle times and eigenvector run_critical then
// needs as input. The run functions only pass back the export's code, so spectral_check has to see
// it before the results are used.
constexpr double kMinusInf = -std::numeric_limits<double>::infinity();

// Minus infinity passes, since it is the max-plus zero and means "no entry"; negating kMinusInf
// gives the +Inf that is refused.
void check_entry(const CallContext &c, int pos, double x) {
    if (std::isnan(x) || x == -kMinusInf)
        raise(kErrWrongValue, c.name + ": argument " + std::to_string(pos) +
                                  " holds NaN or +Inf, which have no place in a max-plus model");
}

} // namespace

MatrixRows matrix_rows(const CallContext &c, int pos, bool square) {
    // pos counts from 1 and is not checked here, so the builtin must have verified its argument
    // count first.
    const Value &a = c.args[static_cast<size_t>(pos - 1)];
    const bool full = a.kind == Kind::Matrix && (a.type == 257 || a.type == 1);
    const bool sparse = a.kind == Kind::Sparse && a.type == 261;
    if ((!full && !sparse) || a.complex || a.rows < 0)
        raise_arg_type(c.name, pos, "a real max-plus matrix (full or sparse)");
    if (a.rows == 0 || a.cols == 0) raise(kErrWrongValue, c.name + ": the matrix is empty");
    if (square && a.rows != a.cols)
        raise(kErrNotSquare, c.name + ": a square matrix is expected, not " + shape_of(a));
    MatrixRows m;
    m.rows = a.rows;
    m.cols = a.cols;
    // Row i occupies start[i] up to start[i+1] in col and val, hence rows + 1 slots. The 2x2
    // matrix with rows (-Inf, 5) and (2, -Inf) is stored by columns as -Inf, 2, 5, -Inf and gives
    // start 0,1,2, col 1,0 and val 5,2. A row without finite entries repeats the previous start.
    m.start.assign(static_cast<size_t>(a.rows) + 1, 0);
    if (full) {
        for (int i = 0; i < a.rows; ++i) {
            for (int j = 0; j < a.cols; ++j) {
                const double x = a.re[static_cast<size_t>(j) * static_cast<size_t>(a.rows) + static_cast<size_t>(i)];
                check_entry(c, pos, x);
                if (x == kMinusInf) continue;
                m.col.push_back(j);
                m.val.push_back(x);
            }
            m.start[static_cast<size_t>(i) + 1] = static_cast<int>(m.col.size());
        }
        return m;
    }
    size_t e = 0;
    for (int i = 0; i < a.rows; ++i) {
        // e runs through the stored entries of the whole matrix and is advanced in the loop
        // header, so skipping a stored minus infinity still moves it on. Column indices are
        // 1-based in the value and 0-based in the result.
        for (int k = 0; k < a.row_count[static_cast<size_t>(i)]; ++k, ++e) {
            check_entry(c, pos, a.re[e]);
            if (a.re[e] == kMinusInf) continue;
            m.col.push_back(a.col_index[e] - 1);
            m.val.push_back(a.re[e]);
        }
        m.start[static_cast<size_t>(i) + 1] = static_cast<int>(m.col.size());
    }
    return m;
}

std::vector<double> column_argument(const CallContext &c, int pos, int n, bool scalar_ok) {
    const Value &a = c.args[static_cast<size_t>(pos - 1)];
    const bool numbers = a.kind == Kind::Matrix && (a.type == 257 || a.type == 1) && !a.complex && a.rows >= 0;
    if (numbers && a.numel() == n && (a.rows == 1 || a.cols == 1)) return std::vector<double>(a.re.begin(), a.re.end());
    // With n = 3, the number 0.5 becomes 0.5, 0.5, 0.5.
    if (numbers && scalar_ok && a.numel() == 1) return std::vector<double>(static_cast<size_t>(n), a.re[0]);
    raise_arg_type(c.name, pos, (scalar_ok ? "a number or a vector of " : "a vector of ") + std::to_string(n) +
                                    " real entries");
}

int run_eigen(EigFn eig, const MatrixRows &m, Eigen &e) {
    // The view only points into m's vectors, so m must stay alive and unchanged during the call.
    const Mp_Rows a = m.view();
    e.lambda.assign(static_cast<size_t>(m.rows), 0.0);
    e.v.assign(static_cast<size_t>(m.rows), 0.0);
    return eig(&a, e.lambda.data(), e.v.data(), nullptr);
}

int run_critical(CriticalFn critical, const MatrixRows &m, const Eigen &e, Critical &k) {
    const Mp_Rows a = m.view();
    const size_t n = static_cast<size_t>(m.rows);
    // The initialisers follow the member order of Critical, whereas the call below follows
    // CriticalFn; several arguments are plain int pointers, so the compiler would not notice a
    // swap. entry gets one flag per stored value, not per matrix cell.
    k = Critical{std::vector<int>(n), std::vector<int>(n), std::vector<int>(n + 1),
                 std::vector<unsigned char>(m.val.size()), 0, 1};
    return critical(&a, e.lambda.data(), e.v.data(), k.comp.data(), k.entry.data(), k.circuit_nodes.data(),
                    k.circuit_start.data(), &k.ncomp, &k.cyclicity);
}

void *spectral_export(const char *symbol, const std::string &caller) {
    void *address = find_plugin_symbol(symbol);
    if (address == nullptr)
        raise(kErrUser, caller + ": the tavolib plug-in is not loaded (no " + symbol + ")");
    return address;
}

void arm_stop(const std::string &caller) {
    spectral_function<void (*)(const volatile int *)>("tavolib_set_stop_flag", caller)(vembra_interrupt_flag());
}

void spectral_check(int code, const std::string &caller) {
    switch (code) {
    case MP_SPECTRAL_OK: return;
    case MP_SPECTRAL_BAD_ENTRY: raise(kErrWrongValue, caller + ": NaN or +Inf in the arguments");
    case MP_SPECTRAL_NO_MEMORY: raise(kErrNoRoom, caller + ": not enough memory");
    case MP_SPECTRAL_ITERATION_LIMIT:
        raise(kErrUser, caller + ": Howard reached its iteration limit without converging");
    case MP_SPECTRAL_STOPPED:
        // This has to come before raise, which throws and so never returns here.
        vembra_take_interrupt();
        raise(kErrUser, "interrupted");
    case MP_SPECTRAL_TOO_LARGE: raise(kErrUser, caller + ": the cyclicity passes 2^31 - 1");
    case MP_SPECTRAL_OUT_OF_RANGE:
        raise(kErrWrongValue, caller + ": an entry is too large in magnitude (above 1.7e308 / (8 n)): "
                                       "sums along a circuit would overflow");
    default: raise(kErrUser, caller + ": malformed matrix (code " + std::to_string(code) + ")");
    }
}

Value plain_column(const std::vector<double> &x) {
    Value v = real_matrix(static_cast<std::int64_t>(x.size()), 1);
    v.re.assign(x.begin(), x.end());
    return v;
}

Value maxplus_column(const std::vector<double> &x) {
    // The 0.0 fill is a placeholder that the next line overwrites; the builder is used for its
    // size check and the max-plus type.
    Value v = maxplus_matrix(static_cast<std::int64_t>(x.size()), 1, 0.0);
    v.re.assign(x.begin(), x.end());
    return v;
}

} // namespace vembra::lang
