// Extraction A(i), A(i, j) of impspops_ (code 3): the host's index
// routine turns the indices into lists, its sparse extraction routine
// gathers the entries.  A is usually a reference to a named variable:
// it is only read, the result goes into operand 1's own slot.
#include "mptype/sparse/spgateway.h"

#include "host/vembra_numerics.h"
#include "include/tavolib/sparse.h"

#include <climits>

namespace tavo {
namespace {

// An index list that indxg_ wrote into the work area.
struct List {
    int at = 0;      // integer position of the first entry
    int count = 0;   // negative for the colon form (mode 11)
    int largest = 0;
};

// Lists index operand x over `bound` positions.  False when indxg_
// failed (it has reported).
bool list_of(const SpOperand &x, int bound, int mode, int &lw, List &out) {
    int il = iadr(variable_start(x.slot));
    indxg_(&il, &bound, &out.at, &out.count, &out.largest, &lw, &mode);
    return iop_.error_word <= 0;
}

// Gathers A(rows, cols) with the host routine into an mr x nr result.
int gather(SpCall &call, const SpOperand &a, const List &rows, int nrows, const List &cols,
           int ncols, int mr, int nr, int lw) {
    // The routine's work: one integer per row and per column of A.
    const long long work = iadr(lw);
    const long long p = work + (long long)a.m + a.n + 2;
    if (!has_int_room(p + mr))
        return 0;
    int cap = sparse_capacity(p, mr, a.c);
    if (cap < 1) {
        iop_.error_word = 1;
        return fail(17);
    }
    const int v = values_after_index(int(p), mr, cap);
    int m = a.m, n = a.n, rm = mr, rn = nr, ierr = 0;
    int ni = nrows, nj = ncols;
    if (!a.c) {
        dspe2_(&m, &n, a.re(), const_cast<int *>(&a.nel), a.index(), &istk(rows.at), &ni,
               &istk(cols.at), &nj, &rm, &rn, &stk(v), &cap, &istk(p), &istk(work), &ierr);
    } else {
        int count = cap;
        wspe2_(&m, &n, a.re(), a.im(), const_cast<int *>(&a.nel), a.index(), &istk(rows.at), &ni,
               &istk(cols.at), &nj, &rm, &rn, &stk(v), &stk(v + cap), &count, &istk(p),
               &istk(work), &ierr);
        if (ierr == 0)
            move_doubles(v + cap, v + count, count);
        cap = count;
    }
    if (ierr != 0)
        return fail_sparse_message("not enough memory");
    place_sparse(call.slot_il, kMaxplusSparse, mr, nr, a.c, cap, int(p), v);
    return 0;
}

// A(:) of a matrix: the same entries as one column of m * n rows.
int as_column(SpCall &call, const SpOperand &a) {
    const long long rows = (long long)a.m * a.n;
    if (rows > INT_MAX / 4)
        return beyond_any_arena();
    // The index array, then a copy of the values (the routine puts them
    // in column order in place; A itself may be a named variable), then
    // the routine's work.
    const long long ind = iadr(call.work);
    const long long v = sadr(ind + rows + a.nel);
    const long long work = iadr(v + (long long)a.nel * (a.c + 1));
    if (!has_int_room(work + 3LL * a.nel))
        return 0;
    move_doubles(a.l, int(v), a.nel * (a.c + 1));
    int m = a.m, n = a.n, mn = int(rows), nel = a.nel;
    if (!a.c)
        dspmat_(&m, &n, &stk(v), &nel, a.index(), &mn, &istk(ind), &istk(work));
    else
        wspmat_(&m, &n, &stk(v), &stk(v + nel), &nel, a.index(), &mn, &istk(ind), &istk(work));
    const int il = call.slot_il;
    place_sparse(il, kMaxplusSparse, mn, 1, a.c, a.nel, int(ind), int(v));
    return 0;
}

// What is settled before any index is read: a matrix that is not sparse
// is the host's, an empty one gives the empty result, the identity-shaped
// form has no entries to index.  True when `result` ends the call.
bool settled_before_indices(SpCall &call, const SpOperand &a, int &result) {
    if (!a.sparse())
        result = decline(call);
    else if (a.empty())
        result = empty_maxplus(call.slot_il);
    else if (a.m < 0)
        result = fail(14);
    else
        return false;
    return true;
}

int extract_one(SpCall &call) {
    const SpOperand &i = call.op[0];
    const SpOperand &a = call.op[1];
    const int il = call.slot_il;
    if (int result = 0; settled_before_indices(call, a, result))
        return result;
    if (i.full() && i.m == -1) { // A(:)
        if (a.n == 1) {
            place_operand(il, a);
            return 0;
        }
        return as_column(call, a);
    }
    if (a.m >= 2 && a.n >= 2)
        return decline(call);
    const int size = a.m * a.n;
    int lw = call.work;
    List list;
    if (!list_of(i, size, 1, lw, list))
        return 0;
    if (list.largest > size)
        return fail(21);
    if (list.count <= 0)
        return empty_maxplus(il);
    List all;
    all.at = list.at;
    if (a.m == 1 && a.n == 1 && i.m > 0 && i.n > 0) {
        const int cols = i.n < list.count ? i.n : list.count;
        if ((long long)i.m * cols != list.count) // a boolean index names fewer
            return gather(call, a, all, -1, list, list.count, 1, list.count, lw);
        return gather(call, a, list, i.m, list, cols, i.m, cols, lw);
    }
    if (a.m <= 1)
        return gather(call, a, all, -1, list, list.count, 1, list.count, lw);
    return gather(call, a, list, list.count, all, -1, list.count, 1, lw);
}

int extract_two(SpCall &call) {
    const SpOperand &i = call.op[0];
    const SpOperand &j = call.op[1];
    const SpOperand &a = call.op[2];
    const int il = call.slot_il;
    if (int result = 0; settled_before_indices(call, a, result))
        return result;
    int lw = call.work;
    List rows, cols;
    if (!list_of(i, a.m, 11, lw, rows))
        return 0;
    if (rows.largest > a.m)
        return fail(21);
    if (!list_of(j, a.n, 11, lw, cols))
        return 0;
    if (cols.largest > a.n)
        return fail(21);
    const int mr = rows.count < 0 ? rows.largest : rows.count;
    const int nr = cols.count < 0 ? cols.largest : cols.count;
    if ((long long)mr * nr == 0)
        return empty_maxplus(il);
    return gather(call, a, rows, rows.count, cols, cols.count, mr, nr, lw);
}

} // namespace

int spop_extract(SpCall &call) {
    if (call.rhs < 2)
        return fail(227);
    if (call.rhs > 3)
        return fail(36);
    read_sp_operands(call, call.rhs);
    return call.rhs == 2 ? extract_one(call) : extract_two(call);
}

} // namespace tavo
