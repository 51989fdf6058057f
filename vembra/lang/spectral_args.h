// spectral_args.h -- what the spectral builtins share: matrices by rows
// for tavolib's spectral functions, columns of numbers, and the plug-in's
// exports by name.
#pragma once

#include "builtins.h"

#include "tavolib/spectral.h"

#include <string>
#include <vector>

namespace vembra::lang {

// A max-plus matrix by rows (0-based), owning its arrays; view() is what
// the exports take.  Entries of minus infinity are left out.
struct MatrixRows {
    int rows = 0, cols = 0;
    std::vector<int> start, col;
    std::vector<double> val;
    Mp_Rows view() const { return Mp_Rows{rows, cols, start.data(), col.data(), val.data()}; }
};

// Mp_Eig's cycle times and eigenvector, and Mp_Critical's critical graph
// (entry flags the critical entries of MatrixRows::val).
struct Eigen {
    std::vector<double> lambda, v;
};
struct Critical {
    std::vector<int> comp, circuit_nodes, circuit_start;
    std::vector<unsigned char> entry;
    int ncomp = 0;
    long long cyclicity = 1;
};
using EigFn = int (*)(const Mp_Rows *, double *, double *, int *);
using CriticalFn = int (*)(const Mp_Rows *, const double *, const double *, int *, unsigned char *, int *, int *,
                           int *, long long *);

// Run the export on m into the results, sized here; the export's code.
int run_eigen(EigFn eig, const MatrixRows &m, Eigen &e);
int run_critical(CriticalFn critical, const MatrixRows &m, const Eigen &e, Critical &k);

// Argument `pos` as a matrix by rows: a full or sparse max-plus matrix or
// a plain real one (its entries taken as max-plus numbers).  Error 52 for
// anything else, 20 when `square` and it is not, 36 for NaN or +Inf.
MatrixRows matrix_rows(const CallContext &c, int pos, bool square);

// Argument `pos` as n doubles: a real (plain or max-plus) vector of n
// entries, or one number repeated when `scalar_ok`.  Error 52 otherwise.
std::vector<double> column_argument(const CallContext &c, int pos, int n, bool scalar_ok);

// The export `symbol` of the loaded plug-ins, as a function of type F
// (error 999 when tavolib is not loaded).
void *spectral_export(const char *symbol, const std::string &caller);
template <typename F> F spectral_function(const char *symbol, const std::string &caller) {
    return reinterpret_cast<F>(spectral_export(symbol, caller));
}

// Lets Ctrl-C stop the long loops of the exports called next.
void arm_stop(const std::string &caller);

// Raises the error of a spectral result code (the caller's name first);
// returns on MP_SPECTRAL_OK.
void spectral_check(int code, const std::string &caller);

// A column of doubles, plain or max-plus.
Value plain_column(const std::vector<double> &x);
Value maxplus_column(const std::vector<double> &x);

} // namespace vembra::lang
