// The host's sparse max-plus complex arithmetic (sums, products and
// scaling of matrices in the sparse kernel form, parts as separate
// arrays), the integer sort with its permutation, and the permutation of
// values.  The max-plus zero is minus infinity; a real operand (flag 0)
// has no second-part array and counts as minus infinity there.
#include "host/vembra_numerics.h"

#include <algorithm>
#include <limits>

namespace {

// The sum's identity and the product's absorbing value. It is tested for explicitly in times
// because minus infinity plus plus infinity would give NaN.
constexpr double kZero = -std::numeric_limits<double>::infinity();

struct Complex {
    double r, s;
};

inline double times(double a, double b) { return (a == kZero || b == kZero) ? kZero : a + b; }
inline double keep_max(double c, double t) { return c >= t ? c : t; }

// Max-plus product of two-part values: the first part takes the larger of the like-part sums, the
// second the larger of the cross sums. For example (3, 1) times (2, 5) gives max(5, 6) = 6 and
// max(8, 3) = 8.
inline Complex times(Complex a, Complex b) {
    return {keep_max(times(a.r, b.r), times(a.s, b.s)), keep_max(times(a.r, b.s), times(a.s, b.r))};
}
inline Complex keep_max(Complex c, Complex t) { return {keep_max(c.r, t.r), keep_max(c.s, t.s)}; }

// Values of one operand, its second parts absent when real.
struct Parts {
    const double *r, *s;
    // A zero flag drops the second-part pointer, so at() never reads that array and supplies kZero
    // instead.
    Parts(const double *r_, const double *s_, const int *flag) : r(r_), s(*flag ? s_ : nullptr) {}
    Complex at(long k) const { return {r[k], s ? s[k] : kZero}; }
};

// x <- x(perm) in place, following each cycle once; a visited position
// is marked by negating its perm entry, and perm is restored after.
template <class T> void permute(T *x, int count, int *perm) {
    for (int start = 0; start < count; ++start) {
        if (perm[start] < 0)
            continue;
        // The cycle's first value is overwritten first, so it is held for the position that closes
        // the cycle. With x = {30, 10, 20} and perm = {2, 3, 1}, positions 0 and 1 receive 10 and
        // 20, then position 2 receives the held 30.
        const T held = x[start];
        int at = start;
        while (true) {
            const int from = perm[at] - 1;
            // Marking by sign works only because entries are 1-based: a 0 could not be negated.
            perm[at] = -perm[at];
            if (from == start) {
                x[at] = held;
                break;
            }
            x[at] = x[from];
            at = from;
        }
    }
    // Each position lies on exactly one cycle, so all entries are negative here and one negation
    // restores them.
    for (int k = 0; k < count; ++k)
        perm[k] = -perm[k];
}

} // namespace

// Sum of two sparse matrices by merging each pair of rows, whose columns must be increasing. On
// entry nelc is the capacity of the result, on success its entry count; ierr 1 means the capacity
// ran out, and nelc is then left as it was.
extern "C" void wspasp_(int *m, int *n, double *ar, double *ai, int *nela, int *inda, double *br,
                        double *bi, int *nelb, int *indb, double *cr, double *ci, int *nelc,
                        int *indc, int *ita, int *itb, int *ierr) {
    (void)n;
    (void)nela;
    (void)nelb;
    const int rows = *m;
    const long cap = *nelc;
    const Parts a(ar, ai, ita), b(br, bi, itb);
    // An index array holds one count per row, followed by the column numbers of all entries, row
    // after row.
    const int *acol = inda + rows, *bcol = indb + rows;
    int *ccol = indc + rows;
    *ierr = 0;
    long ka = 0, kb = 0, k = 0;
    for (int i = 0; i < rows; ++i) {
        const long start = k, enda = ka + inda[i], endb = kb + indb[i];
        while (ka < enda || kb < endb) {
            if (k >= cap) {
                *ierr = 1;
                return;
            }
            // An exhausted row reports the largest int, so the other operand's column wins the
            // comparison; the loop condition ensures that at least one side still has an entry.
            const int ja = ka < enda ? acol[ka] : std::numeric_limits<int>::max();
            const int jb = kb < endb ? bcol[kb] : std::numeric_limits<int>::max();
            Complex v;
            if (ja < jb) {
                v = a.at(ka++);
                ccol[k] = ja;
            } else if (jb < ja) {
                v = b.at(kb++);
                ccol[k] = jb;
            } else {
                v = keep_max(a.at(ka++), b.at(kb++));
                ccol[k] = ja;
            }
            cr[k] = v.r;
            ci[k] = v.s;
            ++k;
        }
        indc[i] = int(k - start);
    }
    *nelc = int(k);
}

// Full matrix times sparse matrix. Row l of b meets column l of a, so each stored entry of b
// updates one whole column of c.
extern "C" void wsmsp_(int *ma, int *na, int *nb, double *ar, double *ai, int *lda, double *br,
                       double *bi, int *nelb, int *indb, double *cr, double *ci, int *ldc,
                       double *z, int *ita, int *itb) {
    (void)nelb;
    const int m = *ma, inner = *na, width = *nb;
    const long la = *lda, lc = *ldc;
    const Parts a(ar, ai, ita), b(br, bi, itb);
    // Every element starts from the caller's z, which therefore takes part in each maximum and
    // remains where no entry of b contributes.
    for (int j = 0; j < width; ++j)
        for (int i = 0; i < m; ++i)
            cr[i + j * lc] = ci[i + j * lc] = *z;
    const int *bcol = indb + inner;
    long k = 0;
    for (int l = 0; l < inner; ++l)
        for (int e = 0; e < indb[l]; ++e, ++k) {
            const Complex v = b.at(k);
            const long cj = long(bcol[k] - 1) * lc;
            for (int i = 0; i < m; ++i) {
                const Complex t = times(a.at(i + l * la), v);
                cr[cj + i] = keep_max(cr[cj + i], t.r);
                ci[cj + i] = keep_max(ci[cj + i], t.s);
            }
        }
}

