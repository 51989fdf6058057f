// The host's sparse structure routines that only move entries: the
// transpose, the two concatenations, A(:) as one column, and the save and
// load of a sparse variable.  Real operands of the complex forms (flag 0)
// have no second parts; they count as minus infinity there, the max-plus
// zero, since the max-plus gateway is the caller.
#include "host/libvembra.h"
#include "host/vembra_numerics.h"

#include <limits>
#include <string>

namespace {

constexpr double kZero = -std::numeric_limits<double>::infinity();

// Transpose of (ar, ai, ind) (m x n) into (tr, ti, indt), n x m.  A
// counting pass gives each column's start; walking the rows in order
// then writes each transposed row with increasing columns.
void transpose(int m, int n, const double *ar, const double *ai, int nel, const int *ind,
               double *tr, double *ti, int *start, int *indt) {
    for (int c = 0; c <= n; ++c)
        start[c] = 0;
    const int *col = ind + m;
    for (int k = 0; k < nel; ++k)
        ++start[col[k]]; // start[c] counts column c (1-based), start[0] stays 0
    for (int c = 1; c <= n; ++c) {
        indt[c - 1] = start[c];
        start[c] += start[c - 1]; // start[c]: entries of columns 1..c
    }
    // start[c - 1] is now the first slot of column c.
    int k = 0;
    for (int i = 0; i < m; ++i) {
        for (int e = 0; e < ind[i]; ++e, ++k) {
            const int slot = start[col[k] - 1]++;
            indt[n + slot] = i + 1;
            tr[slot] = ar[k];
            if (ti)
                ti[slot] = ai ? ai[k] : kZero;
        }
    }
}

// Writes the second parts of `count` entries: copied, or minus infinity.
void second_parts(double *to, const double *from, int flag, int count) {
    for (int k = 0; k < count; ++k)
        to[k] = flag ? from[k] : kZero;
}

// [A, B] (dir 0) or [A; B] (dir 1); cr/ci may be null for no second parts.
void join(int dir, int ma, int na, const double *ar, const double *ai, int ita, int nela,
          const int *inda, int mb, const double *br, const double *bi, int itb, int nelb,
          const int *indb, double *cr, double *ci, int *indc) {
    if (dir == 1) {
        for (int i = 0; i < ma; ++i)
            indc[i] = inda[i];
        for (int i = 0; i < mb; ++i)
            indc[ma + i] = indb[i];
        int *col = indc + ma + mb;
        for (int k = 0; k < nela; ++k)
            col[k] = inda[ma + k];
        for (int k = 0; k < nelb; ++k)
            col[nela + k] = indb[mb + k];
        for (int k = 0; k < nela; ++k)
            cr[k] = ar[k];
        for (int k = 0; k < nelb; ++k)
            cr[nela + k] = br[k];
        if (ci) {
            second_parts(ci, ai, ita, nela);
            second_parts(ci + nela, bi, itb, nelb);
        }
        return;
    }
    // Side by side: each row holds A's entries, then B's shifted by na.
    int ka = 0, kb = 0, k = 0;
    int *col = indc + ma;
    for (int i = 0; i < ma; ++i) {
        indc[i] = inda[i] + indb[i];
        for (int e = 0; e < inda[i]; ++e, ++ka, ++k) {
            col[k] = inda[ma + ka];
            cr[k] = ar[ka];
            if (ci)
                ci[k] = ita ? ai[ka] : kZero;
        }
        for (int e = 0; e < indb[i]; ++e, ++kb, ++k) {
            col[k] = indb[mb + kb] + na;
            cr[k] = br[kb];
            if (ci)
                ci[k] = itb ? bi[kb] : kZero;
        }
    }
}

// A(:): the position of every entry in the column, then the values moved
// into column order.  key: each entry's 1-based row in the column; perm
// sorted by key with a bottom-up merge through buf.
void as_column(int m, int n, double *ar, double *ai, int nel, const int *ind, int mn, int *indr,
               int *work) {
    if ((long long)m * n != mn || nel < 0)
        return;
    int *key = work, *perm = work + nel, *buf = work + 2 * nel;
    int k = 0;
    for (int i = 0; i < m; ++i)
        for (int e = 0; e < ind[i]; ++e, ++k) {
            key[k] = (ind[m + k] - 1) * m + i + 1;
            perm[k] = k + 1;
        }
    for (int width = 1; width < nel; width *= 2) {
        for (int lo = 0; lo < nel; lo += 2 * width) {
            const int mid = lo + width < nel ? lo + width : nel;
            const int hi = lo + 2 * width < nel ? lo + 2 * width : nel;
            int p = lo, q = mid, o = lo;
            while (p < mid && q < hi)
                buf[o++] = key[perm[q] - 1] < key[perm[p] - 1] ? perm[q++] : perm[p++];
            while (p < mid)
                buf[o++] = perm[p++];
            while (q < hi)
                buf[o++] = perm[q++];
        }
        for (int e = 0; e < nel; ++e)
            perm[e] = buf[e];
    }
    for (int r = 0; r < mn; ++r)
        indr[r] = 0;
    for (int e = 0; e < nel; ++e) {
        indr[key[e] - 1] = 1;
        indr[mn + e] = 1;
    }
    dperm_(ar, &nel, perm);
    if (ai)
        dperm_(ai, &nel, perm);
}

// True when the sparse variable at il is well formed in the room it has:
// row counts that add up to nel, columns increasing and within 1..n.
bool sparse_well_formed(int il) {
    const int m = istk(il + 1), n = istk(il + 2);
    const long long nel = istk(il + 4);
    const int *count = &istk(il + 5);
    const int *col = count + m;
    long long k = 0;
    for (int i = 0; i < m; ++i) {
        if (count[i] < 0 || count[i] > n || k + count[i] > nel)
            return false;
        for (int e = 0; e < count[i]; ++e, ++k)
            if (col[k] < 1 || col[k] > n || (e > 0 && col[k] <= col[k - 1]))
                return false;
    }
    return k == nel;
}

// Plain (5), boolean (6) and algebra sparse types (base 5, as 261).
bool is_sparse_word(int type) { return type == 5 || type == 6 || (type > 256 && type % 8 == 5); }

} // namespace

