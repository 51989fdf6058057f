// Semi_Howard: the policy iteration of Howard for arcs that carry a
// duration besides their weight; a circuit's cycle time is its total
// weight over its total duration.  It shares Howard's module state,
// checks, inverse lists, value determination and improvement steps.
#include "algorithms/policy_state.h"

#include "tavolib/algorithms.h"
#include "tavolib/stop.h"

#include <cmath>

using tavolib::policy::State;
using tavolib::policy::state;

namespace {

// Step "Initial policy": each node takes the arc of greatest weight per
// duration (weight alone for a duration <= 0), one running best shared by
// both kinds, the later arc among equal values.  An arc whose value is
// NaN never compares; a node with nothing but such arcs keeps pi = -1 and
// is reported, since no comparison could ever give it a policy.
int initial_policy(State &s)
{
    for (int i = 0; i < s.nnodes; ++i) {
        s.v_old[i] = -INFINITY;
        s.pi[i] = -1;
    }
    for (int k = 0; k < s.narcs; ++k) {
        const int i = s.ij[2 * k];
        const double value = s.tau[k] > 0 ? s.A[k] / s.tau[k] : s.A[k];
        if (value >= s.v_old[i]) {
            s.pi[i] = s.ij[2 * k + 1];
            s.node[i].c = s.A[k];
            s.t[i] = s.tau[k];
            s.v_old[i] = value;
        }
    }
    // A node with no arc at all (the check was skipped) is code 1, one
    // with only NaN-valued arcs code 8.
    bool unset = false;
    for (int i = 0; i < s.nnodes; ++i)
        unset = unset || s.pi[i] < 0;
    if (!unset)
        return HOWARD_OK;
    int code = HOWARD_NO_COMPARABLE_ARC;
    for (int k = 0; k < s.narcs; ++k)
        s.node[s.ij[2 * k]].visited = 1;
    for (int i = 0; i < s.nnodes; ++i)
        if (s.pi[i] < 0 && !s.node[i].visited)
            code = HOWARD_EMPTY_ROW;
    return code;
}

} // namespace

extern "C" void Semi_Import_Arguments(const int *ij, const double *A, const double *tau,
                                      int nnodes, int narcs, double *chi, double *v, int *pi,
                                      int *NIterations, int *NComponents, int verbosemode)
{
    Import_Arguments(ij, A, nnodes, narcs, chi, v, pi, NIterations, NComponents, verbosemode);
    state.tau = tau;
}

extern "C" int Semi_Howard(const int *ij, const double *A, const double *tau, int nnodes,
                           int narcs, double *chi, double *v, int *pi, int *NIterations,
                           int *NComponents, int verbosemode)
{
    namespace policy = tavolib::policy;
    State &s = state;

    // Start.
    *NIterations = 0;
    Semi_Import_Arguments(ij, A, tau, nnodes, narcs, chi, v, pi, NIterations, NComponents,
                          verbosemode);

    // Check.
    bool allocated = false;
    int code = policy::check_and_allocate(true, &allocated);
    if (verbosemode > 0)
        Display_Semi_Sparse_Matrix(narcs, ij, A, tau);
    if (code == HOWARD_OK) {
        // The tolerance comes from the weights alone.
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

    // Iteration.
    bool changed;
    do {
        if (tavolib_stop_requested()) {
            policy::release_working_arrays();
            return HOWARD_STOPPED;
        }
        if (policy::determine_value(true) != HOWARD_OK) {
            policy::release_working_arrays();
            return HOWARD_NONPOSITIVE_CIRCUIT;
        }
        Semi_Show_Info();
        changed = policy::improve(true);
        policy::update_policy(true);
        policy::build_inverse();
        *NIterations += 1;
    } while (*NIterations < HOWARD_MAX_ITERATIONS &&
             (changed || policy::tighten_tolerance(true)));

    return policy::finish_iterations();
}
