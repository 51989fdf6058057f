/* tavolib/algorithms.h -- part of tavolib.h; include that instead. */
#ifndef TAVOLIB_ALGORITHMS_H
#define TAVOLIB_ALGORITHMS_H

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Howard and Semi-Howard policy iteration ------------------------ */

/* Result codes of Howard and Semi_Howard.  Codes 0 to 5 are those of the
 * algorithm itself; 6 to 8 are checks added so that a bad argument is
 * reported instead of read out of bounds. */
enum {
    HOWARD_OK = 0,
    HOWARD_EMPTY_ROW = 1,           /* a node is the tail of no arc */
    HOWARD_NONPOSITIVE_CIRCUIT = 2, /* Semi_Howard: a policy circuit of total
                                       duration <= 0 (or NaN) */
    HOWARD_BAD_NNODES = 3,          /* nnodes <= 0 (tested first) */
    HOWARD_BAD_NARCS = 4,           /* narcs <= 0 */
    HOWARD_ITERATION_LIMIT = 5,     /* HOWARD_MAX_ITERATIONS reached */
    HOWARD_ARC_OUT_OF_RANGE = 6,    /* a tail or head outside 0..nnodes-1 */
    HOWARD_NO_MEMORY = 7,           /* the working arrays could not be had */
    HOWARD_NO_COMPARABLE_ARC = 8,   /* Semi_Howard: every arc of some node has
                                       a weight per duration that is NaN */
    HOWARD_STOPPED = 9              /* the caller's stop flag was raised
                                       (tavolib/stop.h); results unset */
};

/* Iteration limit of both algorithms. */
#define HOWARD_MAX_ITERATIONS 1000

/* Howard: policy iteration on the weighted digraph (ij, A) with nnodes
 * nodes and narcs arcs.  ij holds 2*narcs 0-based node numbers (tail then
 * head of arc k at ij[2k], ij[2k+1]); A holds the narcs weights.  The
 * order of the arcs breaks every tie.
 *   chi, v: nnodes doubles to fill: the cycle time of each node (the
 *           greatest circuit mean it reaches) and a bias vector, so that
 *           max_j (A(i,j) + v(j)) = chi(i) + v(i) within the tolerance.
 *   pi:     nnodes ints to fill: the head chosen at each node (0-based).
 *   NIterations: iterations run, the last one (which changed nothing)
 *           included; NComponents: components of the final policy graph.
 *   verbosemode: 0 silent; > 0 traces to standard output, > 1 more; < 0
 *           silent and skips the up-front successor check (a node without
 *           an arc is then still reported, by code 1, after the initial
 *           policy).
 * Returns a HOWARD_* code.  Checks come in this order: nnodes (3), narcs
 * (4), node numbers (6), successors (1); on those codes NIterations is 0
 * and chi, v, pi, NComponents are not written.  On code 5 they hold the
 * last iteration.  On code 7 "error in Howard... memory allocation
 * failed..." is printed.  All arrays belong to the caller; ij and A are
 * only read and must hold 2*narcs and narcs entries.  The working arrays
 * (65 bytes per node, 81 for Semi_Howard) are allocated and released by
 * the call.  Not reentrant: the arguments and working arrays live in one
 * module state shared with Semi_Howard. */
int Howard(const int *ij, const double *A, int nnodes, int narcs,
           double *chi, double *v, int *pi, int *NIterations,
           int *NComponents, int verbosemode);

/* Semi_Howard: Howard for arcs that also carry a duration tau[k] (narcs
 * doubles): the cycle time of a circuit is its total weight over its total
 * duration.  Same arguments and results as Howard, plus code 2 when a
 * circuit of a policy has a total duration that is not positive (chi, v
 * and NComponents then hold what the interrupted value determination wrote)
 * and code 8 when every arc of some node has a NaN weight per duration
 * (NaN weight or duration, or both infinite), which no comparison could
 * ever choose.  tau belongs to the caller and is only read. */
int Semi_Howard(const int *ij, const double *A, const double *tau,
                int nnodes, int narcs, double *chi, double *v, int *pi,
                int *NIterations, int *NComponents, int verbosemode);

/* Howard_Bad_Arc: index (0-based) of the first arc whose tail or head lies
 * outside base..base+nnodes-1, or -1 when all are in range (also when
 * narcs <= 0).  base is 0 for the numbering of this header, 1 for the
 * host's.  ij holds 2*narcs ints and is only read. */
int Howard_Bad_Arc(const int *ij, int nnodes, int narcs, int base);

/* Import_Arguments: stores Howard's ten arguments in the module state, as
 * Howard does at its start.  Semi_Import_Arguments: the same for the
 * eleven arguments of Semi_Howard.  Nothing is copied: the pointers must
 * stay valid while the module state is used. */
