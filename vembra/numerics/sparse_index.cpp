// The host's sparse extraction R = A(rows, cols) and insertion
// R = A with R(rows, cols) = B, and the list search findl_.  Rules the
// callers rely on (docs/decisions.md, "Host sparse structure routines"):
// a repeated index repeats rows or columns in an extraction and, in an
// insertion, the last occurrence gives the value, as repeated assignments
// would; results always have increasing columns in every row.
#include "host/vembra_numerics.h"
#include "vembra/numerics/sparse_routines.h"

#include <initializer_list>
#include <limits>
#include <utility>

namespace vembra::sparse {
namespace {

constexpr double kMaxplusZero = -std::numeric_limits<double>::infinity();

// An index list over 1..size: all of it, or the numbers given.
struct List {
    const int *v = nullptr;
    int count = 0;
    bool all = true;
    bool increasing = true; // strictly: every column once, in order

    List(Index x, int size) {
        all = x.count < 0;
        v = x.at;
        count = all ? size : x.count;
        for (int p = 1; !all && p < count && increasing; ++p)
            increasing = v[p] > v[p - 1];
    }
    int at(int p) const { return all ? p + 1 : v[p]; }
    // 0-based position of the last occurrence of x, -1 when absent.
    int last(int x) const {
        if (all)
            return x >= 1 && x <= count ? x - 1 : -1;
        if (increasing) {
            int lo = 0, hi = count;
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (v[mid] < x)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            return lo < count && v[lo] == x ? lo : -1;
        }
        for (int p = count - 1; p >= 0; --p)
            if (v[p] == x)
                return p;
        return -1;
    }
    // The smallest listed number above x, or 0 when none: in order for an
    // increasing list, a scan of the list otherwise.
    int next_above(int x, int &cursor) const {
        if (all || increasing) {
            while (cursor < count && at(cursor) <= x)
                ++cursor;
            return cursor < count ? at(cursor) : 0;
        }
        int best = 0;
        for (int p = 0; p < count; ++p)
            if (v[p] > x && (best == 0 || v[p] < best))
                best = v[p];
        return best;
    }
};

// Start of row i of a sparse matrix, moving from the last row asked for:
// rows asked in order cost one step each.
struct RowCursor {
    const int *ind;
    int row = 0, start = 0;
    int begin(int i) {
        while (row < i)
            start += ind[row++];
        while (row > i)
            start -= ind[--row];
        return start;
    }
};

// Sequential writer of a sparse result with its capacity.
struct Writer {
    Out out;
    int rows;
    int q = 0;
    bool full = false;
    bool put(int col, double r, double s) {
        if (q >= out.cap) {
            full = true;
            return false;
        }
        out.ind[rows + q] = col;
        out.r[q] = r;
        if (out.s)
            out.s[q] = s;
        ++q;
        return true;
    }
};

// Sorts the entries lo..hi-1 of a result by column (heap sort, in place).
void sort_row(Writer &w, int lo, int hi) {
    int *col = w.out.ind + w.rows;
    auto swap = [&](int x, int y) {
        std::swap(col[x], col[y]);
        std::swap(w.out.r[x], w.out.r[y]);
        if (w.out.s)
            std::swap(w.out.s[x], w.out.s[y]);
    };
    const int n = hi - lo;
    auto sift = [&](int root, int end) {
        while (2 * root + 1 < end) {
            int child = 2 * root + 1;
            if (child + 1 < end && col[lo + child + 1] > col[lo + child])
                ++child;
            if (col[lo + root] >= col[lo + child])
                return;
            swap(lo + root, lo + child);
            root = child;
        }
    };
    for (int s = n / 2 - 1; s >= 0; --s)
        sift(s, n);
    for (int end = n - 1; end > 0; --end) {
        swap(lo, lo + end);
        sift(0, end);
    }
}

double part(const double *s, int k, double zero) { return s ? s[k] : zero; }

// Finds column c in row entries [lo, hi) of a column array (increasing).
int find_col(const int *col, int lo, int hi, int c) {
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (col[mid] < c)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// True when k binary searches in a row of len entries cost less than
// walking it: then extracting a few columns costs the entries moved.
bool search_is_cheaper(int k, int len) {
    int bits = 1;
    while ((1 << bits) <= len && bits < 31)
        ++bits;
    return (long long)k * bits < len;
}

} // namespace

// R <- A(rows, cols); see dspe2_.  Returns 0, 1 when out is too small, 2
// when a listed number lies outside A.
int extract(int m, int n, Parts a, const int *ind, Index rows_, Index cols_, Out out, int *mr,
            int *nr, int *count, int *work) {
    const List rows(rows_, m), cols(cols_, n);
    for (const List *x : {&rows, &cols})
        for (int p = 0; !x->all && p < x->count; ++p)
            if (x->v[p] < 1 || x->v[p] > (x == &rows ? m : n))
                return 2;
    *mr = rows.count;
    *nr = cols.count;
    Writer w{out, rows.count};
    const int *acol = ind + m;
    // start[i]: first entry of row i; colpos[c - 1]: position + 1 of
    // column c in an increasing or duplicate-free list, 0 when absent.
    int *start = work, *colpos = work + m + 1;
    start[0] = 0;
    for (int i = 0; i < m; ++i)
        start[i + 1] = start[i] + ind[i];
    bool distinct = true;
    if (!cols.all) {
        for (int c = 0; c < n; ++c)
            colpos[c] = 0;
        for (int p = 0; p < cols.count && distinct; ++p) {
            if (colpos[cols.v[p] - 1] != 0)
                distinct = false;
            colpos[cols.v[p] - 1] = p + 1;
        }
    }
    for (int p = 0; p < rows.count; ++p) {
        const int i = rows.at(p) - 1, lo = start[i], hi = start[i + 1], first = w.q;
        if (cols.all) {
            for (int k = lo; k < hi; ++k)
                if (!w.put(acol[k], a.r[k], part(a.s, k, 0)))
                    return 1;
        } else if (distinct && !(cols.increasing && search_is_cheaper(cols.count, hi - lo))) {
            // Walk the row: entries come out in list order when the list
            // increases, and are sorted by their new column otherwise.
            for (int k = lo; k < hi; ++k)
                if (colpos[acol[k] - 1] != 0 && !w.put(colpos[acol[k] - 1], a.r[k], part(a.s, k, 0)))
                    return 1;
            if (!cols.increasing)
                sort_row(w, first, w.q);
        } else {
            // Repeated columns, or a few columns of a long row: look every
            // listed column up in the row (in list order).
            for (int l = 0; l < cols.count; ++l) {
                const int k = find_col(acol, lo, hi, cols.v[l]);
                if (k < hi && acol[k] == cols.v[l] && !w.put(l + 1, a.r[k], part(a.s, k, 0)))
                    return 1;
            }
        }
        out.ind[p] = w.q - first;
    }
    *count = w.q;
    return 0;
}

int insert(int ma, int na, Parts a, const int *a_ind, Index rows_, Index cols_, int mb, int nb,
           Parts b, const int *b_ind, int mr, int nr, Out out, int *count, double zero) {
    *count = 0;
    if (mr < ma || nr < na || mr < 0 || nr < 0 || mb < 0 || nb < 0)
        return 2;
    const List rows(rows_, mr), cols(cols_, nr);
    for (const List *x : {&rows, &cols})
        for (int p = 0; !x->all && p < x->count; ++p)
            if (x->v[p] < 1 || x->v[p] > (x == &rows ? mr : nr))
                return 2;
    const long long block = (long long)rows.count * cols.count;
    if (b_ind ? (mb != rows.count || nb != cols.count)
              : ((long long)mb * nb != block && (long long)mb * nb != 1))
        return 2;
    const bool single = !b_ind && (long long)mb * nb == 1;
    Writer w{out, mr};
    RowCursor arow{a_ind}, brow{b_ind};
    const int *acol = a_ind + ma, *bcol = b_ind ? b_ind + mb : nullptr;
    for (int i = 1; i <= mr; ++i) {
        const int first = w.q;
        const int alo = i <= ma ? arow.begin(i - 1) : 0;
        const int ahi = i <= ma ? alo + a_ind[i - 1] : 0;
        const int p = rows.last(i);
        int bk = 0, bhi = 0;
        if (p >= 0 && b_ind) {
            bk = brow.begin(p);
            bhi = bk + b_ind[p];
        }
        // Merge A's columns with the block's columns, in increasing order.
        int k = alo, cursor = 0, c_block = p >= 0 ? cols.next_above(0, cursor) : 0;
        while (k < ahi || c_block != 0) {
            const int c_a = k < ahi ? acol[k] : 0;
            if (c_block == 0 || (c_a != 0 && c_a < c_block)) {
                if (!w.put(c_a, a.r[k], part(a.s, k, zero)))
                    return 1;
                ++k;
                continue;
            }
            if (c_a == c_block)
                ++k; // the block's value replaces A's
            const int q = cols.all || cols.increasing ? cursor : cols.last(c_block);
            if (b_ind) {
                // B's entry (p, q), if stored: B's row is walked in order
                // for an increasing list, looked up otherwise.
                int e = cols.all || cols.increasing ? bk : find_col(bcol, bk, bhi, q + 1);
                while (e < bhi && bcol[e] < q + 1)
                    ++e;
                if (cols.all || cols.increasing)
                    bk = e;
                if (e < bhi && bcol[e] == q + 1 && !w.put(c_block, b.r[e], part(b.s, e, zero)))
                    return 1;
            } else {
                const long long e = single ? 0 : (long long)q * rows.count + p;
                const double vr = b.r[e], vs = part(b.s, int(e), zero);
                const bool zero_value = vr == zero && (!out.s || vs == zero);
                if (!zero_value && !w.put(c_block, vr, vs))
                    return 1;
            }
            c_block = cols.next_above(c_block, cursor);
        }
        out.ind[i - 1] = w.q - first;
    }
    *count = w.q;
    return 0;
}

} // namespace vembra::sparse

using vembra::sparse::Index;
using vembra::sparse::Out;
using vembra::sparse::Parts;

namespace {

constexpr double kZero = -std::numeric_limits<double>::infinity();

// Capacity of a routine that builds a result: in *nel, count out; *ierr
// from the worker's code.  count is a reference: it is read after the
// worker (an argument of the same call) has written it.
void finish(int code, const int &count, int *nel, int *ierr) {
    *ierr = code;
    if (code == 0)
        *nel = count;
}

} // namespace

extern "C" int findl_(int *number, int *list, int *count) {
    for (int p = *count; p >= 1; --p)
        if (list[p - 1] == *number)
            return p;
    return 0;
}

extern "C" void dspe2_(int *m, int *n, double *a, int * /*nel*/, int *ind, int *ir, int *nr,
                       int *jc, int *nc, int *mr, int *nrr, double *r, int *nelr, int *indr,
                       int *work, int *ierr) {
    int count = 0;
    Out out{indr, r, nullptr, *nelr};
    finish(vembra::sparse::extract(*m, *n, Parts{a, nullptr}, ind, Index{ir, *nr}, Index{jc, *nc},
                                   out, mr, nrr, &count, work),
           count, nelr, ierr);
}

extern "C" void wspe2_(int *m, int *n, double *ar, double *ai, int * /*nel*/, int *ind, int *ir,
                       int *nr, int *jc, int *nc, int *mr, int *nrr, double *rr, double *ri,
                       int *nelr, int *indr, int *work, int *ierr) {
    int count = 0;
    Out out{indr, rr, ri, *nelr};
    finish(vembra::sparse::extract(*m, *n, Parts{ar, ai}, ind, Index{ir, *nr}, Index{jc, *nc}, out,
                                   mr, nrr, &count, work),
           count, nelr, ierr);
}

extern "C" void dspis_(int *ma, int *na, double *a, int * /*nela*/, int *inda, int *i, int *ni,
                       int *j, int *nj, int *mb, int *nb, double *b, int *mr, int *nr, double *r,
                       int *nelr, int *indr, int *ierr) {
    int count = 0;
    Out out{indr, r, nullptr, *nelr};
    finish(vembra::sparse::insert(*ma, *na, Parts{a, nullptr}, inda, Index{i, *ni}, Index{j, *nj},
                                  *mb, *nb, Parts{b, nullptr}, nullptr, *mr, *nr, out, &count,
                                  kZero),
           count, nelr, ierr);
}

extern "C" void wspis_(int *ma, int *na, double *ar, double *ai, int * /*nela*/, int *inda, int *i,
                       int *ni, int *j, int *nj, int *mb, int *nb, double *br, double *bi, int *mr,
                       int *nr, double *rr, double *ri, int *nelr, int *indr, int *ierr, int *ita,
                       int *itb) {
    int count = 0;
    Out out{indr, rr, ri, *nelr};
    finish(vembra::sparse::insert(*ma, *na, Parts{ar, *ita ? ai : nullptr}, inda, Index{i, *ni},
                                  Index{j, *nj}, *mb, *nb, Parts{br, *itb ? bi : nullptr}, nullptr,
                                  *mr, *nr, out, &count, kZero),
           count, nelr, ierr);
}

extern "C" void dspisp_(int *ma, int *na, double *a, int * /*nela*/, int *inda, int *i, int *ni,
                        int *j, int *nj, int *mb, int *nb, double *b, int * /*nelb*/, int *indb,
                        int *mr, int *nr, double *r, int *nelr, int *indr, int * /*work*/,
                        int *ierr) {
    int count = 0;
    Out out{indr, r, nullptr, *nelr};
    finish(vembra::sparse::insert(*ma, *na, Parts{a, nullptr}, inda, Index{i, *ni}, Index{j, *nj},
                                  *mb, *nb, Parts{b, nullptr}, indb, *mr, *nr, out, &count, kZero),
           count, nelr, ierr);
}

extern "C" void wspisp_(int *ma, int *na, double *ar, double *ai, int * /*nela*/, int *inda, int *i,
                        int *ni, int *j, int *nj, int *mb, int *nb, double *br, double *bi,
                        int * /*nelb*/, int *indb, int *mr, int *nr, double *rr, double *ri,
                        int *nelr, int *indr, int * /*work*/, int *ierr, int *ita, int *itb) {
    int count = 0;
    Out out{indr, rr, ri, *nelr};
    finish(vembra::sparse::insert(*ma, *na, Parts{ar, *ita ? ai : nullptr}, inda, Index{i, *ni},
                                  Index{j, *nj}, *mb, *nb, Parts{br, *itb ? bi : nullptr}, indb,
                                  *mr, *nr, out, &count, kZero),
           count, nelr, ierr);
}
