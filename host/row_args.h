// row_args.h -- the argument handling every host row function shares: the
// argument-count checks, reading and creating variables, the 999 failure,
// and the arc list (1-based in the host) that the path rows start with.
#pragma once

#include "host/libvembra.h"
#include "host/weight_rows.h"

#include "algorithms/karp_arc_list.h"

namespace tavolib::host_rows {

// Reads input `position` as type `letter`; false when the host refused
// (it has reported).
inline bool read_input(int position, const char *letter, int &m, int &n, int &l) {
    return getrhsvar_(&position, const_cast<char *>(letter), &m, &n, &l, 1) != 0;
}

// Creates variable `position` as type `letter` with m x n entries; false
// when the host refused (it has reported).
inline bool create(int position, const char *letter, int m, int n, int &l) {
    return createvar_(&position, const_cast<char *>(letter), &m, &n, &l, 1) != 0;
}

// The variable count reset and the argument-count checks of every row.
inline bool begin(char *name, unsigned long name_len, int inputs, int outputs) {
    intervem_.variable_count = 0;
    return checkrhs_(name, &inputs, &inputs, name_len) &&
           checklhs_(name, &outputs, &outputs, name_len);
}

// No output: the row names none and does not call putlhsvar_.
inline void no_output() { output_variable(1) = 0; }

// Marks the call failed (error 999) after its message has been printed.
// Returns 0, the row's return value.
inline int fail() {
    int code = 999;
    no_output();
    error_(&code);
    return 0;
}

// Ends a call whose algorithm stopped because the host's interrupt flag
// rose: the host's error 999 "interrupted", no output.  Returns 0.
inline int fail_interrupted() {
    no_output();
    return vembra_fail_interrupted();
}

// True (the call failed as fail_interrupted) when the interrupt flag rose
// while an algorithm ran that stops early without a code of its own: its
// result is then incomplete and must not be handed back.
inline bool stopped_by_interrupt() {
    if (!*vembra_interrupt_flag())
        return false;
    fail_interrupted();
    return true;
}

// The first element of the integer input of shape m x n at istk(l), or
// `otherwise` when it is empty.
inline int first_or(int m, int n, int l, int otherwise) {
    return static_cast<long long>(m) * n >= 1 ? istk(l) : otherwise;
}

// Shapes and positions of the three inputs a path row starts with:
// 1 the arc list ("i", one column of tail and head per arc), 2 the weights
// ("d"), 3 the node count ("i").  Values are taken only once every input of
// the row is read: an "i" read converts its argument in place.
struct arc_inputs {
    int m_ij = 0, n_ij = 0, l_ij = 0;
    int m_w = 0, n_w = 0, l_w = 0;
    int m_n = 0, n_n = 0, l_n = 0;

    int *ij() const { return &istk(l_ij); }
    double *weights() const { return &stk(l_w); }
    long long node_numbers() const { return static_cast<long long>(m_ij) * n_ij; }
    // An empty node count has no first element: it counts as no nodes.
    int nnodes() const { return first_or(m_n, n_n, l_n, 0); }
};

// Reads inputs 1, 2 and 3 in that order; false when the host refused.
inline bool read_arc_inputs(arc_inputs &in) {
    return read_input(1, "i", in.m_ij, in.n_ij, in.l_ij) &&
           read_input(2, "d", in.m_w, in.n_w, in.l_w) &&
           read_input(3, "i", in.m_n, in.n_n, in.l_n);
}

// True when the arc list holds the 2 x narcs node numbers that narcs arcs
// need; otherwise prints "<prefix>: the arc list holds ..." and fails.
inline bool arc_list_holds(const arc_inputs &in, int narcs, const char *prefix) {
    const long long given = in.node_numbers();
    if (given >= 2LL * narcs)
        return true;
    vemprint("%s: the arc list holds %lld node numbers, 2 x %d are needed (one column per "
             "arc)",
             prefix, given, narcs);
    fail();
    return false;
}

// The arc count of a path row, from its weights: a row or a column of
// one weight per arc, the same count as the arcs of the arc list (2 x
// narcs node numbers).  Any other shape or count prints "<prefix>: ..."
// naming the count needed and fails; an arc list of another shape that
// is too short keeps the message of arc_list_holds.  False on failure.
inline bool weights_per_arc(const arc_inputs &in, const char *prefix, int &narcs) {
    const bool vector = in.m_w <= 1 || in.n_w <= 1;
    const long long given = vector ? static_cast<long long>(in.m_w) * in.n_w : 0;
    const long long needed = in.node_numbers() / 2;
    if (!vector) {
        vemprint("%s: the weights are a %d x %d matrix; give a row or a column of %lld, one per "
                 "arc",
                 prefix, in.m_w, in.n_w, needed);
        fail();
        return false;
    }
    narcs = static_cast<int>(given);
    const bool two_rows = in.m_ij == 2 || in.node_numbers() == 0;
    if (!two_rows && !arc_list_holds(in, narcs, prefix))
        return false;
    if (given == needed)
        return true;
    vemprint("%s: %lld weights given, %lld are needed (one per arc, as a row or a column)", prefix,
             given, needed);
    fail();
    return false;
}

// True when every arc's tail and head lie in 1..nnodes; otherwise prints
// "<prefix>: arc K has a node number outside 1..nnodes" and fails.
inline bool arcs_in_host_range(const int *ij, int nnodes, int narcs, const char *prefix) {
    const int bad_arc = tavolib::paths::first_host_arc_out_of_range(ij, nnodes, narcs);
    if (bad_arc < 0)
        return true;
    vemprint("%s: arc %d has a node number outside 1..%d", prefix, bad_arc + 1, nnodes);
    fail();
    return false;
}

// Adds `by` to each of the 2 x narcs node numbers: -1 before an algorithm
// (0-based), +1 after it, on every path, so the host's variable comes back
// as it was.
inline void shift_arc_list(int *ij, int narcs, int by) {
    for (long long e = 0; e < 2LL * narcs; ++e)
        ij[e] += by;
}

} // namespace tavolib::host_rows
