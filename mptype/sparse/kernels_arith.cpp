// Sparse max-plus kernels with a full or merged result: the sum, the
// products with one full operand, the dual product, the right
// residuation, conversion to full form and the product with maximising
// entries.
#include "include/tavolib/sparse.h"
#include "mptype/sparse/kernels_internal.h"

#include "linalg/fast/threads.h"

#include <algorithm>
#include <cmath>

using tavo::sparse::keep_max;
using tavo::sparse::keep_min;
using tavo::sparse::Rows;
using tavo::sparse::times;

namespace {

// Sets every element of the full ma x nb block c (leading dimension ldc).
void fill(double *c, long ldc, int ma, int nb, double z) {
    for (int j = 0; j < nb; ++j)
        std::fill(c + j * ldc, c + j * ldc + ma, z);
}

// Full A (lda) times sparse B into full C with `combine` as the sum.
template <class Combine>
void full_times_sparse(int ma, int na, int nb, const double *a, long lda, const double *b,
                       const int *indb, double *c, long ldc, double z, Combine combine) {
    fill(c, ldc, ma, nb, z);
    const double zero = mpconst_.pczero;
    const Rows rows(na, indb);
    long k = 0;
    for (int l = 0; l < na; ++l)
        for (int e = 0; e < rows.count[l]; ++e, ++k) {
            const double v = b[k];
            const double *al = a + l * lda;
            double *cj = c + (rows.column[k] - 1) * ldc;
            for (int i = 0; i < ma; ++i)
                cj[i] = combine(cj[i], times(al[i], v, zero));
        }
}

} // namespace

extern "C" void mpdspasp_(int *m, int *n, double *a, int *nela, int *inda, double *b, int *nelb,
                          int *indb, double *c, int *nelc, int *indc, int *ierr) {
    (void)n;
    (void)nela;
    (void)nelb;
    const int rows = *m;
    const long cap = *nelc;
    const Rows ra(rows, inda), rb(rows, indb);
    int *ccount = indc, *ccol = indc + rows;
    *ierr = 0;
    std::fill(ccount, ccount + rows, 0);
    long ka = 0, kb = 0, k = 0; // next entry of A, of B, next free slot of C
    auto store = [&](int col, double v) {
        if (k >= cap)
            return false;
        ccol[k] = col;
        c[k++] = v;
        return true;
    };
    for (int i = 0; i < rows; ++i) {
        const long row_start = k;
        const long enda = ka + ra.count[i], endb = kb + rb.count[i];
        for (; ka < enda; ++ka) {
            const int ja = ra.column[ka];
            bool stored = false;
            while (kb < endb && rb.column[kb] <= ja) {
                const int jb = rb.column[kb];
                if (jb < ja) {
                    if (!store(jb, b[kb]))
                        return void(*ierr = 1);
                    ++kb;
                } else {
                    if (!store(ja, a[ka] >= b[kb] ? a[ka] : b[kb]))
                        return void(*ierr = 1);
                    ++kb;
                    stored = true;
                    break;
                }
            }
            if (!stored && !store(ja, a[ka]))
                return void(*ierr = 1);
        }
        for (; kb < endb; ++kb)
            if (!store(rb.column[kb], b[kb]))
                return void(*ierr = 1);
        ccount[i] = int(k - row_start);
    }
    *nelc = int(k);
}

extern "C" void mpdsmsp_(int *ma, int *na, int *nb, double *a, int *lda, double *b, int *nelb,
                         int *indb, double *c, int *ldc, double *z) {
    (void)nelb;
    full_times_sparse(*ma, *na, *nb, a, *lda, b, indb, c, *ldc, *z, keep_max);
}

extern "C" void mndsmsp_(int *ma, int *na, int *nb, double *a, int *lda, double *b, int *nelb,
                         int *indb, double *c, int *ldc, double *z) {
    (void)nelb;
    full_times_sparse(*ma, *na, *nb, a, *lda, b, indb, c, *ldc, *z, keep_min);
}

// One element of sparse A times full B: start (+) the row's products
// with the column b, in storage order.
static double row_times_column(const double *a, const int *column, long begin, long end,
                               const double *b, double start, double zero) {
    double acc = start;
    for (long k = begin; k < end; ++k)
        acc = keep_max(acc, times(a[k], b[column[k] - 1], zero));
    return acc;
}

namespace {

// Rows [i0, i1) of C(:, j) for sparse A (entries from k0 on) times full
// B: each element starts from `start` and takes its row's products with
// the column in storage order.
void rows_times_column(const double *a, const Rows &rows, int i0, int i1, long k0, const double *bj,
                       double *cj, double start, double zero, bool plain_sums) {
    long k = k0;
    for (int i = i0; i < i1; ++i) {
        const long begin = k, end = k + rows.count[i];
        bool exact = !plain_sums;
        double acc = start;
        for (; !exact && k < end; ++k) {
            const double t = a[k] + bj[rows.column[k] - 1];
            if (__builtin_expect(t != t, 0))
                exact = true;
            acc = t > acc ? t : acc;
        }
        if (exact)
            acc = row_times_column(a, rows.column, begin, end, bj, start, zero);
        cj[i] = acc;
        k = end;
    }
}

// Products (entries times columns of B) below which the product stays on
// one thread: waking the workers costs about a millisecond here.
constexpr long kThreadWork = 1L << 21;
// Row slices per thread, so that a slow thread holds up less.
constexpr int kSlicesPerThread = 4;
constexpr int kMostSlices = 1024;

} // namespace

