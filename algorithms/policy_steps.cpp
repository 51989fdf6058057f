// The iteration steps that Howard and Semi_Howard share: value
// determination (policy evaluation) and improvement.  Each is written once
// as a template over the presence of durations, so that the plain
// algorithm pays nothing for the semi-Markov one.
#include "algorithms/policy_state.h"

#include "tavolib/algorithms.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tavolib::policy {
namespace {

// Propagation from the reference node r of component k: a depth-first walk
// of the inverse lists that sets v from the successor's bias (and, with
// durations, chi; without, chi is set after all walks).  It runs
// without a stack, because the frame of a node a != r is resumed from its
// parent (the successor of a) at the cell after a.  Only r has two frames:
// the outer one, and the one opened when the circuit brings the walk back
// to r (whose first cell is already visited, so it ends at once);
// `inner_r` tells which of the two is running.  The visiting order is that
// of the recursive definition.
template <bool Semi>
void propagate(State &s, int r, int k)
{
    State::Node *const node = s.node;
    const double *const t = s.t;
    double *const v = s.v;
    double *const chi = s.chi;
    const double lambda = s.lambda;

    bool inner_r = false;
    int x = r;
    int cell = node[r].inv_first;
    for (;;) {
        if (cell != -1) {
            State::Node &a = node[cell];
            if (!a.visited) {
                a.visited = 1;
                if constexpr (Semi)
                    v[cell] = a.c - lambda * t[cell] + v[x];
                else
                    v[cell] = a.c - lambda + v[x];
                a.color = k;
                if constexpr (Semi)
                    chi[cell] = lambda;
                if (cell == r)
                    inner_r = true;
                // The sibling is needed after this subtree: start fetching
                // it now, so that two misses of the walk overlap.
                if (a.inv_next != -1)
                    __builtin_prefetch(&node[a.inv_next]);
                x = cell;
                cell = a.inv_first;
                continue;
            }
        }
        // The list of x is done (its end, or a visited node): back to the
        // frame that opened x.
        if (x == r) {
            if (!inner_r)
                return;
            inner_r = false;
        }
        cell = node[x].inv_next;
        x = node[x].succ;
    }
}

// Visit from start node s0 with component number k.  Returns false when
// (with durations) the circuit's total duration is not positive.
template <bool Semi>
bool visit(State &s, int s0, int k)
{
    if (s.verbosemode > 1)
        printf("visiting from node %d color=%d\n", s0, k);
    State::Node *const node = s.node;

    // Follow the policy until it closes on this walk: r is then on the
    // circuit and becomes its reference node.
    node[s0].color = k;
    int r = s0;
    while (node[node[r].succ].color == 0) {
        r = node[r].succ;
        node[r].color = k;
    }

    double weight = node[r].c;
    double duration = Semi ? s.t[r] : 0.0;
    int count = 1;
    int before_r = r; // r's predecessor on the circuit
    for (int x = node[r].succ; x != r; x = node[x].succ) {
        weight += node[x].c;
        if constexpr (Semi)
            duration += s.t[x];
        ++count;
        before_r = x;
    }
    // For the leaves' biases (set_leaf_bias): new_pi and inv_last are free
    // until the improvement step and the next inverse.
    s.inv_last[k - 1] = r;
    s.new_pi[k - 1] = before_r;
    if constexpr (Semi) {
        if (!(duration > 0)) {
            if (s.verbosemode > 0) {
                printf("ERROR: cycle with non-positive weight %g found at node %d\n", duration, r);
                printf("CURRENT POLICY: \n");
                gather_weights(s.new_c);
                Display_Semi_Policy(s.pi, s.new_c, s.t, s.nnodes);
            }
            return false;
        }
        s.lambda = weight / duration;
    } else {
        s.lambda = weight / count;
    }

    // The reference node keeps its bias of the previous iteration: still
    // in v, which no walk of this one has reached yet, except in the first,
    // which takes the initial policy's values.  Kept for the leaves too
    // (chi_old is free until the improvement step).
    const double kept = *s.NIterations == 0 ? s.v_old[r] : s.v[r];
    s.v[r] = kept;
    s.chi_old[k - 1] = kept;
    if constexpr (Semi)
        s.chi[r] = s.lambda;
    else
        s.new_c[k - 1] = s.lambda; // chi is written after the walks

    propagate<Semi>(s, r, k);
    return true;
}

// The bias of a leaf a of the policy graph (left out of the inverse lists),
// once its successor x (of component k) has been visited: what the walk
// would have given it as a cell of x's list.  Only the reference node r
// has two biases during the walk: the cells of its list before its
// circuit predecessor see the first (kept from the previous iteration),
// the later ones the second.  c is the weight of a's arc.
inline double leaf_bias(const State &s, int a, int x, int k, double c, double lambda_t)
{
    const bool first_bias = s.inv_last[k - 1] == x && a < s.new_pi[k - 1];
    const double bias = first_bias ? s.chi_old[k - 1] : s.v[x];
    return c - lambda_t + bias;
}

// The same for a leaf whose marks are read later: it is coloured and
// marked visited.
template <bool Semi>
inline void set_leaf_bias(State &s, int a)
{
    State::Node *const node = s.node;
    State::Node &leaf = node[a];
    const int x = leaf.succ;
    const int k = node[x].color;
    leaf.color = k;
    leaf.visited = 1;
    if constexpr (Semi) {
        const double lambda = s.chi[x];
        s.v[a] = leaf_bias(s, a, x, k, leaf.c, lambda * s.t[a]);
        s.chi[a] = lambda;
    } else {
        s.v[a] = leaf_bias(s, a, x, k, leaf.c, s.new_c[k - 1]);
    }
}

// How far ahead the passes in node or arc order fetch what they will read
// at random places.
constexpr int kAhead = 32;

template <bool Semi>
int determine_value_impl(State &s)
{
    const int n = s.nnodes;
    s.component = 1;
    if (s.verbosemode > 0)
        printf("Computing the value\n");
    // Every node starts neither visited nor coloured: build_inverse, which
    // always runs just before, has cleared both.
    State::Node *const node = s.node;
    // With only_entered (plain Howard) the nodes that no arc enters are
    // passed without their records, through pi and `weight`; the next
    // entered node is entered_nodes[e].
    const bool only_entered = !Semi && s.only_entered;
    const int *const pi = s.pi;
    const int m = s.nentered;
    int e = 0;
    int next_entered = only_entered && m > 0 ? s.entered_nodes[0] : n;
    int start = 0;
    int visits = 0;
    do {
        // The walk starts from the record (its succ is kept up to date only
        // for entered nodes).
        if (only_entered && start != next_entered)
            node[start].succ = pi[start];
        if (!visit<Semi>(s, start, s.component)) {
            // What the walks had written by now: the leaves of the visited
            // components too.
            for (int a = 0; a < n; ++a)
                if (!node[a].has_pred && !node[a].visited && node[node[a].succ].visited)
                    set_leaf_bias<Semi>(s, a);
            return HOWARD_NONPOSITIVE_CIRCUIT;
        }
        visits = s.component;
        // A leaf that starts a visit is coloured by its walk only (one that
        // no arc enters is met again by the scan below).
        if (!(only_entered && start != next_entered) && !node[start].has_pred)
            set_leaf_bias<Semi>(s, start);
        // The next start is the first node no walk has reached; a leaf
        // whose successor has been visited belongs to that visit.  Each
        // node is passed here once, coloured, after its component's visit:
        // without durations it takes the mean of its component's circuit
        // then (in node order, instead of in the walk's order, random in
        // memory; new_c is free until the improvement step and holds the
        // mean of component k at k - 1).
        for (; start < n; ++start) {
            // The successors are spread over the whole array: fetch the
            // ones a few nodes ahead, so that their misses overlap.
            if (start + kAhead < n) {
                const int y = pi[start + kAhead];
                __builtin_prefetch(&node[y]);
                __builtin_prefetch(&s.v[y]);
            }
            if (only_entered && start != next_entered) {
                // Never in a list and its marks never read: it is reached
                // exactly when its successor is.
                const int y = pi[start];
                const int k = node[y].color;
                if (k == 0)
                    break;
                const double lambda = s.new_c[k - 1];
                s.v[start] = leaf_bias(s, start, y, k, s.weight[start], lambda);
                s.chi[start] = lambda;
                continue;
            }
            State::Node &x = node[start];
            if (x.color == 0) {
                if (x.has_pred || node[x.succ].color == 0)
                    break;
                set_leaf_bias<Semi>(s, start);
            }
            if constexpr (!Semi)
                s.chi[start] = s.new_c[x.color - 1];
            if (only_entered)
                next_entered = ++e < m ? s.entered_nodes[e] : n;
        }
        ++s.component;
    } while (start < n);
    *s.NComponents = visits;
    if (s.verbosemode > 0)
        printf("Value OK\n");
    return HOWARD_OK;
}

// The bias that arc k (tail i, head j) would give its tail.
template <bool Semi>
inline double bias_candidate(const State &s, int k, int i, int j)
{
    if constexpr (Semi)
        return s.A[k] + s.v[j] - s.chi[j] * s.tau[k];
    else
        return s.A[k] + s.v[j] - s.chi[i];
}

// The greatest finite magnitude among the policy's weights, the biases
// and the cycle times: every sum of the value determination and of the
// bias test stays below it (circuit sums aside, which count nnodes terms).
double value_magnitude(const State &s)
{
    double m = 0;
    for (int i = 0; i < s.nnodes; ++i)
        for (double x : {s.only_entered ? s.weight[i] : s.node[i].c, s.v[i], s.chi[i]})
            if (std::isfinite(x))
                m = std::max(m, std::fabs(x));
    return m;
}

// The tolerance of arc k's bias test once the final check has found a gain
// that the tolerance of the whole weight range hides: never above that
// one, and above what the rounding of the value determination and of this
// test can add up to (a few units in the last place of `magnitude` per
// node on the paths), so that rounding never passes for a gain.
template <bool Semi>
inline double arc_epsilon(const State &s, double magnitude, int k, int i, int j)
{
    const double cycle = Semi ? s.chi[j] * s.tau[k] : s.chi[i];
    const double scale = std::max({magnitude, std::fabs(s.A[k]), std::fabs(cycle)});
    const double rounding = 8.0 * (s.nnodes + 2.0) * DBL_EPSILON * scale;
    return std::min(s.epsilon, rounding);
}

template <bool Semi>
bool improve_impl(State &s)
{
    const std::size_t n = static_cast<std::size_t>(s.nnodes);
    const int narcs = s.narcs;
    const int *const ij = s.ij;
    const double *const A = s.A;
    const double *const tau = s.tau;
    const double *const chi = s.chi;
    const double *const v = s.v;
    double *const chi_old = s.chi_old;
    double *const v_old = s.v_old;
    int *const new_pi = s.new_pi;
    double *const new_c = s.new_c;
    double *const new_t = s.new_t;
    const double epsilon = s.epsilon;
    const bool trace = s.verbosemode > 0;
    const bool per_arc = s.arc_tolerance;
    const double magnitude = per_arc ? value_magnitude(s) : 0.0;

    // Save.  The new arcs, weights and durations are kept for the changed
    // nodes only (marked in `changed`): new_pi, new_c and new_t are read
    // only there, and so is v_old, the best bias found so far (elsewhere
    // it is v).  chi_old is read only when there are several components.
    const bool one_component = *s.NComponents == 1;
    if (!one_component)
        std::memcpy(chi_old, chi, n * sizeof(double));
    unsigned char *const changed_arc = s.changed;
    int *const changed_list = s.inv_last;
    int nchanged = 0;
    // Marks node i as changed, listed once.
    auto mark = [&](int i) {
        if (!changed_arc[i])
            changed_list[nchanged++] = i;
        changed_arc[i] = 1;
    };

    bool changed = false;

    // Cycle time: move a node towards a head of strictly greater cycle time.
    // An arc of weight minus infinity is no arc: it leads nowhere.
    if (!one_component) {
        for (int k = 0; k < narcs; ++k) {
            const int i = ij[2 * k];
            const int j = ij[2 * k + 1];
            if (chi[j] > chi_old[i] && A[k] != -INFINITY) {
                if (trace) {
                    printf("Improvement of the cycle time at node %d\n", i);
                    printf("arc %d: %d--->%d chi[%d]-chi[%d]=%f-%f=%g>0\n", k, i, j, i, j, chi[j],
                           chi[i], chi[j] - chi[i]);
                }
                changed = true;
                new_pi[i] = j;
                chi_old[i] = chi[j];
                new_c[i] = A[k];
                mark(i);
                if constexpr (Semi)
                    new_t[i] = tau[k];
            }
        }
    }
    s.nchanged = nchanged;
    if (changed)
        return true;

    // Bias: among heads of the same cycle time, one that raises the bias by
    // more than the tolerance.
    for (int k = 0; k < narcs; ++k) {
        if (k + kAhead < narcs)
            __builtin_prefetch(&v[ij[2 * (k + kAhead) + 1]]);
        const int i = ij[2 * k];
        const int j = ij[2 * k + 1];
        if (!one_component && !(chi[j] == chi_old[i]))
            continue;
        const double a = bias_candidate<Semi>(s, k, i, j);
        const double tolerance = per_arc ? arc_epsilon<Semi>(s, magnitude, k, i, j) : epsilon;
        // A change of the cycle-time pass above has returned: the marks
        // here are the bias pass's own.
        const double best = changed_arc[i] ? v_old[i] : v[i];
        if (best + tolerance < a) {
            if (trace) {
                printf("Improvement of the BIAS at node %d\n", i);
                if constexpr (Semi)
                    printf("A[%d]+v[%d] - chi[%d]*t[%d]-v[%d]= %f + %f -%f*%f -%f =%f >0\n", k,
                           j, j, j, i, A[k], v[j], chi[i], tau[k], v[i],
                           A[k] + v[j] - chi[i] * tau[k] - v[i]);
                else
                    printf("A[%d]+v[%d] - chi[%d]-v[%d]= %f + %f -%f -%f =%f >0\n", k, j, i, i,
                           A[k], v[j], chi[i], v[i], A[k] + v[j] - chi[i] - v[i]);
            }
            changed = true;
            v_old[i] = a;
            new_pi[i] = j;
            new_c[i] = A[k];
            mark(i);
            if constexpr (Semi)
                new_t[i] = tau[k];
        }
    }
    s.nchanged = nchanged;
    return changed;
}

template <bool Semi>
bool tighten_tolerance_impl(State &s)
{
    if (s.arc_tolerance)
        return false;
    // The bias step's own test, on chi and v as they stand once an
    // iteration has changed nothing.
    const bool one_component = *s.NComponents == 1;
    const double magnitude = value_magnitude(s);
    for (int k = 0; k < s.narcs; ++k) {
        const int i = s.ij[2 * k];
        const int j = s.ij[2 * k + 1];
        if (!one_component && !(s.chi[j] == s.chi[i]))
            continue;
        const double a = bias_candidate<Semi>(s, k, i, j);
        if (s.v[i] + arc_epsilon<Semi>(s, magnitude, k, i, j) < a) {
            if (s.verbosemode > 1)
                printf("arc %d gains %g, more than its own tolerance: iterating on\n", k,
                       a - s.v[i]);
            s.arc_tolerance = true;
            return true;
        }
    }
    return false;
}

} // namespace

