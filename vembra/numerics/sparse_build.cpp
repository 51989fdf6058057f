// Builds of sparse matrices in the kernel form: from full data (every
// element that differs from the given zero) and from triplets (rows,
// columns and values; repeated positions combined by the max-plus sum),
// with the number conversions the triplet builds use.
#include "host/vembra_numerics.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Counting placement shared by the full builds: row counts first, then
// each row's cursor, so the column-major input is read once in order and
// every row's columns come out increasing.
template <class Keep, class Put> int place_by_rows(int m, int n, int *ind, Keep keep, Put put) {
    std::fill(ind, ind + m, 0);
    for (long j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i)
            if (keep(i + j * long(m)))
                ++ind[i];
    // ind(i) <- the start of row i, 0-based
    int total = 0;
    for (int i = 0; i < m; ++i) {
        const int c = ind[i];
        ind[i] = total;
        total += c;
    }
    int *col = ind + m;
    for (long j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i)
            if (keep(i + j * long(m))) {
                const int slot = ind[i]++;
                col[slot] = int(j + 1);
                put(slot, i + j * long(m));
            }
    // ind(i) is now the end of row i: back to counts.
    for (int i = m - 1; i > 0; --i)
        ind[i] -= ind[i - 1];
    return total;
}

// The triplets of a build, checked and ordered: order(0..kept-1) lists
// the kept triplets (0-based) by row, then column, then position.
struct Triplets {
    int m = 0, n = 0, kept = 0;
    const int *row = nullptr, *col = nullptr;
    int *order = nullptr;
};

// Checks the positions, settles the size and orders the triplets that
// `keep` accepts; returns the ierr code (0 success).  Writes only work
// (its first m integers count rows, the next nel hold the order).
template <class Keep>
int order_triplets(Triplets &t, int *pm, int *pn, int nel, const int *ij, int lw, int *work,
                   Keep keep) {
    t.row = ij;
    t.col = ij + nel;
    const bool given = *pm >= 0 && *pn >= 0;
    long m = given ? *pm : 0, n = given ? *pn : 0;
    for (int k = 0; k < nel; ++k) {
        if (t.row[k] < 1 || t.col[k] < 1)
            return 1;
        if (given && (t.row[k] > m || t.col[k] > n))
            return 1;
        m = std::max<long>(m, t.row[k]);
        n = std::max<long>(n, t.col[k]);
    }
    if (m + nel > INT_MAX)
        return 3;
    if (long(lw) < m + nel)
        return 2;
    t.m = int(m);
    t.n = int(n);
    int *end = work; // per row: its count, then the end of its slots
    t.order = work + t.m;
    std::fill(end, end + t.m, 0);
    for (int k = 0; k < nel; ++k)
        if (keep(k))
            ++end[t.row[k] - 1];
    int total = 0;
    for (int i = 0; i < t.m; ++i) {
        const int c = end[i];
        end[i] = total;
        total += c;
    }
    for (int k = 0; k < nel; ++k)
        if (keep(k))
            t.order[end[t.row[k] - 1]++] = k;
    t.kept = total;
    const int *row_col = t.col;
    int from = 0;
    for (int i = 0; i < t.m; ++i) {
        std::sort(t.order + from, t.order + end[i], [row_col](int x, int y) {
            return row_col[x] < row_col[y] || (row_col[x] == row_col[y] && x < y);
        });
        from = end[i];
    }
    *pm = t.m;
    *pn = t.n;
    return 0;
}

// Writes the index array of the ordered triplets, a repeated position
// once; calls first(slot, p) for the first triplet of each position and
// more(slot, p) for each repeat (p indexes the order).  Returns the count.
template <class First, class More>
int merge_triplets(const Triplets &t, int *ind, First first, More more) {
    std::fill(ind, ind + t.m, 0);
    int *out = ind + t.m;
    int slot = -1;
    for (int p = 0; p < t.kept; ++p) {
        const int k = t.order[p];
        if (p > 0 && t.row[t.order[p - 1]] == t.row[k] && t.col[t.order[p - 1]] == t.col[k]) {
            more(slot, p);
            continue;
        }
        out[++slot] = t.col[k];
        ++ind[t.row[k] - 1];
        first(slot, p);
    }
    return slot + 1;
}