extern "C" void wspms_(int *ma, int *na, int *nb, double *ar, double *ai, int *nela, int *inda,
                       double *br, double *bi, int *ldb, double *cr, double *ci, int *ldc,
                       double *z, int *ita, int *itb) {
    (void)na;
    (void)nela;
    const int m = *ma, width = *nb;
    const long lb = *ldb, lc = *ldc;
    const Parts a(ar, ai, ita), b(br, bi, itb);
    const int *acol = inda + m;
    for (int j = 0; j < width; ++j) {
        // The entries of a are walked afresh for each column of b, with k running on from row to
        // row.
        long k = 0;
        for (int i = 0; i < m; ++i) {
            Complex acc{*z, *z};
            for (long end = k + inda[i]; k < end; ++k)
                acc = keep_max(acc, times(a.at(k), b.at(acol[k] - 1 + j * lb)));
            cr[i + j * lc] = acc.r;
            ci[i + j * lc] = acc.s;
        }
    }
}

// Sparse times sparse, one result row at a time: products are gathered by column in xr and xi,
// with mark telling which columns the row already holds. rb and rc receive 1-based row starts and
// need one element more than their row counts.
extern "C" void wspmsp_(int *ma, int *na, int *nb, double *ar, double *ai, int *nela, int *inda,
                        double *br, double *bi, int *nelb, int *indb, double *cr, double *ci,
                        int *nelc, int *indc, int *rb, int *rc, double *xr, double *xi, int *mark,
                        int *ita, int *itb, int *ierr) {
    (void)nela;
    (void)nelb;
    const int m = *ma, inner = *na, width = *nb;
    const long cap = *nelc;
    const Parts a(ar, ai, ita), b(br, bi, itb);
    const int *acol = inda + m, *bcol = indb + inner;
    int *ccol = indc + m;
    *ierr = 0;
    // Row counts {2, 0, 3} in indb give starts {1, 3, 3, 6}, which let any row of b be reached
    // directly.
    rb[0] = 1;
    for (int l = 0; l < inner; ++l)
        rb[l + 1] = rb[l] + indb[l];
    std::fill(mark, mark + width, 0);
    long ka = 0, q = 0;
    for (int i = 0; i < m; ++i) {
        rc[i] = int(q + 1);
        const long start = q;
        for (const long enda = ka + inda[i]; ka < enda; ++ka) {
            const Complex va = a.at(ka);
            const int l = acol[ka] - 1;
            for (long kb = rb[l] - 1; kb < rb[l] - 1 + indb[l]; ++kb) {
                const int j = bcol[kb] - 1;
                const Complex t = times(va, b.at(kb));
                if (mark[j]) {
                    xr[j] = keep_max(xr[j], t.r);
                    xi[j] = keep_max(xi[j], t.s);
                    continue;
                }
                // Capacity is checked only for a new column; merging into a marked one takes no
                // room.
                if (q >= cap) {
                    *ierr = 1;
                    return;
                }
                ccol[q++] = j + 1;
                mark[j] = 1;
                // The first product of a column is stored, not combined, because xr and xi may
                // still hold values from an earlier row.
                xr[j] = t.r;
                xi[j] = t.s;
            }
        }
        // Columns were appended in the order they were met; sorting them before the values are
        // copied out means only the column numbers need to move.
        std::sort(ccol + start, ccol + q);
        for (long p = start; p < q; ++p) {
            const int j = ccol[p] - 1;
            cr[p] = xr[j];
            ci[p] = xi[j];
            // Clearing just the columns used readies mark for the next row without a pass over the
            // full width.
            mark[j] = 0;
        }
        indc[i] = int(q - start);
    }
    rc[m] = int(q + 1);
    *nelc = int(q);
}

extern "C" void wscal_(int *n, double *sr, double *si, double *xr, double *xi, int *incx) {
    if (*n <= 0)
        return;
    const long inc = *incx;
    // A negative stride starts at the far end: n = 3 with inc = -2 visits offsets 4, 2 and 0.
    const long first = inc < 0 ? (1 - long(*n)) * inc : 0;
    const Complex s{*sr, *si};
    for (long k = 0; k < *n; ++k) {
        const long p = first + k * inc;
        // Both parts are read before either is written, since each result part depends on both.
        const Complex v = times(s, Complex{xr[p], xi[p]});
        xr[p] = v.r;
        xi[p] = v.s;
    }
}

extern "C" void isort1_(int *a, int *n, int *perm, int *iflag) {
    (void)iflag; // perm is the work array either way
    const int count = *n;
    if (count <= 0)
        return;
    for (int k = 0; k < count; ++k)
        perm[k] = k + 1;
    // Ties by original position: the order is stable.
    std::sort(perm, perm + count,
              [a](int x, int y) { return a[x - 1] < a[y - 1] || (a[x - 1] == a[y - 1] && x < y); });
    // The comparator reads a through perm, so a is moved only after sorting. For a = {7, 3, 7, 1},
    // perm is {4, 2, 1, 3} and a becomes {1, 3, 7, 7}.
    permute(a, count, perm);
}

// perm must hold each of 1..n exactly once, or a cycle would not close. It comes back unchanged,
// so a caller can apply the same order to a second array.
extern "C" void dperm_(double *x, int *n, int *perm) { permute(x, *n, perm); }
