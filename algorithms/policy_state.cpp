// Module state of the policy iterations and the steps that Howard and
// Semi_Howard share: allocation, the checks, the inverse lists, the
// iteration-limit texts and the end of the iteration.
#include "algorithms/policy_state.h"

#include "tavolib/algorithms.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tavolib::policy {

State state;
void *(*allocate_zeroed)(std::size_t, std::size_t) = std::calloc;

// Returns false, with nothing allocated and the Howard memory text
// printed, when the block cannot be had.
static bool allocate_working_arrays(bool with_durations)
{
    State &s = state;
    const std::size_t n = static_cast<std::size_t>(s.nnodes);
    // Howard keeps the weights of its records in an array too (weight),
    // where Semi_Howard has the durations.
    const std::size_t ndoubles = with_durations ? 5 : 4;
    const std::size_t nints = 3;
    // Records first, then doubles, then ints, then bytes: every part stays
    // aligned.
    const std::size_t bytes_per_node =
        sizeof(State::Node) + ndoubles * sizeof(double) + nints * sizeof(int) + 2;
    void *block = n > SIZE_MAX / bytes_per_node ? nullptr : allocate_zeroed(n, bytes_per_node);
    if (block == nullptr) {
        printf("error in Howard... memory allocation failed...\n");
        return false;
    }
    s.block = block;
    s.node = static_cast<State::Node *>(block);
    double *d = reinterpret_cast<double *>(s.node + n);
    s.new_c = d;
    s.chi_old = d + n;
    s.v_old = d + 2 * n;
    s.t = with_durations ? d + 3 * n : nullptr;
    s.new_t = with_durations ? d + 4 * n : nullptr;
    s.weight = with_durations ? nullptr : d + 3 * n;
    int *i = reinterpret_cast<int *>(d + ndoubles * n);
    s.new_pi = i;
    s.inv_last = i + n;
    s.entered_nodes = i + 2 * n;
    s.nentered = 0;
    s.only_entered = false;
    s.changed = reinterpret_cast<unsigned char *>(i + nints * n);
    s.entered = s.changed + n;
    return true;
}

void release_working_arrays()
{
    State &s = state;
    std::free(s.block);
    s.block = nullptr;
    s.node = nullptr;
    s.new_c = s.chi_old = s.v_old = s.t = s.new_t = s.weight = nullptr;
    s.new_pi = s.inv_last = s.entered_nodes = nullptr;
    s.nentered = 0;
    s.only_entered = false;
    s.changed = s.entered = nullptr;
}

void gather_weights(double *out)
{
    const State &s = state;
    for (int i = 0; i < s.nnodes; ++i)
        out[i] = s.node[i].c;
}

// First half of "Check": counts and node numbers, before any allocation.
static int check_counts_and_nodes()
{
    const State &s = state;
    if (s.nnodes <= 0) {
        if (s.verbosemode > 0)
            printf("ERROR: nnodes must be a positive integer\n");
        return HOWARD_BAD_NNODES;
    }
    if (s.narcs <= 0) {
        if (s.verbosemode > 0)
            printf("ERROR: narcs must be a positive integer\n");
        return HOWARD_BAD_NARCS;
    }
    // Node numbers index every working array: test them before any use,
    // whatever verbosemode says.
    const int bad = Howard_Bad_Arc(s.ij, s.nnodes, s.narcs, 0);
    if (bad >= 0) {
        if (s.verbosemode > 0)
            printf("ERROR: arc %d (%d--->%d) has a node number outside 0..%d\n", bad,
                   s.ij[2 * bad], s.ij[2 * bad + 1], s.nnodes - 1);
        return HOWARD_ARC_OUT_OF_RANGE;
    }
    return HOWARD_OK;
}

// Second half of "Check": every node the tail of an arc, tails marked in
// `visited` and cleared again.
static int check_successors()
{
    const State &s = state;
    State::Node *const node = s.node;
    for (int k = 0; k < s.narcs; ++k)
        node[s.ij[2 * k]].visited = 1;
    int code = HOWARD_OK;
    for (int i = 0; i < s.nnodes; ++i) {
        if (!node[i].visited) {
            if (s.verbosemode > 0)
                printf("ERROR : node numbered %d has no sucessor (recall that nodes are "
                       "internally numbered from 0)\n",
                       i);
            code = HOWARD_EMPTY_ROW;
            break;
        }
    }
    for (int i = 0; i < s.nnodes; ++i)
        node[i].visited = 0;
    return code;
}

int check_and_allocate(bool with_durations, bool *allocated)
{
    int code = check_counts_and_nodes();
    *allocated = false;
    if (code == HOWARD_OK) {
        *allocated = allocate_working_arrays(with_durations);
        if (!*allocated)
            code = HOWARD_NO_MEMORY;
        else if (state.verbosemode >= 0)
            code = check_successors();
    }
    return code;
}