bool tighten_tolerance(bool with_durations)
{
    return with_durations ? tighten_tolerance_impl<true>(state)
                          : tighten_tolerance_impl<false>(state);
}

int determine_value(bool with_durations)
{
    return with_durations ? determine_value_impl<true>(state) : determine_value_impl<false>(state);
}

bool improve(bool with_durations)
{
    return with_durations ? improve_impl<true>(state) : improve_impl<false>(state);
}

void update_policy(bool with_durations)
{
    const State &s = state;
    unsigned char *const changed = s.changed;
    const int *const changed_list = s.inv_last;
    int *const pi = s.pi;
    const int *const new_pi = s.new_pi;
    State::Node *const node = s.node;
    const double *const new_c = s.new_c;
    const bool count = s.only_entered;
    // Only the changed nodes differ (elsewhere new_pi was never written),
    // each independently of the others: the list's order does not matter.
    for (int e = 0; e < s.nchanged; ++e) {
        const int i = changed_list[e];
        changed[i] = 0;
        if (count) {
            node[pi[i]].npred -= 1;
            node[new_pi[i]].npred += 1;
            s.weight[i] = new_c[i];
        }
        pi[i] = new_pi[i];
        if (count && !s.entered[i])
            continue;
        node[i].succ = new_pi[i];
        node[i].c = new_c[i];
        if (with_durations)
            s.t[i] = s.new_t[i];
    }
}

} // namespace tavolib::policy
