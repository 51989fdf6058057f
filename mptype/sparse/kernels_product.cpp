// Sparse times sparse (mpdspmsp_): row-by-row accumulation.
//
// Each row of C gathers the products of its A entries with the matching
// rows of B.  Two accumulators share the caller's work arrays x and mark:
//   - dense: x and mark indexed by column, as wide as B; best when B is
//     narrow enough to stay in cache or the row touches much of it;
//   - hashed: a small open-addressing table in the first slots of x and
//     mark, sized for the row; a wide B then costs cache misses only for
//     its rows, not for every product.
// Both leave mark all zero between rows.  The row's columns are sorted
// and its values gathered from the accumulator in that order, which gives
// the same result as recording them unsorted and permuting afterwards.
#include "include/tavolib/sparse.h"
#include "mptype/sparse/kernels_internal.h"

#include <algorithm>
#include <cstdint>

using tavo::sparse::keep_max;
using tavo::sparse::times;

namespace {

// Widths up to this many columns use the dense accumulator for every row
// (x and mark together stay within a core's second-level cache).
constexpr int kDenseColumns = 1 << 16;

struct Operands {
    const double *a, *b;
    const int *acol, *bcount, *bcol;
    const int *rb; // 1-based row starts of B
    long nela;
    double zero;
};

// The rows of B that A's entries meet lie anywhere in memory: while entry
// k is worked on, the row starts of entry k + 2d and the rows of entry
// k + d are fetched ahead (across A's row boundaries).
// (Inlined early: as a call of its own it only reads memory, and the
// compiler drops calls whose only effect is fetching.)
constexpr long kAhead = 8;

[[gnu::always_inline]] inline void fetch_ahead(const Operands &o, long k) {
    if (k + 2 * kAhead < o.nela) {
        const int l = o.acol[k + 2 * kAhead] - 1;
        __builtin_prefetch(o.rb + l);
        __builtin_prefetch(o.bcount + l);
    }
    if (k + kAhead < o.nela) {
        const int l = o.acol[k + kAhead] - 1;
        const long first = o.rb[l] - 1, last = first + o.bcount[l] - 1;
        __builtin_prefetch(o.bcol + first);
        __builtin_prefetch(o.bcol + last);
        __builtin_prefetch(o.b + first);
        __builtin_prefetch(o.b + last);
    }
}

// Distinct columns of one row into increasing order.  Short rows are
// sorted by rank (each column's place is the number of smaller ones): no
// data-dependent branches, which a comparison sort of random columns
// mispredicts about every other step.
constexpr long kRankSortMax = 256;

[[gnu::target_clones("avx2", "default")]] void rank_sort(int *col, long count) {
    int held[kRankSortMax];
    std::copy(col, col + count, held);
    for (long p = 0; p < count; ++p) {
        const int v = held[p];
        int rank = 0;
        for (long q = 0; q < count; ++q)
            rank += held[q] < v;
        col[rank] = v;
    }
}

void sort_columns(int *col, long count) {
    if (count <= kRankSortMax)
        rank_sort(col, count);
    else
        std::sort(col, col + count);
}

inline uint32_t slot_of(int column, int shift) {
    return uint32_t(uint32_t(column) * 2654435769u) >> shift;
}

// Accumulates row entries [ka, enda) of A into the hashed table of size
// 2^bits (keys in mark, values in x); returns the distinct columns found,
// listed unsorted at col.
long accumulate_hashed(const Operands &o, long ka, long enda, int bits, double *x, int *mark,
                       int *col) {
    const int shift = 32 - bits;
    const uint32_t mask = (1u << bits) - 1;
    long found = 0;
    for (; ka < enda; ++ka) {
        fetch_ahead(o, ka);
        const double va = o.a[ka];
        const int l = o.acol[ka] - 1;
        const long kb0 = o.rb[l] - 1, kb1 = kb0 + o.bcount[l];
        for (long kb = kb0; kb < kb1; ++kb) {
            const int j = o.bcol[kb];
            const double t = times(va, o.b[kb], o.zero);
            uint32_t s = slot_of(j, shift);
            while (mark[s] != 0 && mark[s] != j)
                s = (s + 1) & mask;
            if (mark[s] == j) {
                x[s] = keep_max(x[s], t);
            } else {
                mark[s] = j;
                x[s] = t;
                col[found++] = j;
            }
        }
    }
    return found;
}

double take_hashed(int j, int bits, double *x, int *mark) {
    const uint32_t mask = (1u << bits) - 1;
    uint32_t s = slot_of(j, 32 - bits);
    while (mark[s] != j)
        s = (s + 1) & mask;
    return x[s];
}

// Dense accumulator: x(j), mark(j) by column.
long accumulate_dense(const Operands &o, long ka, long enda, double *x, int *mark, int *col) {
    long found = 0;
    for (; ka < enda; ++ka) {
        const double va = o.a[ka];
        const int l = o.acol[ka] - 1;
        const long kb0 = o.rb[l] - 1, kb1 = kb0 + o.bcount[l];
        fetch_ahead(o, ka);
        for (long kb = kb0; kb < kb1; ++kb) {
            const int j = o.bcol[kb] - 1;
            const double t = times(va, o.b[kb], o.zero);
            if (mark[j]) {
                x[j] = keep_max(x[j], t);
            } else {
                mark[j] = 1;
                x[j] = t;
                col[found++] = j + 1;
            }
        }
    }
    return found;
}

} // namespace

