// Generating families of a max-plus column span without redundant columns.
// Both variants keep a list L of columns and prune it: each candidate is
// dropped when the others already span it within eps.
#include "linalg/alloc.h"
#include "tavolib/linalg.h"
#include "tavolib/stop.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

using tavolib::linalg::alloc_doubles;

namespace {

// A column list: `data` holds columns of `rows` doubles side by side.
struct Columns {
    double *data;
    std::size_t rows;
    double *at(std::size_t j) const { return data + j * rows; }
};

void copy_column(double *to, const double *from, std::size_t rows) {
    if (rows && to != from) std::memcpy(to, from, rows * sizeof(double));
}

void swap_columns(double *x, double *y, std::size_t rows) {
    for (std::size_t r = 0; r < rows; ++r) std::swap(x[r], y[r]);
}

// The pruning step: L[0..g-1] are kept columns, L[g] is a free slot and c
// the candidate.  Each round tests the candidate against L[0..g-1]: a
// spanned candidate is dropped, the column at j becomes the candidate and
// the last column fills its place; otherwise the candidate takes position
// j and the column found there is tested next.  L[0] is never tested.
// Returns the final g (the list is L[0..g]) or -1 when in_span fails.
long prune(Columns L, long g, double *c, double eps) {
    const int m = int(L.rows);
    long j = 1;
    while (j <= g) {
        if (tavolib_stop_requested()) return -1;
        int spanned = in_span(L.data, m, int(g), c, eps);
        if (spanned < 0) return -1;
        if (spanned) {
            --g;
            copy_column(c, L.at(std::size_t(j)), L.rows);
            copy_column(L.at(std::size_t(j)), L.at(std::size_t(g)), L.rows);
        } else {
            swap_columns(c, L.at(std::size_t(j)), L.rows);
            ++j;
        }
    }
    return g;
}

// The last step of both variants: the first `kept` columns of L, copied
// into a fresh m x kept buffer, become the caller's *out, and kept its *k.
// False (text printed, *out and *k left alone) when the buffer cannot be
// allocated.
bool deliver(Columns L, int kept, double **out, int *k) {
    const std::size_t count = std::size_t(kept);
    double *result = alloc_doubles(L.rows, count);
    if (!result) {
        std::printf("error in weakbasis... cannot allocate memory for the output\n");
        return false;
    }
    if (L.rows && count) std::memcpy(result, L.data, L.rows * count * sizeof(double));
    *out = result;
    *k = kept;
    return true;
}

// Step 1 of both variants: the size test and the work areas L (m x n) and
// the candidate c (m).  Returns false (text printed) on failure.
bool start(int m, int n, double *&L, double *&c) {
    if (n < 1) {
        std::printf("error in weakbasis, announced number of columns must be at least 1\n");
        return false;
    }
    if (m < 0) {
        std::printf("error in weakbasis, number of rows must not be negative\n");
        return false;
    }
    L = alloc_doubles(std::size_t(m), std::size_t(n));
    c = L ? alloc_doubles(std::size_t(m)) : nullptr;
    if (!L || !c) {
        std::printf("error in weakbasis... cannot allocate memory\n");
        std::free(L);
        return false;
    }
    return true;
}

} // namespace

extern "C" int weakbasis(const double *A, int m, int n, double **out, int *k, double eps) {
    double *work = nullptr, *c = nullptr;
    if (!start(m, n, work, c)) return 1;
    std::printf("entering weakbasis\n");
    const std::size_t rows = std::size_t(m);
    Columns L{work, rows};
    int status = 1;

    // First pass: keep A(:, i) unless the first G columns of A span it.
    long G = 1;
    copy_column(L.at(0), A, rows);
    for (int i = 1; i < n; ++i) {
        const double *col = A + std::size_t(i) * rows;
        int spanned = in_span(A, m, int(G), col, eps);
        if (spanned < 0 || tavolib_stop_requested()) goto done;
        if (!spanned) copy_column(L.at(std::size_t(G++)), col, rows);
    }
    std::printf("end of first pass in weakbasis: n generators<= %d\n", int(G));

    // Second pass: prune the kept columns, the first one as candidate.
    {
        copy_column(c, L.at(0), rows);
        copy_column(L.at(0), L.at(std::size_t(G - 1)), rows);
        long g = prune(L, G - 1, c, eps);
        if (g < 0) goto done;
        int kept = int(g + 1);
        std::printf("end of second pass in weakbasis: n generators =%d\n", kept);
        if (deliver(L, kept, out, k)) status = 0;
    }
done:
    std::free(c);
    std::free(work);
    return status;
}

extern "C" int weakbasis2(const double *A, int m, int n, double **out, int *k, double eps) {
    double *work = nullptr, *c = nullptr;
    if (!start(m, n, work, c)) return 1;
    std::printf("entering weakbasis2\n");
    const std::size_t rows = std::size_t(m);
    Columns L{work, rows};
    int status = 1;

    // One pass: a column that the first G columns of A do not span goes to
    // the front, and the previous front column is pruned against the rest.
    long G = 1;
    copy_column(L.at(0), A, rows);
    for (int i = 1; i < n; ++i) {
        const double *col = A + std::size_t(i) * rows;
        int spanned = in_span(A, m, int(G), col, eps);
        if (spanned < 0 || tavolib_stop_requested()) goto done;
        if (spanned) continue;
        copy_column(c, L.at(0), rows);
        copy_column(L.at(0), col, rows);
        long g = prune(L, G, c, eps);
        if (g < 0) goto done;
        G = g + 1;
    }
    if (deliver(L, int(G), out, k)) status = 0;
done:
    std::free(c);
    std::free(work);
    return status;
}