void Import_Arguments(const int *ij, const double *A, int nnodes, int narcs,
                      double *chi, double *v, int *pi, int *NIterations,
                      int *NComponents, int verbosemode);
void Semi_Import_Arguments(const int *ij, const double *A, const double *tau,
                           int nnodes, int narcs, double *chi, double *v,
                           int *pi, int *NIterations, int *NComponents,
                           int verbosemode);

/* Epsilon: writes to *result the tolerance of the bias comparisons,
 * (max - min + 1) * 1e-9 over the finite weights of A[0..narcs-1] (minus
 * infinity is no arc; infinities and NaN would make it infinite); 1e-9 when
 * there is none.  Prints the extremes when the module's verbosemode is
 * above 1.  Howard and Semi_Howard check the result against each arc's own
 * rounding when they stop, so a wide spread of weights cannot hide a
 * better cycle time. */
void Epsilon(const double *A, int narcs, double *result);

/* Show_Info, Semi_Show_Info: print the current iteration of the module
 * state (iteration number, policy, chi, v) when its verbosemode is above
 * 0; print nothing when no computation is running. */
void Show_Info(void);
void Semi_Show_Info(void);

/* Printers to standard output of a policy (head and weight, and duration
 * for the semi form, of each node), a vector, and an arc list (0-based).
 * Arrays are only read; NULL arrays print nothing. */
void Display_Policy(const int *pi, const double *c, int nnodes);
void Display_Semi_Policy(const int *pi, const double *c, const double *t,
                         int nnodes);
void Display_Vector(int nnodes, const double *vector);
void Display_Sparse_Matrix(int narcs, const int *ij, const double *A);
void Display_Semi_Sparse_Matrix(int narcs, const int *ij, const double *A,
                                const double *tau);

/* ---- Karp's maximal cycle mean ------------------------------------- */

/* Error codes of Karp_Checked, Karp_Big_Checked and FordBellman.  Every
 * code prints one line (or, for memory, a few) to standard output. */
enum {
    TAVOLIB_PATH_OK = 0,
    TAVOLIB_PATH_POSITIVE_CIRCUIT = 1,  /* FordBellman only */
    TAVOLIB_PATH_START_OUT_OF_RANGE = 2,
    TAVOLIB_PATH_BAD_NNODES = 3,        /* nnodes < 1 (Karp) */
    TAVOLIB_PATH_BAD_NARCS = 4,         /* narcs < 0 */
    TAVOLIB_PATH_ARC_OUT_OF_RANGE = 5,  /* a tail or head outside 0..nnodes-1 */
    TAVOLIB_PATH_BAD_WEIGHT = 6,        /* NaN or +Inf weight (Karp) */
    TAVOLIB_PATH_NO_MEMORY = 7,         /* table too large or allocation failed */
    TAVOLIB_PATH_STOPPED = 8            /* Karp: the caller's stop flag was raised
                                           (tavolib/stop.h) */
};

/* Karp: the greatest mean weight of a circuit reachable from node s of the
 * digraph (ij, A) with nnodes nodes and narcs arcs (ij: 2*narcs 0-based
 * node numbers, tail then head per arc; A: narcs weights).  Writes the
 * mean to *result, or minus infinity when s reaches no circuit.  Needs
 * (nnodes+1) * nnodes doubles at once; when that is more than the machine
 * can hold it says so and suggests Karp_Big.  On any error *result is NaN
 * and a message is printed to standard output.  The arrays belong to the
 * caller and are only read.  Weights of minus infinity stand for absent
 * arcs; NaN and plus infinity are rejected. */
void Karp(const int *ij, const double *A, int nnodes, int narcs, int s,
          double *result);
/* Karp_Big: the same result as Karp, bit for bit, in linear memory
 * (4 * nnodes doubles and an index of the arcs, about 12 bytes per arc and
 * 24 per node) and about twice the time.  Karp needs that index too. */
void Karp_Big(const int *ij, const double *A, int nnodes, int narcs, int s,
              double *result);
/* As Karp and Karp_Big, returning TAVOLIB_PATH_OK or the error code; checks
 * nnodes, narcs, s, every node number of ij and every weight first.
 * One rule for the result: the _Checked forms write *result only on
 * success (on an error it keeps what the caller put there, the code says
 * why); Karp and Karp_Big, which return no code, write NaN on an error. */
int Karp_Checked(const int *ij, const double *A, int nnodes, int narcs, int s,
                 double *result);
int Karp_Big_Checked(const int *ij, const double *A, int nnodes, int narcs,
                     int s, double *result);