extern "C" void mpdspmsp_(int *ma, int *na, int *nb, double *a, int *nela, int *inda, double *b,
                          int *nelb, int *indb, double *c, int *nelc, int *indc, int *rb, int *rc,
                          double *x, int *mark, int *ierr) {
    (void)nelb;
    const int m = *ma, inner = *na, width = *nb;
    const long cap = *nelc;
    *ierr = 0;
    rb[0] = 1;
    for (int l = 0; l < inner; ++l)
        rb[l + 1] = rb[l] + indb[l];
    std::fill(mark, mark + width, 0);

    const Operands o{a, b, inda + m, indb, indb + inner, rb, long(*nela), mpconst_.pczero};
    const int *acount = inda;
    int *ccount = indc, *ccol = indc + m;
    long ka = 0, q = 0; // next entry of A, next free slot of C
    for (int i = 0; i < m; ++i) {
        rc[i] = int(q + 1);
        const long enda = ka + acount[i];
        // At most this many products: sizes the hashed table.
        long bound = 0;
        for (long k = ka; k < enda; ++k)
            bound += indb[o.acol[k] - 1];
        if (q + std::min<long>(bound, width) > cap) {
            // The row may not fit: find its true count before failing.
            // Its columns go to the free slots only as far as they reach.
            long found = 0;
            for (long k = ka; k < enda; ++k) {
                const int l = o.acol[k] - 1;
                for (long kb = rb[l] - 1; kb < rb[l] - 1 + indb[l]; ++kb) {
                    const int j = o.bcol[kb] - 1;
                    if (!mark[j]) {
                        mark[j] = 1;
                        if (q + found >= cap) {
                            *ierr = 1;
                            return;
                        }
                        ccol[q + found++] = j + 1;
                    }
                }
            }
            for (long p = 0; p < found; ++p)
                mark[ccol[q + p] - 1] = 0;
        }
        int *col = ccol + q;
        double *val = c + q;
        int bits = 4;
        while (bits < 40 && (1L << bits) < 2 * bound) // 2^40: dense for any int width
            ++bits;
        long found;
        if (width <= kDenseColumns || (1L << bits) > width / 4) {
            found = accumulate_dense(o, ka, enda, x, mark, col);
            sort_columns(col, found);
            for (long p = 0; p < found; ++p) {
                const int j = col[p] - 1;
                val[p] = x[j];
                mark[j] = 0;
            }
        } else {
            found = accumulate_hashed(o, ka, enda, bits, x, mark, col);
            sort_columns(col, found);
            for (long p = 0; p < found; ++p)
                val[p] = take_hashed(col[p], bits, x, mark);
            std::fill(mark, mark + (1L << bits), 0);
        }
        ccount[i] = int(found);
        q += found;
        ka = enda;
    }
    rc[m] = int(q + 1);
    *nelc = int(q);
}