extern "C" void dspt_(int *m, int *n, double *a, int *nel, int *ind, int * /*ptr*/, double *at,
                      int *work, int *indt) {
    transpose(*m, *n, a, nullptr, *nel, ind, at, nullptr, work, indt);
}

extern "C" void wspt_(int *m, int *n, double *ar, double *ai, int *nel, int *ind, int * /*ptr*/,
                      double *atr, double *ati, int *work, int *indt) {
    transpose(*m, *n, ar, ai, *nel, ind, atr, ati, work, indt);
}

extern "C" void dspcsp_(int *dir, int *ma, int *na, double *a, int *nela, int *inda, int *mb,
                        int * /*nb*/, double *b, int *nelb, int *indb, double *c, int *nelc,
                        int *indc) {
    join(*dir, *ma, *na, a, nullptr, 0, *nela, inda, *mb, b, nullptr, 0, *nelb, indb, c, nullptr,
         indc);
    *nelc = *nela + *nelb;
}

extern "C" void wspcsp_(int *dir, int *ma, int *na, double *ar, double *ai, int *nela, int *inda,
                        int *mb, int * /*nb*/, double *br, double *bi, int *nelb, int *indb,
                        double *cr, double *ci, int *nelc, int *indc, int *ita, int *itb) {
    join(*dir, *ma, *na, ar, ai, *ita, *nela, inda, *mb, br, bi, *itb, *nelb, indb, cr, ci, indc);
    *nelc = *nela + *nelb;
}

extern "C" void dspmat_(int *m, int *n, double *a, int *nel, int *ind, int *mn, int *indr,
                        int *work) {
    as_column(*m, *n, a, nullptr, *nel, ind, *mn, indr, work);
}

extern "C" void wspmat_(int *m, int *n, double *ar, double *ai, int *nel, int *ind, int *mn,
                        int *indr, int *work) {
    as_column(*m, *n, ar, ai, *nel, ind, *mn, indr, work);
}

extern "C" void savesparse_(int *unit, int *il, int *ierr) {
    int h = *il;
    if (istk(h) < 0) // a reference: save the value it designates
        h = iadr(istk(h + 1));
    if (!is_sparse_word(istk(h))) {
        *ierr = 1;
        cerro("save: the variable is not a sparse matrix");
        return;
    }
    savemat_(unit, &h, ierr);
}

extern "C" void loadsparse_(int *unit, int *il, int *size, int *ierr) {
    loadmat_(unit, il, size, ierr);
    if (*ierr != 0)
        return;
    // loadmat_ has checked the sizes against the header; the structure
    // inside (counts, columns) is checked here before anyone walks it.
    if (!is_sparse_word(istk(*il)) || !sparse_well_formed(*il)) {
        *size = 0;
        *ierr = 1;
        cerro("load: the saved variable is not a well-formed sparse matrix");
    }
}