// The max-plus sum of repeated values: the larger, a NaN winning.
inline double combine(double c, double t) {
    if (std::isnan(c) || std::isnan(t))
        return std::isnan(c) ? c : t;
    return c >= t ? c : t;
}

// Puts the values into the triplets' order in place (order becomes the
// 1-based permutation dperm_ takes; it stays so).
void sort_values(Triplets &t, double *v) {
    for (int p = 0; p < t.kept; ++p)
        t.order[p] += 1;
    int n = t.kept;
    dperm_(v, &n, t.order);
    for (int p = 0; p < t.kept; ++p)
        t.order[p] -= 1;
}

} // namespace

extern "C" void dful2sp_(int *m, int *n, double *a, int *nel, int *ind, double *r, double *zero) {
    const double z = *zero;
    *nel = place_by_rows(
        *m, *n, ind, [&](long k) { return !(a[k] == z); },
        [&](int slot, long k) { r[slot] = a[k]; });
}

extern "C" void wful2sp_(int *m, int *n, double *ar, double *ai, int *nel, int *ind, double *rr,
                         double *ri, double *zr, double *zi) {
    const double z1 = *zr, z2 = *zi;
    *nel = place_by_rows(
        *m, *n, ind, [&](long k) { return !(ar[k] == z1 && ai[k] == z2); },
        [&](int slot, long k) {
            rr[slot] = ar[k];
            ri[slot] = ai[k];
        });
}

extern "C" void dij2sp_(int *m, int *n, int *nel, int *ij, double *v, int *ind, int *lw, int *work,
                        int *ierr) {
    Triplets t;
    *ierr = order_triplets(t, m, n, *nel, ij, *lw, work, [](int) { return true; });
    if (*ierr)
        return;
    sort_values(t, v);
    // Compacting in place: a slot never passes the position it reads.
    *nel = merge_triplets(
        t, ind, [&](int slot, int p) { v[slot] = v[p]; },
        [&](int slot, int p) { v[slot] = combine(v[slot], v[p]); });
}

extern "C" void wij2sp_(int *m, int *n, int *nel, int *ij, double *vr, double *vi, int *ind,
                        int *lw, int *work, int *ierr) {
    Triplets t;
    *ierr = order_triplets(t, m, n, *nel, ij, *lw, work, [](int) { return true; });
    if (*ierr)
        return;
    sort_values(t, vr);
    sort_values(t, vi);
    *nel = merge_triplets(
        t, ind,
        [&](int slot, int p) {
            vr[slot] = vr[p];
            vi[slot] = vi[p];
        },
        [&](int slot, int p) {
            vr[slot] = combine(vr[slot], vr[p]);
            vi[slot] = combine(vi[slot], vi[p]);
        });
}

extern "C" void lij2sp_(int *m, int *n, int *nel, int *ij, int *v, int *ind, int *lw, int *work,
                        int *ierr) {
    Triplets t;
    *ierr = order_triplets(t, m, n, *nel, ij, *lw, work, [v](int k) { return v[k] != 0; });
    if (*ierr)
        return;
    *nel = merge_triplets(
        t, ind, [](int, int) {}, [](int, int) {});
}

extern "C" void entier_(int *n, double *d, int *s) {
    // In increasing order: int k lies before double k, so it only
    // overwrites doubles already read.
    for (int k = 0; k < *n; ++k) {
        const double x = d[k];
        const bool whole = x >= double(INT_MIN) + 1 && x <= double(INT_MAX) && x == std::trunc(x);
        s[k] = whole ? int(x) : INT_MIN;
    }
}

extern "C" void int2db_(int *n, int *dx, int *incx, double *dy, int *incy) {
    const long count = *n, ix = *incx, iy = *incy;
    if (count <= 0)
        return;
    const long fx = ix < 0 ? (1 - count) * ix : 0, fy = iy < 0 ? (1 - count) * iy : 0;
    // Widening in place (dy at dx or above): last element first, so each
    // double only covers ints already read.
    const bool backward = reinterpret_cast<char *>(dy) >= reinterpret_cast<char *>(dx);
    for (long s = 0; s < count; ++s) {
        const long k = backward ? count - 1 - s : s;
        dy[fy + k * iy] = double(dx[fx + k * ix]);
    }
}
