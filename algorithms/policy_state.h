// The module state shared by Howard and Semi_Howard: their arguments, the
// tolerance, the working arrays, the current component number and cycle
// mean.  One computation at a time; a call of either algorithm replaces
// the other's state.
#pragma once

#include <cstddef>

namespace tavolib::policy {

struct State {
    // Arguments (Import_Arguments / Semi_Import_Arguments).
    const int *ij = nullptr;
    const double *A = nullptr;
    const double *tau = nullptr; // Semi_Howard only
    int nnodes = 0;
    int narcs = 0;
    double *chi = nullptr;
    double *v = nullptr;
    int *pi = nullptr;
    int *NIterations = nullptr;
    int *NComponents = nullptr;
    int verbosemode = 0;

    double epsilon = 0.0;
    bool arc_tolerance = false; // the bias step tests each arc by its own scale
    int component = 0; // number of the component being visited
    double lambda = 0.0;

    // Working storage of nnodes entries, all carved from one block.  The
    // fields that the value determination reads at every node it reaches
    // (in the random order of the policy graph) share one record, so that
    // a node costs one cache line there instead of one per array.  The
    // cells of the inverse lists are node numbers (cell i holds node i),
    // so inv_node is the identity and is not stored.
    struct Node {
        double c;      // weight of the arc the current policy chooses
        int inv_first; // first predecessor in the policy graph, -1 none
        int inv_next;  // next predecessor of the same successor, -1 end
        int succ;      // pi of this node, copied when the inverse is built
        int color;     // component number, 0 = not yet reached
        unsigned char visited;  // bias set in the current value determination
        unsigned char has_pred; // some node's policy leads here (set with the lists)
        int npred; // nodes whose policy leads here (kept only with only_entered)
    };
    Node *node = nullptr;
    double *new_c = nullptr;
    double *chi_old = nullptr;
    double *v_old = nullptr;
    double *t = nullptr;     // Semi_Howard only
    double *new_t = nullptr; // Semi_Howard only
    double *weight = nullptr; // Howard: every node's c, kept with only_entered
    int *new_pi = nullptr;
    int *inv_last = nullptr;
    // The nodes that some arc enters, in increasing order, and their
    // count; entered[x] is 1 for them.  No policy ever leads to the
    // others: they are leaves of every policy graph, so a silent Howard
    // leaves their records alone once the first inverse is built
    // (only_entered), and keeps their arcs' weights in `weight` only.
    int *entered_nodes = nullptr;
    unsigned char *entered = nullptr;
    int nentered = 0;
    bool only_entered = false;
    // 1 where the improvement step gave the node another arc (new_c and
    // new_t hold its weight and duration only there); cleared by the update.
    // The improvement lists those nodes in inv_last, free from then until
    // the next inverse, nchanged of them.
    unsigned char *changed = nullptr;
    int nchanged = 0;
    void *block = nullptr;
};

extern State state;

// The allocator of the working block (calloc); tests swap it to make the
// allocation fail.
extern void *(*allocate_zeroed)(std::size_t count, std::size_t size);

static_assert(sizeof(State::Node) == 32, "one node record per half cache line");

// Releases the working block; the array pointers become null so that the
// printers of the module state never read freed memory.
void release_working_arrays();

// Step "Check" shared by both algorithms, in two halves around the
// allocation of the zero-filled working arrays (with t and new_t when
// with_durations).  The first tests nnodes, narcs and every node number
// (codes 3, 4, 6) and needs no memory; the second (run only when
// verbosemode >= 0) tests that every node is the tail of an arc (code 1).
// Both print their texts when verbosemode > 0.
// *allocated tells whether the arrays are held (the caller releases them
// when it stops on a code).  Returns a HOWARD_* code, HOWARD_NO_MEMORY
// when the allocation failed.
int check_and_allocate(bool with_durations, bool *allocated);

// Step "Inverse": the policy's predecessor lists, rebuilt from state.pi
// (which is also copied into the records' succ); it also clears the marks
// (visited, color) of the value determination, which must come next.  When verbosemode is 0 the
// lists leave out the leaves of the policy graph (the nodes that no policy
// leads to, has_pred = 0): the value determination sets their bias in the
// order of the nodes instead of walking to each one (same values).
void build_inverse();

// Howard, silent: marks the nodes that some arc enters and lists them,
// and counts each node's policy predecessors.  From then on build_inverse
// and the value determination pass over the records of those nodes only
// (the others keep has_pred = 0 and inv_first = inv_next = -1; the update
// keeps the counts, and pi and weight stand for their succ and c); the
// results are the same.
// Call after the first build_inverse.
void list_entered_nodes();

// Copies the records' c into `out` (nnodes doubles), for the printers,
// which take the policy's weights as an array.
void gather_weights(double *out);

// Step "Value determination": colours the components of the policy
// graph, finds each circuit and its mean, and sets chi and v.  With
// durations the mean is weight over duration; a circuit of non-positive
// (or NaN) duration stops it with code 2.  Returns a HOWARD_* code.
int determine_value(bool with_durations);

// Step "Improvement": builds new_pi, new_c (new_t) from the current chi
// and v; returns true when some node changed its arc.
bool improve(bool with_durations);

// The check after the iteration has stopped.  The tolerance comes from
// the spread of all the weights, so a few very negative finite weights
// ("forbidden" arcs) make it so large that it hides gains, and with them a
// better cycle time.  The check runs the bias test once more with a
// tolerance per arc (never above epsilon, and above what rounding can
// add up to at the magnitude of the policy's numbers); when some arc passes it, that tolerance becomes the rule of the
// bias step (arc_tolerance) and it returns true: the caller iterates on.
// Inputs whose gains are all zero or above epsilon are not touched.
bool tighten_tolerance(bool with_durations);

// Step "Update": the improved policy becomes the current one; only the
// changed nodes are written.  The previous bias that the next value
// determination keeps at the reference nodes is v itself (v_old is
// only the improvement's running best).
void update_policy(bool with_durations);

// Step "End", once the iteration has stopped: releases the working arrays
// and returns HOWARD_ITERATION_LIMIT (its texts printed) when the limit
// stopped it, otherwise HOWARD_OK.
int finish_iterations();

} // namespace tavolib::policy
