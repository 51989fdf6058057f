// builtins_spectral.cpp -- spectral theory of max-plus matrices at the
// prompt: mpeig mpcheck_eig mpcritical mpcyclicity mptransient, computed
// by tavolib's exports (tavolib/spectral.h) on the matrix by rows.
//
// One convention: x(k+1) = A * x(k) in the max-plus algebra, so A(i,j)
// is the delay from event j to event i.  Node numbers are 1-based here.
#include "builtins.h"
#include "spectral_args.h"

#include <algorithm>


namespace vembra::lang {

namespace {

// Looks up the export, runs it on m and passes its code to spectral_check before e is handed on.
// The mpeig, mpcritical, mpcyclicity and mptransient builtins get their eigenvalues here.
Eigen eigen(const MatrixRows &m, const std::string &caller) {
    Eigen e;
    arm_stop(caller);
    spectral_check(run_eigen(spectral_function<EigFn>("Mp_Eig", caller), m, e), caller);
    return e;
}

// e must come from eigen() on the same m, because the critical graph is worked out from the matrix
// and its eigenvalues and eigenvector together.
Critical critical(const MatrixRows &m, const Eigen &e, const std::string &caller) {
    Critical k;
    spectral_check(run_critical(spectral_function<CriticalFn>("Mp_Critical", caller), m, e, k), caller);
    return k;
}

// [lambda, v] = mpeig(A): lambda one number when every node has the same
// cycle time, else the column of the cycle times.
std::vector<Value> bi_mpeig(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    want_outputs(c, 2);
    const Eigen e = eigen(matrix_rows(c, 1, true), c.name);
    // The comparison is exact: cycle times that differ only in the last bit are returned as a
    // column.
    const bool uniform = std::all_of(e.lambda.begin(), e.lambda.end(), [&](double x) { return x == e.lambda[0]; });
    std::vector<Value> out;
    // lambda goes out as plain numbers but v as a max-plus column, so that A * v at the prompt is
    // the max-plus product.
    out.push_back(uniform ? real_scalar(e.lambda[0]) : plain_column(e.lambda));
    out.push_back(maxplus_column(e.v));
    return out;
}

// mpcheck_eig(A, lambda, v): max_i |(A * v)_i - lambda_i - v_i|.
std::vector<Value> bi_mpcheck_eig(Interpreter &, CallContext &c) {
    want_args(c, 3, 3);
    want_outputs(c, 1);
    const MatrixRows m = matrix_rows(c, 1, true);
    const std::vector<double> lambda = column_argument(c, 2, m.rows, true);
    const std::vector<double> v = column_argument(c, 3, m.rows, false);
    const Mp_Rows a = m.view();
    double residual = 0.0;
    // The export is found by its name in a string, so the compiler cannot check this signature
    // against it. The two must be changed together. The same holds for Mp_Transient below.
    auto check = spectral_function<int (*)(const Mp_Rows *, const double *, const double *, double *)>(
        "Mp_Check_Eig", c.name);
    const int code = check(&a, lambda.data(), v.data(), &residual);
    // Handled before the general check so that the message can speak of v and lambda, the
    // arguments the user typed.
    if (code == MP_SPECTRAL_BAD_ENTRY)
        raise(kErrWrongValue, c.name + ": v must hold a finite entry and no NaN or +Inf; lambda no NaN or +Inf");
    spectral_check(code, c.name);
    return one(real_scalar(residual));
}

// [nodes, arcs, circuits, comp] = mpcritical(A).
std::vector<Value> bi_mpcritical(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    want_outputs(c, 4);
    const MatrixRows m = matrix_rows(c, 1, true);
    const Critical k = critical(m, eigen(m, c.name), c.name);
    std::vector<double> nodes, comp(k.comp.begin(), k.comp.end());
    // comp holds one number per node and is zero for a node outside the critical graph, so the
    // non-zero ones give the node list.
    for (int i = 0; i < m.rows; ++i)
        if (k.comp[static_cast<size_t>(i)]) nodes.push_back(i + 1.0);
    std::vector<double> ends;
    for (int i = 0; i < m.rows; ++i)
        for (int e = m.start[static_cast<size_t>(i)]; e < m.start[static_cast<size_t>(i) + 1]; ++e)
            if (k.entry[static_cast<size_t>(e)]) ends.push_back(i + 1.0), ends.push_back(m.col[static_cast<size_t>(e)] + 1.0);
    // Filled by columns, each pair becomes one column of arcs. An entry in row 0, column 2 gives
    // (1, 3), which is the arc from node 3 to node 1: the head is on top and the tail below.
    Value arcs = real_matrix(2, static_cast<std::int64_t>(ends.size() / 2));
    arcs.re.assign(ends.begin(), ends.end());
    std::vector<Value> circuits;
    for (int q = 0; q < k.ncomp; ++q) {
        // The circuits lie end to end in circuit_nodes, and circuit_start needs ncomp + 1 entries
        // for the last one to have an end. Starts 0, 2, 5 mean one circuit of two nodes and one of
        // three.
        const int from = k.circuit_start[static_cast<size_t>(q)], to = k.circuit_start[static_cast<size_t>(q) + 1];
        Value row = real_matrix(1, to - from);
        for (int t = from; t < to; ++t) row.re[static_cast<size_t>(t - from)] = k.circuit_nodes[static_cast<size_t>(t)] + 1.0;
        circuits.push_back(std::move(row));
    }
    std::vector<Value> out;
    out.push_back(plain_column(nodes));
    out.push_back(std::move(arcs));
    out.push_back(list_value(std::move(circuits)));
    out.push_back(plain_column(comp));
    // Drops the values the caller did not ask for. A call without outputs has nargout 0 and still
    // returns the nodes.
    out.resize(static_cast<size_t>(std::max(c.nargout, 1)));
    return out;
}

// mpcyclicity(A): the cyclicity of A's critical graph.
std::vector<Value> bi_mpcyclicity(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    want_outputs(c, 1);
    const MatrixRows m = matrix_rows(c, 1, true);
    // The cyclicity comes with the critical graph, so this runs the same two steps as mpcritical
    // and keeps one number.
    return one(real_scalar(static_cast<double>(critical(m, eigen(m, c.name), c.name).cyclicity)));
}

// Used for kmax unless three arguments are given. To raise the limit without a start vector, pass
// [] in its place: mptransient(A, [], 5000).
constexpr int kDefaultTransientLimit = 1000;

// [K, c] = mptransient(A [, x0 [, kmax]]): the least K <= kmax with
// A^(K+c) = c*lambda + A^K (x0 absent or []), or x(K+c) = c*lambda + x(K)
// for the trajectory from x0; c is the cyclicity.
std::vector<Value> bi_mptransient(Interpreter &, CallContext &c) {
    want_args(c, 1, 3);
    want_outputs(c, 2);
    const MatrixRows m = matrix_rows(c, 1, true);
    const bool trajectory = c.args.size() >= 2 && !is_empty(c.args[1]);
    const std::vector<double> x0 = trajectory ? column_argument(c, 2, m.rows, false) : std::vector<double>();
    // The upper bound is the largest 32-bit int, so the cast loses nothing.
    const int kmax = c.args.size() == 3 ? static_cast<int>(arg_int(c.args[2], c.name, 3, 0, 0x7fffffff))
                                        : kDefaultTransientLimit;
    const Eigen e = eigen(m, c.name);
    const long long cyc = critical(m, e, c.name).cyclicity;
    // Numbers per row of one stored step: a trajectory step is a single column, a matrix power has
    // as many columns as A has nodes.
    const double width = trajectory ? 1.0 : m.rows;
    // Refuses before the run when cyc + 1 steps would exceed the element limit. With 1000 nodes
    // and cyclicity 3, the powers need 4 * 1000 * 1000 = 4000000 numbers, a trajectory only 4000.
    // The product is taken in double, so it cannot overflow an integer.
    if ((cyc + 1.0) * width * m.rows > static_cast<double>(max_elements()))
        raise(kErrNoRoom, c.name + ": " + std::to_string(cyc + 1) + " powers of a " + std::to_string(m.rows) +
                              "-node matrix do not fit; give a start vector x0 to follow one trajectory");
    const Mp_Rows a = m.view();
    int K = -1;
    arm_stop(c.name);
    auto run = spectral_function<int (*)(const Mp_Rows *, const double *, int, const double *, int, int *)>(
        "Mp_Transient", c.name);
    // A null start vector selects the matrix powers, otherwise the trajectory from x0 is followed.
    // lambda and cyc must belong to this same matrix, and K is read only once the code has been
    // checked.
    const int code = run(&a, e.lambda.data(), static_cast<int>(cyc), trajectory ? x0.data() : nullptr, kmax, &K);
    // Reaching kmax is reported apart from the other codes because the user can cure it with a
    // larger limit.
    if (code == MP_SPECTRAL_NOT_FOUND)
        raise(kErrUser, c.name + ": no transient up to k = " + std::to_string(kmax) +
                            " (give a larger limit as the third argument)");
    spectral_check(code, c.name);
    std::vector<Value> out;
    out.push_back(real_scalar(K));
    out.push_back(real_scalar(static_cast<double>(cyc)));
    out.resize(static_cast<size_t>(std::max(c.nargout, 1)));
    return out;
}

// The null row ends the table, as spectral_builtins returns only a pointer to its first entry.
const Builtin kTable[] = {
    {"mpeig", bi_mpeig,
     "[lambda, v] = mpeig(A): cycle time(s) lambda and eigenvector v, A*v = lambda*v for x(k+1) = A*x(k)"},
    {"mpcheck_eig", bi_mpcheck_eig, "mpcheck_eig(A, lambda, v): the residual max |(A*v)_i - lambda_i - v_i|"},
    {"mpcritical", bi_mpcritical,
     "[nodes, arcs, circuits, comp] = mpcritical(A): the critical graph, one circuit per component"},
    {"mpcyclicity", bi_mpcyclicity, "mpcyclicity(A): the cyclicity of A's critical graph"},
    {"mptransient", bi_mptransient,
     "[K, c] = mptransient(A [, x0 [, kmax]]): least K with A^(K+c) = c*lambda + A^K (up to kmax, 1000)"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *spectral_builtins() { return kTable; }

} // namespace vembra::lang
