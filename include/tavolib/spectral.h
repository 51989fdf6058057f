/* tavolib/spectral.h -- part of tavolib.h; include that instead.
 *
 * Spectral theory of max-plus matrices: eigenvalues and eigenvectors, the
 * critical graph, cyclicity, transients, trajectories and LaTeX output.
 *
 * One convention everywhere: a matrix A drives the system
 *     x(k+1) = A (x) x(k),   x_i(k+1) = max_j (A(i,j) + x_j(k)),
 * so entry A(i,j) is the delay from event j to event i: the arc j -> i of
 * the precedence graph.  Howard is run on the reversed arcs (tail i, head
 * j), where "the cycle time node i reaches" is the growth rate of x_i(k).
 * Entries of minus infinity (epsilon) are absent arcs.
 */
#ifndef TAVOLIB_SPECTRAL_H
#define TAVOLIB_SPECTRAL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A max-plus matrix by rows, 0-based: the entries of row i are
 * col[e], val[e] for row_start[i] <= e < row_start[i+1]; row_start holds
 * rows+1 offsets from 0.  A column may repeat inside a row (the greatest
 * value counts).  Every array belongs to the caller and is only read. */
typedef struct {
    int rows, cols;
    const int *row_start;
    const int *col;
    const double *val;
} Mp_Rows;

/* Result codes of the functions below. */
enum {
    MP_SPECTRAL_OK = 0,
    MP_SPECTRAL_BAD_SHAPE = 1,       /* not square (or sizes do not fit), or empty */
    MP_SPECTRAL_BAD_INDEX = 2,       /* row_start not increasing, or a column out of range */
    MP_SPECTRAL_BAD_ENTRY = 3,       /* an entry (or x0, u) is NaN or +Inf */
    MP_SPECTRAL_NO_MEMORY = 4,
    MP_SPECTRAL_ITERATION_LIMIT = 5, /* Howard's iteration limit */
    MP_SPECTRAL_STOPPED = 6,         /* the stop flag (tavolib/stop.h) was raised */
    MP_SPECTRAL_NOT_FOUND = 7,       /* Mp_Transient: no transient up to the limit */
    MP_SPECTRAL_TOO_LARGE = 8,       /* cyclicity beyond 2^31 - 1 */
    MP_SPECTRAL_OUT_OF_RANGE = 9     /* Mp_Eig, Mp_Critical: a finite entry above
                                        DBL_MAX / (8 n) in magnitude, where sums
                                        along a circuit could overflow */
};

/* Mp_Eig: the cycle time lambda[i] of every node (the greatest circuit
 * mean upstream of event i; minus infinity when none) and a vector v with
 *     (A (x) v)_i = lambda[i] + v[i]   for every node i,
 * (v[i] is minus infinity exactly where lambda[i] is).  For an irreducible
 * A every lambda[i] is the eigenvalue and v is Howard's bias.  For a
 * reducible one Howard's bias holds only inside each class of equal
 * cycle times; v is that bias plus K * lambda for the least K >= 0 that
 * makes the equation hold across classes too.  lambda and v: A->rows
 * doubles to fill.  *iterations (may be NULL): Howard's iterations.
 * Allocates the arc list (12 bytes per entry) and Howard's working arrays
 * and releases them; not reentrant (Howard's module state). */
int Mp_Eig(const Mp_Rows *A, double *lambda, double *v, int *iterations);

/* Mp_Check_Eig: *residual = max_i |(A (x) v)_i - (lambda[i] + v[i])|, where
 * two equal infinities differ by 0 and unequal ones by +Inf.  lambda holds
 * A->rows entries (repeat a scalar).  MP_SPECTRAL_BAD_ENTRY when v has
 * no finite entry (nothing is certified) or holds NaN or +Inf. */
int Mp_Check_Eig(const Mp_Rows *A, const double *lambda, const double *v,
                 double *residual);

/* Mp_Critical: the critical graph of A for the results of Mp_Eig: the
 * circuits whose mean is the greatest cycle time, max_i lambda[i].  They
 * are the circuits of the arcs (i, j) with lambda[i] = lambda[j] = that
 * maximum and A(i,j) + v[j] = lambda[i] + v[i] (within a tolerance of
 * 1e-9 relative to the entries' range).
 *   comp[i]:        A->rows ints: the strongly connected component of the
 *                   critical graph holding node i, 1..ncomp, or 0;
 *   critical_entry: one byte per entry of A: 1 when it is a critical arc;
 *   circuit_nodes, circuit_start: A->rows and A->rows + 1 ints: one
 *                   shortest critical circuit per component c (0-based),
 *                   nodes circuit_nodes[circuit_start[c] ..
 *                   circuit_start[c+1]-1], each followed by the next;
 *   *cyclicity:     lcm over the components of the gcd of their circuit
 *                   lengths (1 when there is no critical circuit).
 * *ncomp gets the number of components.  Linear in the size of A; its
 * working arrays (24 bytes per node) are allocated and released. */
int Mp_Critical(const Mp_Rows *A, const double *lambda, const double *v,
                int *comp, unsigned char *critical_entry, int *circuit_nodes,
                int *circuit_start, int *ncomp, long long *cyclicity);

/* Mp_Transient: the least K <= kmax with
 *     (A^(K+c))_ij = c * lambda[i] + (A^K)_ij   for all i, j
 * (x0 NULL), or, for the trajectory x(k) = A^k (x) x0,
 *     x_i(K+c) = c * lambda[i] + x_i(K)   for all i
 * (x0 given: A->rows entries).  Equality within 1e-9 relative, equal
 * infinities equal.  Once it holds at K it holds beyond (multiply by A).
 * c >= 1.  Keeps c + 1 powers: (c+1) * rows * rows doubles for the matrix,
 * (c+1) * rows for a trajectory; MP_SPECTRAL_NOT_FOUND past kmax. */
int Mp_Transient(const Mp_Rows *A, const double *lambda, int c,
                 const double *x0, int kmax, int *K);

/* Mp_Simulate: X (rows x (K+1), column-major) gets x(0) = x0, ...,
 * x(K) with x(k+1) = A (x) x(k) (+) B (x) u(k).  B (rows x q) and U (q x K,
 * column-major, column k is u(k)) may both be NULL.  Allocates nothing. */
int Mp_Simulate(const Mp_Rows *A, const double *x0, int K, const Mp_Rows *B,
                const double *U, double *X);

/* Mp_Latex: a rows x cols column-major matrix as a LaTeX pmatrix, minus
 * infinity as \varepsilon and plus infinity as +\infty, each number in
 * its shortest exact form.  Writes at most cap bytes with the final NUL
 * (nothing when cap is 0) and returns the length of the whole text, -1
 * when an entry is NaN (or a size negative), -2 when memory fails. */
long long Mp_Latex(int rows, int cols, const double *a, char *out, size_t cap);

#ifdef __cplusplus
}
#endif

#endif /* TAVOLIB_SPECTRAL_H */