void list_entered_nodes()
{
    State &s = state;
    State::Node *const node = s.node;
    for (int k = 0; k < s.narcs; ++k)
        s.entered[s.ij[2 * k + 1]] = 1;
    for (int i = 0; i < s.nnodes; ++i) {
        node[s.pi[i]].npred += 1;
        s.weight[i] = node[i].c;
    }
    int m = 0;
    for (int j = 0; j < s.nnodes; ++j)
        if (s.entered[j])
            s.entered_nodes[m++] = j;
    s.nentered = m;
    s.only_entered = true;
}

// Node i, of policy successor j, at the end of j's list unless it is a
// leaf; its own succ and list link are set.
static inline void append_to_inverse(State::Node *node, int *inv_last, int i, int j)
{
    node[i].succ = j;
    node[i].inv_next = -1;
    if (!node[i].has_pred)
        return;
    if (node[j].inv_first == -1)
        node[j].inv_first = i;
    else
        node[inv_last[j]].inv_next = i;
    inv_last[j] = i;
}

// build_inverse once list_entered_nodes has run: the same lists, since the
// nodes no arc enters are never in a list nor the head of one, and their
// records already hold what the full build would write (their succ is
// kept by the update, and so are the counts that give has_pred).
static void build_inverse_of_entered()
{
    const State &s = state;
    State::Node *const node = s.node;
    int *const inv_last = s.inv_last;
    const int *const pi = s.pi;
    const int *const entered = s.entered_nodes;
    const int m = s.nentered;
    for (int e = 0; e < m; ++e) {
        State::Node &y = node[entered[e]];
        y.inv_first = -1;
        y.has_pred = y.npred > 0;
        y.visited = 0;
        y.color = 0;
        inv_last[entered[e]] = -1;
    }
    for (int e = 0; e < m; ++e)
        append_to_inverse(node, inv_last, entered[e], pi[entered[e]]);
}

void build_inverse()
{
    const State &s = state;
    if (s.only_entered) {
        build_inverse_of_entered();
        return;
    }
    const int n = s.nnodes;
    if (s.verbosemode > 1)
        printf("BUILDING INVERSE\n");
    State::Node *const node = s.node;
    int *const inv_last = s.inv_last;
    const int *const pi = s.pi;
    // The traced run shows the whole lists; a silent one leaves out the
    // policy's leaves.
    const bool leaves_out = s.verbosemode == 0;
    // The value determination, which always comes next, starts from
    // nodes neither visited nor coloured: cleared here, in the same pass
    // over the records.
    for (int j = 0; j < n; ++j) {
        node[j].inv_first = -1;
        node[j].has_pred = leaves_out ? 0 : 1;
        node[j].visited = 0;
        node[j].color = 0;
        inv_last[j] = -1;
    }
    if (leaves_out)
        for (int i = 0; i < n; ++i)
            node[pi[i]].has_pred = 1;
    // Appending in increasing i keeps every list in increasing order.
    for (int i = 0; i < n; ++i)
        append_to_inverse(node, inv_last, i, pi[i]);
    if (s.verbosemode > 1) {
        printf("DISPLAYING INVERSE nnodes=%d\n", n);
        for (int j = 0; j < n; ++j)
            for (int cell = node[j].inv_first; cell != -1; cell = node[cell].inv_next)
                printf("inverse of %d= %d\n", j, cell);
        printf("INVERSE OK\n");
    }
}

// The iteration-limit texts, printed whatever verbosemode is.
static void print_iteration_limit()
{
    printf("ERROR : maximal number of iterations (=%d) reached\n", HOWARD_MAX_ITERATIONS);
    printf("This should not happen (usual number of iterations is <80,\n");
    printf("the worst case number of iterations is expected to be of order nnodes\n");
    printf("If you do expect a large number of iterations, you may change\n");
    printf("manually the constant MAX_NIterations in HOWARD?\n");
    printf("If you suspect an error, you may wish to rerun the program with the flag "
           "verbosemode >0 to trace what happens\n");
    printf("Please report it, with the arc list that shows it, to the tavolib maintainers\n");
}

int finish_iterations()
{
    release_working_arrays();
    if (*state.NIterations == HOWARD_MAX_ITERATIONS) {
        print_iteration_limit();
        return HOWARD_ITERATION_LIMIT;
    }
    if (state.verbosemode > 1)
        printf("END OF HOWARD: OK\n");
    return HOWARD_OK;
}

} // namespace tavolib::policy

extern "C" int Howard_Bad_Arc(const int *ij, int nnodes, int narcs, int base)
{
    // Compare in 64 bits so that base + nnodes cannot overflow.
    const long long low = base;
    const long long high = static_cast<long long>(base) + nnodes - 1;
    for (int k = 0; k < narcs; ++k) {
        const long long tail = ij[2 * k];
        const long long head = ij[2 * k + 1];
        if (tail < low || tail > high || head < low || head > high)
            return k;
    }
    return -1;
}
