/* tavolib/linalg.h -- part of tavolib.h; include that instead. */
#ifndef TAVOLIB_LINALG_H
#define TAVOLIB_LINALG_H

#ifdef __cplusplus
extern "C" {
#endif

/* ================================================================== */
/* Dense max-plus linear algebra on column-major arrays of doubles      */
/* ================================================================== */

/*
 * Max-plus: the sum is the maximum, the product the ordinary sum, the zero
 * is minus infinity and the unit 0; plus infinity marks an unbounded
 * closure entry.  Entry (i, j) of an m-row matrix is at i + j*m (0-based).
 * Input arrays are only read.  Output arrays written by a function must not
 * overlap its inputs unless the contract says so.
 *
 * The functions that hand out a buffer through `double **out` allocate it
 * with malloc(); the caller releases it with free().  On failure nothing is
 * handed out and *out is left as it was.  Failures print their text on
 * standard output and are reported through the result; no function ends
 * the process.  The texts of the spans, bases and solvers are printed on
 * every call: there is no quiet mode.
 */

/* C = A (x) B: A is m x p, B is p x n, C (m x n) is written.  With p = 0
 * every entry of C is minus infinity (the empty max-plus sum). */
void product(const double *A, int m, int p, const double *B, int n, double *C);
/* out[j] = row r (0 <= r < m) of A (x) B, for j = 0 .. n-1; out holds n
 * values.  With p = 0 every value is minus infinity. */
void product_line(int r, const double *A, int m, int p, const double *B, int n,
                  double *out);
/* x*: plus infinity when x > 0, otherwise 0. */
double scalar_star(double x);
/* a (+) (b (x) c (x) d), never adding opposite infinities: a when one of
 * b, c, d is minus infinity, plus infinity when one of them is plus
 * infinity, otherwise max(a, b + c + d). */
double secure_max_add(double a, double b, double c, double d);
/* C = A* = I (+) A (+) A^2 (+) ... for the n x n matrix A.  C may be A
 * itself (computed in place); otherwise the two must not overlap. */
void matrix_star(const double *A, int n, double *C);
/* C = A+ = A (+) A^2 (+) ...; same contract as matrix_star. */
void matrix_plus(const double *A, int n, double *C);
/* The greatest of the m x n entries of A; minus infinity when A is empty. */
double norm(const double *A, int m, int n);

/* 1 when b (m values) lies in the max-plus span of the n columns of the
 * m x n matrix A within eps, 0 when it does not, -1 when a size is
 * negative or the work memory cannot be had (text printed). */
int in_span(const double *A, int m, int n, const double *b, double eps);
/* 1 when every column of B (m x q) lies in the span of the columns of A
 * (m x p) within eps, 0 otherwise, -1 as in_span. */
int include_span(const double *A, int m, int p, const double *B, int q,
                 double eps);
/* A generating family of the span of A (m x n, n >= 1) without redundant
 * columns, by a first filtering pass and a pruning pass: on success
 * returns 0, *out receives an m x *k buffer and *k its column count
 * (k >= 1).  Returns nonzero (text printed) when n < 1, m < 0 or memory
 * cannot be had.  Prints its trace lines on every call. */
int weakbasis(const double *A, int m, int n, double **out, int *k, double eps);
/* As weakbasis, in one pass that prunes at each inserted column. */
int weakbasis2(const double *A, int m, int n, double **out, int *k, double eps);
/* Generators of {x : a (x) x = b (x) x} within eps, one per accepted pair
 * (i, j) of indices (a and b hold n values each): returns 0 with *k the
 * number of columns and, when *k > 0, *out an n x *k buffer (left unset
 * when *k = 0).  Nonzero (text printed) when n < 0 or memory cannot be
 * had. */
int rowbasis(const double *a, int n, const double *b, double **out, int *k,
             double eps);
/* As rowbasis, returning the count k (or -1 on failure); *out always
 * receives the work buffer of n*n*n doubles, of which the first k columns
 * (n rows each) are the generators, even when k = 0. */
int rowbasis2(const double *a, int n, const double *b, double **out, double eps);
/* As rowbasis2, with every generator x mapped through the r x n matrix P
 * and normalised: the columns are P (x) x shifted by -a_i.  Returns k (or
 * -1); *out always receives a buffer of r*n*n doubles whose first k
 * columns (r rows each) are the results. */
int rowbasis3(const double *a, int n, const double *b, int r, const double *P,
              double **out, double eps);

/* Generators of the solutions of A (x) C (x) y = B (x) C (x) y mapped
 * through C (n x g), for the m x n matrices A and B, one row at a time.
 * Returns k >= 1 with *out an n x k buffer, 0 when only minus infinity
 * solves the system or when m, n or g is not positive (*out unset), or -1
 * on allocation failure.  Prints its trace on every call.  With C the
 * n x n identity and g = n it solves A (x) x = B (x) x. */
int solve(const double *A, int m, int n, const double *B, const double *C, int g,
          double **out, double eps);
/* Generators of the solutions of A (x) x = B (x) x (A and B both m x n),
 * reduced with weakbasis2 after each row.  Returns k >= 1 with *out an
 * n x k buffer, 0 for an empty solution set or m or n not positive (*out
 * unset), -1 on allocation failure. */
int solve2(const double *A, int m, int n, const double *B, double **out,
           double eps);
/* As solve2, with the product by the current generators folded into
 * rowbasis3, so that every generator comes out normalised. */
int solve3(const double *A, int m, int n, const double *B, double **out,
           double eps);

/* Prints M (rows x columns) row by row, each entry as "%g\t", each row
 * ended by "\n". */
void print_matrix(const double *M, int rows, int columns);
/* Prints the length values of v on one line, each as "%g\t", then "\n". */
void print_vector(const double *v, int length);

/* Testing hook: makes the nth allocation of the dense linear algebra from
 * now on fail (1 is the next one); 0 or a negative value turns failures
 * off.  The count covers every buffer these functions allocate. */
void linalg_fail_allocation(int nth);
/* Testing hook: 1 while a failure set by linalg_fail_allocation has not
 * been reached yet, so a test knows whether a call met it. */
int linalg_failure_pending(void);

/* ---- host functions (rows 4 to 14 of maxplusc_) ---------------------- */

/* Each reads its arguments from the host stack, runs its algorithm and
 * names its output; `name` (of length name_len) is the host name of the
 * row, used in the host's argument-count messages.  Always return 0;
 * failures are reported to the host. */
int isparse2full(char *name, unsigned long name_len);
int iin_span(char *name, unsigned long name_len);
int iweakbasis(char *name, unsigned long name_len);
int iinclude_span(char *name, unsigned long name_len);
int iproduct(char *name, unsigned long name_len);
int irowbasis(char *name, unsigned long name_len);
int isolve2(char *name, unsigned long name_len);
int isolve3(char *name, unsigned long name_len);
int iweakbasis2(char *name, unsigned long name_len);
int istar(char *name, unsigned long name_len);
int iplus(char *name, unsigned long name_len);

#ifdef __cplusplus
}
#endif

#endif