/* Karp_Table_Fits: 1 when Karp's (nnodes+1) * nnodes table is a sane size
 * for this machine (at most half of its physical memory), else 0. */
int Karp_Table_Fits(int nnodes);

/* ---- Bellman-Ford longest paths ------------------------------------- */

/* FordBellman: greatest path weights from node s by passes over every arc
 * in list order (relaxations take effect at once), at most nnodes passes;
 * a pass that changes nothing ends the loop and is counted.
 *   dist:   nnodes doubles to fill; minus infinity where s reaches nothing.
 *   pred:   nnodes ints; pred[x] = tail of the arc that last raised
 *           dist[x], pred[s] = s; entries of unreached nodes are left as
 *           they were (fill them first if a marker is wanted).
 *   passes: the number of passes run.
 * Returns TAVOLIB_PATH_OK; TAVOLIB_PATH_POSITIVE_CIRCUIT when nnodes passes all
 * changed something (dist and pred then hold the last pass); or, before
 * anything is written, TAVOLIB_PATH_START_OUT_OF_RANGE (also for nnodes < 1),
 * TAVOLIB_PATH_BAD_NARCS, TAVOLIB_PATH_ARC_OUT_OF_RANGE.  The passes skip
 * the arcs that cannot change anything (same results, predecessors and pass
 * count), which takes nnodes bytes, or for a list sorted by tail a few
 * vectors of nodes; without that memory the plain passes run.  Long arc
 * lists are checked on the dense kernels' threads (tavo_fast_set_threads). */
int FordBellman(const int *ij, const double *A, int nnodes, int narcs, int s,
                double *dist, int *pred, int *passes);
/* FordBellman_Quiet: FordBellman without its lines on standard output, for
 * callers that report the code in their own words. */
int FordBellman_Quiet(const int *ij, const double *A, int nnodes, int narcs, int s,
                      double *dist, int *pred, int *passes);

/* ---- Random generators, LP file and printers ------------------------- */

/* The 15-bit generator behind the Make_Rand_* functions: a linear
 * congruential sequence, the same for the same seed on every platform.
 * The seed is 1 until set.  Rand_15 returns the next draw, 0..32767. */
void Set_Rand_Seed(unsigned int seed);
int Rand_15(void);

/* Make_Rand_Sparse_Matrix: fills nnodes*d arcs, d per node in node order:
 * ij[2k] = x, ij[2k+1] = floor(nnodes * r / 32768), A[k] = r * 100 / 32768
 * (two draws per arc).  Nothing is written when nnodes or d is below 1.
 * The caller provides ij (2*nnodes*d ints) and A (nnodes*d doubles). */
void Make_Rand_Sparse_Matrix(int nnodes, int d, int *ij, double *A);
/* As above, with a third draw per arc: tau[k] = (r + 1) * 100 / 32768,
 * a duration in (0, 100].  tau holds nnodes*d doubles. */
void Semi_Make_Rand_Sparse_Matrix(int nnodes, int d, int *ij, double *A,
                                  double *tau);
/* Make_Rand_Min_Max: a random min-max function: counts[x] = d for each of
 * the nnodes nodes, then for each node x, group g = 0..d-1 and each of
 * r_count arcs: tail x, head floor(nnodes * r / 32768), weight
 * floor(2 * r / 32768) (0 or 1), group[k] = g.  ij: 2*nnodes*d*r_count
 * ints; A, group: nnodes*d*r_count entries; counts: nnodes ints.  Nothing
 * is written when nnodes < 1, d < 0 or r_count < 0. */
void Make_Rand_Min_Max(int nnodes, int d, int r_count, int *ij, double *A,
                       int *group, int *counts);

/* Generate_lp_file: prints to standard output the linear program of the
 * cycle-mean problem of the arc list: "PROBLEM DESCRIPTION", "t-z;" and
 * one constraint line per arc.  Prints only the header when narcs < 1.
 * As for every printer below, NULL arrays print nothing. */
void Generate_lp_file(int narcs, const int *ij, const double *A);
/* Display_Max_Policy: "pi(i)=pi[i]" per node, to standard output. */
void Display_Max_Policy(const int *pi, int nnodes);
/* Display_Vector_String: per element the label, printed as it is (never
 * as a format; a NULL label is left out), then "(i)= value". */
void Display_Vector_String(int nnodes, const double *vector, const char *label);
/* Display_Min_Max_Function: the arcs of a min-max function with their
 * groups, between "DISPLAYING THE MINMAX FUNCTION" and "DONE". */
void Display_Min_Max_Function(int count, const int *ij, const double *A,
                              const int *group);

#ifdef __cplusplus
}
#endif

#endif
