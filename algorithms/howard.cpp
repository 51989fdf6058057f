// Howard: policy iteration (Howard's method for Markov decision processes,
// carried over to max-plus algebra) for the cycle times, a bias vector and
// an optimal policy of a weighted digraph.  Each iteration is linear in
// nnodes + narcs; the working arrays are allocated once per call.
#include "algorithms/policy_state.h"

#include "tavolib/algorithms.h"
#include "tavolib/stop.h"

#include <cmath>
#include <cstdio>

using tavolib::policy::State;
using tavolib::policy::state;

namespace {

// Step "Initial policy": each node takes its heaviest outgoing arc, the
// later one among equal weights.  pi starts at -1 so that a node left
// without an arc (possible only when verbosemode < 0 skipped the check)
// is reported instead of walked through.
int initial_policy(State &s)
{
    for (int i = 0; i < s.nnodes; ++i) {
        s.v_old[i] = -INFINITY;
        s.pi[i] = -1;
    }
    for (int k = 0; k < s.narcs; ++k) {
        const int i = s.ij[2 * k];
        if (s.v_old[i] > s.A[k])
            continue;
        s.pi[i] = s.ij[2 * k + 1];
        s.node[i].c = s.A[k];
        s.v_old[i] = s.A[k];
    }
    for (int i = 0; i < s.nnodes; ++i)
        if (s.pi[i] < 0)
            return HOWARD_EMPTY_ROW;
    return HOWARD_OK;
}

} // namespace

extern "C" void Import_Arguments(const int *ij, const double *A, int nnodes, int narcs,
                                 double *chi, double *v, int *pi, int *NIterations,
                                 int *NComponents, int verbosemode)
{
    State &s = state;
    s.ij = ij;
    s.A = A;
    s.tau = nullptr;
    s.nnodes = nnodes;
    s.narcs = narcs;
    s.chi = chi;
    s.v = v;
    s.pi = pi;
    s.NIterations = NIterations;
    s.NComponents = NComponents;
    s.verbosemode = verbosemode;
}

extern "C" void Epsilon(const double *A, int narcs, double *result)
{
    if (narcs <= 0) {
        *result = 1e-9;
        return;
    }
    // Over the finite weights only: minus infinity is "no arc" and never
    // wins, and one such weight (or plus infinity, or NaN) would make the
    // tolerance infinite and switch the bias improvement off.
    double max = 0;
    double min = 0;
    bool any = false;
    for (int k = 0; k < narcs; ++k) {
        if (!std::isfinite(A[k]))
            continue;
        if (!any || A[k] > max)
            max = A[k];
        if (!any || A[k] < min)
            min = A[k];
        any = true;
    }
    *result = (max - min + 1) * 1e-9;
    if (state.verbosemode > 1)
        printf("MAX of coefs =%f MIN of coefs=%f MAX-MIN= %f epsilon=%f\n", max, min, max - min,
               *result);
}

extern "C" int Howard(const int *ij, const double *A, int nnodes, int narcs, double *chi,
                      double *v, int *pi, int *NIterations, int *NComponents, int verbosemode)
{
    namespace policy = tavolib::policy;
    State &s = state;

    // Start.
    *NIterations = 0;
    Import_Arguments(ij, A, nnodes, narcs, chi, v, pi, NIterations, NComponents, verbosemode);

    // Check (the successor half needs the working arrays for its marks).
    bool allocated = false;
    int code = policy::check_and_allocate(false, &allocated);
    if (verbosemode > 0)
        Display_Sparse_Matrix(narcs, ij, A);
    if (code == HOWARD_OK) {
        Epsilon(A, narcs, &s.epsilon);
        s.arc_tolerance = false;
        code = initial_policy(s);
    }
    if (code != HOWARD_OK) {
        if (allocated)
            policy::release_working_arrays();
        return code;
    }
    policy::build_inverse();
    // The traced runs print every list: they keep the full passes.
    if (verbosemode == 0)
        policy::list_entered_nodes();

    // Iteration.
    bool changed;
    do {
        if (tavolib_stop_requested()) {
            policy::release_working_arrays();
            return HOWARD_STOPPED;
        }
        policy::determine_value(false);
        Show_Info();
        changed = policy::improve(false);
        policy::update_policy(false);
        policy::build_inverse();
        *NIterations += 1;
    } while (*NIterations < HOWARD_MAX_ITERATIONS &&
             (changed || policy::tighten_tolerance(false)));

    return policy::finish_iterations();
}