extern "C" void mpdspms_(int *ma, int *na, int *nb, double *a, int *nela, int *inda, double *b,
                         int *ldb, double *c, int *ldc, double *z) {
    (void)na;
    const int m = *ma, ncols = *nb;
    const long lb = *ldb, lc = *ldc, nel = *nela;
    const double zero = mpconst_.pczero, start = *z;
    const Rows rows(m, inda);
    // With an infinite PCZERO the plain sum is the product wherever it is
    // a number, and without NaN ">" picks what ">=" keeps: a row that
    // meets no NaN is done with the short loop, any other again in full.
    const bool plain_sums = std::isinf(zero) && start == start;
    // Every element of C is one row's loop over its entries, whichever
    // thread runs it: slices of rows with about as many entries each go
    // to the threads, and within a slice, column by column of B (one
    // column stays in cache).
    const int threads = tavo::fast::thread_count();
    int slices = 1;
    if (threads > 1 && nel * long(ncols) >= kThreadWork && m > 1)
        slices = std::min({threads * kSlicesPerThread, kMostSlices, m});
    int first_row[kMostSlices + 1];
    long first_entry[kMostSlices + 1];
    first_row[0] = 0;
    first_entry[0] = 0;
    long k = 0;
    int cut = 1;
    for (int i = 0; i < m && cut < slices; ++i) {
        k += rows.count[i];
        if (k * slices >= nel * cut) {
            first_row[cut] = i + 1;
            first_entry[cut] = k;
            ++cut;
        }
    }
    slices = cut;
    first_row[slices] = m;
    first_entry[slices] = nel;
    auto slice = [&](std::ptrdiff_t s) {
        for (int j = 0; j < ncols; ++j)
            rows_times_column(a, rows, first_row[s], first_row[s + 1], first_entry[s], b + j * lb, c + j * lc,
                              start, zero, plain_sums);
    };
    tavo::fast::parallel_for(slices, slice);
}

extern "C" void mpdspdrsp_(int *ma, int *na, int *nb, double *a, int *nela, int *inda, double *b,
                           int *nelb, int *indb, int *w1, double *bt, int *w2, int *indbt,
                           double *af, double *c, int *ldc, double *z) {
    // The negated transpose of B (nb x na) into (bt, indbt), na x nb, by
    // counting: w1 the row starts of the transpose, w2 their cursors.
    const int rows_b = *nb, cols_b = *na, nel = *nelb;
    const Rows rb(rows_b, indb);
    std::fill(w1, w1 + cols_b + 1, 0);
    for (int k = 0; k < nel; ++k)
        ++w1[rb.column[k]];
    for (int l = 0; l < cols_b; ++l) {
        indbt[l] = w1[l + 1];
        w1[l + 1] += w1[l];
    }
    std::copy(w1, w1 + cols_b, w2);
    int *tcol = indbt + cols_b;
    long k = 0;
    for (int j = 0; j < rows_b; ++j)
        for (int e = 0; e < rb.count[j]; ++e, ++k) {
            const int slot = w2[rb.column[k] - 1]++;
            tcol[slot] = j + 1;
            bt[slot] = -b[k];
        }
    int m = *ma, full_rows = *ma;
    mpdspful_(&m, na, a, nela, inda, af);
    mndsmsp_(ma, na, nb, af, &full_rows, bt, nelb, indbt, c, ldc, z);
}

extern "C" void mpdspful_(int *m, int *n, double *a, int *nel, int *ind, double *r) {
    (void)nel;
    const int rows = *m;
    const Rows rs(rows, ind);
    fill(r, rows, rows, *n, mpconst_.pczero);
    long k = 0;
    for (int i = 0; i < rows; ++i)
        for (int e = 0; e < rs.count[i]; ++e, ++k)
            r[i + long(rs.column[k] - 1) * rows] = a[k];
}

extern "C" void mpwspful_(int *m, int *n, double *ar, double *as, int *nel, int *ind, double *rr,
                          double *rs) {
    mpdspful_(m, n, ar, nel, ind, rr);
    mpdspful_(m, n, as, nel, ind, rs);
}

extern "C" void mpdspmas_(int *m, int *n, double *a, int *nel, int *ind, double *x, double *y,
                          double *z, double *p, int *indp, double *w) {
    (void)n;
    (void)nel;
    const int rows = *m;
    const Rows rs(rows, ind);
    long k = 0;
    for (int i = 0; i < rows; ++i) {
        int column = 1;
        double best = *z, chosen = mpconst_.pczero;
        const long end = k + rs.count[i];
        if (k < end) {
            column = rs.column[k];
            // Epsilon absorbs (top times epsilon is epsilon, not NaN), as
            // in the product S * x this one shares its y with.
            const double zero = mpconst_.pczero;
            best = times(a[k], x[column - 1], zero);
            chosen = a[k];
            for (++k; k < end; ++k) {
                const double s = times(a[k], x[rs.column[k] - 1], zero);
                if (!(best >= s)) {
                    best = s;
                    column = rs.column[k];
                    chosen = a[k];
                }
            }
        }
        y[i] = best;
        w[i] = chosen;
        indp[i] = 1;
        indp[rows + i] = column;
        p[i] = 1.0;
    }
}
