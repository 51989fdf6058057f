// sparse_routines.h -- the workers behind the host's sparse structure
// routines (host/vembra_numerics.h, section "sparse structure"), with the
// value of an unstored position as a parameter.  The exported routines
// serve the max-plus gateway and pass minus infinity; the language's plain
// sparse values pass 0.  All arrays are in the kernel form; nothing here
// allocates.
#pragma once

namespace vembra::sparse {

// Values of one operand: first parts, and second parts or none (real).
struct Parts {
    const double *r = nullptr;
    const double *s = nullptr;
};

// Where a routine writes a sparse result: the index array (rows counts
// first), first parts and, for a complex result, second parts.  `cap` is
// the number of entries the arrays hold.
struct Out {
    int *ind = nullptr;
    double *r = nullptr;
    double *s = nullptr;
    int cap = 0;
};

// An index list: `count` numbers at `at`, or all of 1..size (count < 0).
struct Index {
    const int *at = nullptr;
    int count = -1;
};

// R <- A(rows, cols), numbers within 1..m and 1..n (repeats allowed, any
// order); *mr, *nr <- R's size.  work: m + n + 2 integers.  Returns 0, 1
// when out.cap is too small, 2 when a number lies outside A.
int extract(int m, int n, Parts a, const int *ind, Index rows, Index cols, Out out, int *mr,
            int *nr, int *count, int *work);

// R <- A with R(rows, cols) = B, R mr x nr.  B full (b_ind null): mb * nb
// values column by column (one value is repeated over the block); an
// element equal to `zero` in both parts is left out.  B sparse (b_ind
// set): mb x nb in kernel form, its stored entries kept as they are.
// Returns 0, 1 when out.cap is too small, 2 when the lists or B do not fit;
// *count <- the stored entries.
int insert(int ma, int na, Parts a, const int *a_ind, Index rows, Index cols, int mb, int nb,
           Parts b, const int *b_ind, int mr, int nr, Out out, int *count, double zero);

// Element-wise a == b (equal) or a <> b, into a boolean sparse result of
// A's shape (B's when A has one element).  A full operand has a_ind null
// and m * n values; an unstored position holds `zero`.  Returns 0, 1 when
// cap is too small, 2 when the shapes do not agree; *count <- entries.
int compare(bool equal, int ma, int na, Parts a, const int *a_ind, int mb, int nb, Parts b,
            const int *b_ind, int *out_ind, int cap, int *count, double zero);

} // namespace vembra::sparse
