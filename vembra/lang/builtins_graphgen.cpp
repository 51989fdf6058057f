// builtins_graphgen.cpp -- random graphs, Karp_Big and the LP description
// at the prompt: graph_seed howard_random_graph semi_howard_random_graph
// random_min_max karp_big lp_file.
//
// The interpreter does not link tavolib: each builtin finds its export in
// the loaded plug-ins by name and calls it on plain arrays.  Node numbers
// are 1-based here, as in every host function, and 0-based in the exports.
#include "builtins.h"

#include "host/libvembra.h"
#include "host/weight_rows.h"
#include "vembra/core/host_call.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace vembra::lang {

namespace {

// The export `symbol` of the loaded plug-ins, as a function of type F.
template <typename F> F plugin_export(const char *symbol, const std::string &caller) {
    void *address = find_plugin_symbol(symbol);
    if (address == nullptr)
        raise(kErrUser, caller + ": the tavolib plug-in is not loaded (no " + symbol + ")");
    return reinterpret_cast<F>(address);
}

// The number of arcs a generator makes, n * d * r, refused (error 17) when
// its arc list would not fit a value or a 32-bit index.
int arc_count(const std::string &fname, std::int64_t n, std::int64_t d, std::int64_t r = 1) {
    // Each factor is below 2^31: d * r cannot wrap, and n times a product
    // below 2^31 cannot either.
    const std::int64_t per_node = d * r;
    const std::int64_t arcs = per_node > std::numeric_limits<int>::max() ? -1 : n * per_node;
    if (arcs < 0 || arcs > std::numeric_limits<int>::max() / 2 || 2 * arcs > max_elements())
        raise(kErrNoRoom, fname + ": " + std::to_string(n) + " x " + std::to_string(d * r) +
                              " arcs are too many");
    return static_cast<int>(arcs);
}

// ij (0-based, 2 x m) as the host's 2 x m matrix of 1-based doubles.
Value host_arc_list(const std::vector<int> &ij, int m) {
    Value v = real_matrix(2, m);
    for (size_t e = 0; e < ij.size(); ++e)
        v.re[e] = ij[e] + 1.0;
    return v;
}

Value column(const std::vector<double> &x) {
    Value v = real_matrix(static_cast<std::int64_t>(x.size()), 1);
    v.re.assign(x.begin(), x.end());
    return v;
}

// graph_seed(seed): restarts the 15-bit generator of the random graphs.
std::vector<Value> bi_graph_seed(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    want_outputs(c, 1);
    const auto seed = arg_int(c.args[0], c.name, 1, 0, 4294967295LL);
    plugin_export<void (*)(unsigned)>("Set_Rand_Seed", c.name)(static_cast<unsigned>(seed));
    return {};
}

// [ij, A] = howard_random_graph(n, d): d arcs out of each of n nodes.
std::vector<Value> bi_howard_random_graph(Interpreter &, CallContext &c) {
    want_args(c, 2, 2);
    want_outputs(c, 2);
    const auto n = arg_int(c.args[0], c.name, 1, 0, std::numeric_limits<int>::max());
    const auto d = arg_int(c.args[1], c.name, 2, 0, std::numeric_limits<int>::max());
    const int m = arc_count(c.name, n, d);
    auto make = plugin_export<void (*)(int, int, int *, double *)>("Make_Rand_Sparse_Matrix", c.name);
    std::vector<int> ij(2 * static_cast<size_t>(m));
    std::vector<double> A(static_cast<size_t>(m));
    make(static_cast<int>(n), static_cast<int>(d), ij.data(), A.data());
    std::vector<Value> out;
    out.push_back(host_arc_list(ij, m));
    out.push_back(column(A));
    return out;
}

// [ij, A, tau] = semi_howard_random_graph(n, d): the same with durations.
std::vector<Value> bi_semi_howard_random_graph(Interpreter &, CallContext &c) {
    want_args(c, 2, 2);
    want_outputs(c, 3);
    const auto n = arg_int(c.args[0], c.name, 1, 0, std::numeric_limits<int>::max());
    const auto d = arg_int(c.args[1], c.name, 2, 0, std::numeric_limits<int>::max());
    const int m = arc_count(c.name, n, d);
    auto make = plugin_export<void (*)(int, int, int *, double *, double *)>(
        "Semi_Make_Rand_Sparse_Matrix", c.name);
    std::vector<int> ij(2 * static_cast<size_t>(m));
    std::vector<double> A(static_cast<size_t>(m)), tau(static_cast<size_t>(m));
    make(static_cast<int>(n), static_cast<int>(d), ij.data(), A.data(), tau.data());
    std::vector<Value> out;
    out.push_back(host_arc_list(ij, m));
    out.push_back(column(A));
    out.push_back(column(tau));
    return out;
}

// [ij, A, group, counts] = random_min_max(n, d, r): d groups of r arcs out
// of each node, weights 0 or 1; groups are numbered from 1.
std::vector<Value> bi_random_min_max(Interpreter &, CallContext &c) {
    want_args(c, 3, 3);
    want_outputs(c, 4);
    const auto n = arg_int(c.args[0], c.name, 1, 0, std::numeric_limits<int>::max());
    const auto d = arg_int(c.args[1], c.name, 2, 0, std::numeric_limits<int>::max());
    const auto r = arg_int(c.args[2], c.name, 3, 0, std::numeric_limits<int>::max());
    const int m = arc_count(c.name, n, d, r);
    check_size(n, 1);
    auto make = plugin_export<void (*)(int, int, int, int *, double *, int *, int *)>(
        "Make_Rand_Min_Max", c.name);
    std::vector<int> ij(2 * static_cast<size_t>(m)), group(static_cast<size_t>(m)),
        counts(static_cast<size_t>(n));
    std::vector<double> A(static_cast<size_t>(m));
    make(static_cast<int>(n), static_cast<int>(d), static_cast<int>(r), ij.data(), A.data(),
         group.data(), counts.data());
    std::vector<double> groups(group.begin(), group.end());
    for (double &g : groups)
        g += 1.0;
    std::vector<Value> out;
    out.push_back(host_arc_list(ij, m));
    out.push_back(column(A));
    out.push_back(column(groups));
    out.push_back(column(std::vector<double>(counts.begin(), counts.end())));
    return out;
}

// A plain real matrix argument, error 52 otherwise.
const Value &real_argument(const CallContext &c, int pos, const char *expected) {
    const Value &v = c.args[static_cast<size_t>(pos - 1)];
    if (v.kind != Kind::Matrix || v.type != 1 || v.complex)
        raise_arg_type(c.name, pos, expected);
    return v;
}

// The arc count of weights given one row per arc: the plug-in's rule.
int arcs_of_weight_rows(const Value &A) { return ::arcs_of_weight_rows(A.rows, A.cols); }

// The arc list of argument 1 for the weights of argument 2 (one row per
// arc, or one row of them), 0-based; node numbers must be integers in 1..nnodes (any positive
// integer when nnodes is 0).  `who` opens the messages.
std::vector<int> arc_list_argument(const CallContext &c, const std::string &who, int &narcs,
                                   int nnodes) {
    const Value &ij = real_argument(c, 1, "a real matrix of node numbers");
    const Value &A = real_argument(c, 2, "a real column of weights");
    narcs = arcs_of_weight_rows(A);
    if (ij.numel() < 2LL * narcs)
        raise(kErrUser, who + ": the arc list holds " + std::to_string(ij.numel()) +
                            " node numbers, 2 x " + std::to_string(narcs) +
                            " are needed (one column per arc)");
    const double top = nnodes > 0 ? nnodes : static_cast<double>(std::numeric_limits<int>::max());
    std::vector<int> out(2 * static_cast<size_t>(narcs));
    for (size_t e = 0; e < out.size(); ++e) {
        const double x = ij.re[e];
        if (!(x >= 1 && x <= top && x == std::floor(x))) {
            std::string range = nnodes > 0 ? "outside 1.." + std::to_string(nnodes) : "that is not a positive integer";
            raise(kErrUser, who + ": arc " + std::to_string(e / 2 + 1) + " has a node number " + range);
        }
        out[e] = static_cast<int>(x) - 1;
    }
    return out;
}

// karp_big(ij, A, n, s): what Karp gives, in linear memory.
std::vector<Value> bi_karp_big(Interpreter &, CallContext &c) {
    want_args(c, 4, 4);
    want_outputs(c, 1);
    const std::string who = "Error in Karp_Big";
    const Value &nv = real_argument(c, 3, "a number of nodes");
    const Value &sv = real_argument(c, 4, "a start node");
    const double nfirst = nv.numel() >= 1 ? nv.re[0] : 0.0;
    const double sfirst = sv.numel() >= 1 ? sv.re[0] : 0.0;
    // Checked in the order of the Karp row: the arc list's length, the node
    // count, the start node, the arcs, the weights.
    {
        const Value &ij = real_argument(c, 1, "a real matrix of node numbers");
        const Value &A = real_argument(c, 2, "a real column of weights");
        const int narcs = arcs_of_weight_rows(A);
        if (ij.numel() < 2LL * narcs)
            raise(kErrUser, who + ": the arc list holds " + std::to_string(ij.numel()) +
                                " node numbers, 2 x " + std::to_string(narcs) +
                                " are needed (one column per arc)");
    }
    if (!(nfirst >= 1 && nfirst <= std::numeric_limits<int>::max()))
        raise(kErrUser, who + ": number of nodes must be a positive integer");
    const int nnodes = static_cast<int>(nfirst);
    if (!(sfirst >= 1 && sfirst <= nnodes))
        raise(kErrUser, who + ": initial point is out of range");
    const int start = static_cast<int>(sfirst);
    int narcs = 0;
    const std::vector<int> ij = arc_list_argument(c, who, narcs, nnodes);
    const Value &A = c.args[1];
    for (int k = 0; k < narcs; ++k)
        if (std::isnan(A.re[k]) || A.re[k] == std::numeric_limits<double>::infinity()) {
            char text[64];
            std::snprintf(text, sizeof text, "%g", A.re[k]);
            raise(kErrUser, who + ": weight " + std::to_string(k + 1) + " is " + text +
                                "; NaN and +Inf are not allowed");
        }
    auto karp_big = plugin_export<int (*)(const int *, const double *, int, int, int, double *)>(
        "Karp_Big_Checked", c.name);
    // Ctrl-C stops it as it stops the table functions (code 8: stopped).
    plugin_export<void (*)(const volatile int *)>("tavolib_set_stop_flag", c.name)(vembra_interrupt_flag());
    double mean = 0.0;
    const int code = karp_big(ij.data(), A.re.data(), nnodes, narcs, start - 1, &mean);
    if (code == 8 && vembra_take_interrupt()) raise(kErrUser, "interrupted");
    if (code != 0) raise(kErrUser, who + ": memory allocation failed");
    return one(real_scalar(mean));
}

// lp_file(ij, A): prints the linear program of the cycle-mean problem,
// its variables named by the host's node numbers.
std::vector<Value> bi_lp_file(Interpreter &, CallContext &c) {
    want_args(c, 2, 2);
    want_outputs(c, 1);
    int narcs = 0;
    std::vector<int> ij = arc_list_argument(c, "lp_file", narcs, 0);
    for (int &x : ij)
        x += 1;
    auto generate = plugin_export<void (*)(int, const int *, const double *)>("Generate_lp_file", c.name);
    console_write(""); // text already waiting goes out first
    std::fflush(stdout);
    generate(narcs, ij.data(), c.args[1].re.data());
    std::fflush(stdout);
    return {};
}

const Builtin kTable[] = {
    {"graph_seed", bi_graph_seed, "graph_seed(s): restarts the generator of the random graphs at seed s"},
    {"howard_random_graph", bi_howard_random_graph,
     "[ij, A] = howard_random_graph(n, d): n nodes, d random arcs out of each, weights in [0, 100)"},
    {"semi_howard_random_graph", bi_semi_howard_random_graph,
     "[ij, A, tau] = semi_howard_random_graph(n, d): the same with durations in (0, 100]"},
    {"random_min_max", bi_random_min_max,
     "[ij, A, group, counts] = random_min_max(n, d, r): d groups of r arcs out of each node"},
    {"karp_big", bi_karp_big, "karp_big(ij, A, n, s): the result of Karp in linear memory"},
    {"lp_file", bi_lp_file, "lp_file(ij, A): prints the linear program of the cycle-mean problem"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *graphgen_builtins() { return kTable; }

} // namespace vembra::lang
