// Insertion A(i) = B and A(i, j) = B of impspops_ (codes 2, 18, 19).
// The two-index form with a full B uses the max-plus insertion kernels
// (a PCZERO value removes the entry); the one-index form and a sparse B
// go to the host's sparse insertion routines.  An empty B deletes: the
// result is the extraction of the positions that are not named.
//
// A is a reference to the named target.  Only a real full B named
// within a real A (one colon at most) changes it, where it lies
// (ops_insert_place.cpp);
// every other route only reads it.  The index lists are made in the
// work area, never over an index operand (which may be a named variable
// too).
#include "mptype/sparse/spgateway.h"

#include "host/vembra_numerics.h"
#include "include/tavolib/sparse.h"

#include <climits>
#include <cmath>

namespace tavo {
namespace {

// An integer index list in the work area; count -1 stands for all
// (the colon form), and then there is no list.
struct Index {
    int at = 0;
    int count = -1;
    int largest = 0;
};

bool colon(const SpOperand &x) { return x.full() && x.m == -1; }

// Turns the numbers of index operand x into an integer list at integer
// position `at`.  Error 21 for a complex index, one that is no real full
// matrix, or a number that is not a whole number in 1 .. 2^31 - 1.
bool make_list(const SpOperand &x, int at, Index &out) {
    out = Index{};
    out.at = at;
    if (x.c)
        return fail(21), false;
    if (colon(x))
        return true;
    if (!x.full() || x.m < 0)
        return fail(21), false;
    if (!has_int_room((long long)at + x.nel))
        return false;
    for (int k = 0; k < x.nel; ++k) {
        const double v = stk(x.l + k);
        if (!(v >= 1.0 && v <= double(INT_MAX)) || v != std::trunc(v))
            return fail(21), false;
        const int p = int(v);
        istk(at + k) = p;
        if (p > out.largest)
            out.largest = p;
    }
    out.count = x.nel;
    return true;
}

// The value operand as a full block: B itself, or a 1 x 1 sparse B as
// its single value (PCZERO when it stores none) placed at `at`; `end`
// is the first double of the work area after what this used.
struct Value {
    int m = 0, n = 0, c = 0;
    int l = 0; // full values
    int end = 0;
    bool sparse = false;
    const SpOperand *b = nullptr;
    double *re() const { return &stk(l); }
    double *im() const { return &stk(l + m * n); }
};

bool make_value(const SpOperand &b, int at, Value &out) {
    out = Value{};
    out.b = &b;
    out.c = b.c;
    out.m = b.m;
    out.n = b.n;
    out.l = b.l;
    out.end = at;
    if (b.full())
        return true;
    if (b.m != 1 || b.n != 1) {
        out.sparse = true;
        return true;
    }
    if (!has_room((long long)at + 2))
        return false;
    stk(at) = b.nel ? stk(b.l) : mpconst_.pczero;
    stk(at + 1) = b.nel && b.c ? stk(b.l + 1) : mpconst_.pczero;
    out.l = at;
    out.end = at + 2;
    return true;
}

// Expands a single value into `count` copies in the work area (the
// host's one-index routine takes one value per named position).
bool broadcast(Value &v, int count) {
    const int at = v.end;
    if (!has_room((long long)at + (long long)count * (v.c + 1)))
        return false;
    int n = count, still = 0, one = 1;
    dcopy_(&n, v.re(), &still, &stk(at), &one);
    if (v.c)
        dcopy_(&n, v.im(), &still, &stk(at + count), &one);
    v.l = at;
    v.m = count;
    v.n = 1;
    v.end = at + count * (v.c + 1);
    return true;
}

// The result's index array and values above `from`, all remaining space.
struct Result {
    int p = 0, cap = 0, v = 0;
};

bool reserve_result(long long from_int, int mr, int it, Result &r) {
    if (!has_int_room(from_int + mr))
        return false;
    r.p = int(from_int);
    r.cap = sparse_capacity(from_int, mr, it);
    if (r.cap < 1) {
        iop_.error_word = 1;
        return fail(17), false;
    }
    r.v = values_after_index(r.p, mr, r.cap);
    return true;
}

// Moves complex second parts written at v + cap down to v + count.
void close_gap(const Result &r, int it, int count) {
    if (it)
        move_doubles(r.v + r.cap, r.v + count, count);
}

// The host routines for a full or sparse B; rows/cols in kernel form.
int host_insert(SpCall &call, const SpOperand &a, const Index &rows, const Index &cols,
                const Value &b, int mb, int nb, int mr, int nr, long long work_int) {
    const int it = a.c > b.c ? a.c : b.c;
    // A sparse B needs the routine's work: one integer per result row
    // and column.
    const long long from = b.sparse ? work_int + mr + nr + 2 : work_int;
    Result r;
    if (!reserve_result(from, mr, it, r))
        return 0;
    int ma = a.m, na = a.n, ni = rows.count, nj = cols.count, count = r.cap, ierr = 0;
    int *il_rows = &istk(rows.at), *il_cols = &istk(cols.at);
    double *as = a.c ? a.im() : a.re();
    int ac = a.c, bc = b.c;
    if (b.sparse) {
        const SpOperand &s = *b.b;
        double *bs = s.c ? s.im() : s.re();
        if (!it)
            dspisp_(&ma, &na, a.re(), const_cast<int *>(&a.nel), a.index(), il_rows, &ni, il_cols,
                    &nj, &mb, &nb, s.re(), const_cast<int *>(&s.nel), s.index(), &mr, &nr,
                    &stk(r.v), &count, &istk(r.p), &istk(int(work_int)), &ierr);
        else
            wspisp_(&ma, &na, a.re(), as, const_cast<int *>(&a.nel), a.index(), il_rows, &ni,
                    il_cols, &nj, &mb, &nb, s.re(), bs, const_cast<int *>(&s.nel), s.index(), &mr,
                    &nr, &stk(r.v), &stk(r.v + r.cap), &count, &istk(r.p), &istk(int(work_int)),
                    &ierr, &ac, &bc);
    } else {
        double *bs = b.c ? b.im() : b.re();
        if (!it)
            dspis_(&ma, &na, a.re(), const_cast<int *>(&a.nel), a.index(), il_rows, &ni, il_cols,
                   &nj, &mb, &nb, b.re(), &mr, &nr, &stk(r.v), &count, &istk(r.p), &ierr);
        else
            wspis_(&ma, &na, a.re(), as, const_cast<int *>(&a.nel), a.index(), il_rows, &ni,
                   il_cols, &nj, &mb, &nb, b.re(), bs, &mr, &nr, &stk(r.v), &stk(r.v + r.cap),
                   &count, &istk(r.p), &ierr, &ac, &bc);
    }
    if (ierr == 2) // a position outside the result, or B of another size
        return fail(15);
    if (ierr != 0)
        return fail_sparse_message("not enough memory");
    close_gap(r, it, count);
    place_sparse(call.slot_il, kMaxplusSparse, mr, nr, it, count, r.p, r.v);
    return 0;
}

// A minus the rows (by_rows) or the columns named by index operand x:
// the extraction of the complement.
int delete_named(SpCall &call, const SpOperand &a, const SpOperand &x, bool by_rows) {
    int lw = call.work;
    int il = iadr(variable_start(x.slot)), size = by_rows ? a.m : a.n;
    Index keep;
    indxgc_(&il, &size, &keep.at, &keep.count, &keep.largest, &lw);
    if (iop_.error_word > 0)
        return 0;
    const int mr = by_rows ? keep.count : a.m, nr = by_rows ? a.n : keep.count;
    if ((long long)mr * nr == 0)
        return empty_maxplus(call.slot_il);
    Index all;
    all.at = keep.at;
    const Index &rows = by_rows ? keep : all;
    const Index &cols = by_rows ? all : keep;
    const long long work = iadr(lw);
    Result r;
    if (!reserve_result(work + a.m + a.n + 2, mr, a.c, r))
        return 0;
    int m = a.m, n = a.n, ni = rows.count, nj = cols.count, rm = mr, rn = nr, ierr = 0;
    int count = r.cap;
    if (!a.c)
        dspe2_(&m, &n, a.re(), const_cast<int *>(&a.nel), a.index(), &istk(rows.at), &ni,
               &istk(cols.at), &nj, &rm, &rn, &stk(r.v), &count, &istk(r.p), &istk(int(work)), &ierr);
    else
        wspe2_(&m, &n, a.re(), a.im(), const_cast<int *>(&a.nel), a.index(), &istk(rows.at), &ni,
               &istk(cols.at), &nj, &rm, &rn, &stk(r.v), &stk(r.v + r.cap), &count, &istk(r.p),
               &istk(int(work)), &ierr);
    if (ierr != 0)
        return fail_sparse_message("not enough memory");
    close_gap(r, a.c, count);
    place_sparse(call.slot_il, kMaxplusSparse, mr, nr, a.c, count, r.p, r.v);
    return 0;
}

// ---- A(i) = B -------------------------------------------------------------

int insert_one(SpCall &call) {
    const SpOperand &i = call.op[0];
    const SpOperand &b = call.op[1];
    const SpOperand &a = call.op[2];
    if (i.c)
        return fail(21);
    if (!a.sparse())
        return decline(call);
    if (a.m > 1 && a.n > 1)
        return fail(43);
    // A vector's own orientation decides; a single element or an empty
    // A takes B's.  A B with several rows and columns fits neither.
    bool column;
    if (a.n == 1 && a.m != 1)
        column = true;
    else if (a.m == 1 && a.n != 1)
        column = false;
    else
        column = b.n <= 1;
    if (b.m > 1 && b.n > 1)
        return fail(15);
    const int alen = column ? a.m : a.n;

    if (b.empty()) {
        if (colon(i))
            return empty_maxplus(call.slot_il);
        return delete_named(call, a, i, column);
    }
    Index list;
    if (!make_list(i, iadr(call.work), list))
        return 0;
    const int after_list = list.at + (list.count > 0 ? list.count : 0);
    Value v;
    if (!make_value(b, sadr(after_list), v))
        return 0;
    const long long count = list.count < 0 ? alen : list.count;
    if (b.elements() != count && b.elements() != 1)
        return fail(15);
    if (!v.sparse && b.elements() == 1 && count != 1 && !broadcast(v, int(count)))
        return 0;
    // A sparse B keeps its own orientation, which must be the result's.
    if (v.sparse && (column ? b.n != 1 : b.m != 1))
        return fail(15);
    const int len = list.count < 0 ? alen : (alen > list.largest ? alen : list.largest);
    const int mr = column ? len : 1, nr = column ? 1 : len;
    Index all;
    all.at = list.at;
    const int mb = column ? int(count) : 1, nb = column ? 1 : int(count);
    return host_insert(call, a, column ? list : all, column ? all : list, v, mb, nb, mr, nr,
                       iadr(v.end));
}

// ---- A(i, j) = B ----------------------------------------------------------

int insert_two(SpCall &call) {
    const SpOperand &i = call.op[0];
    const SpOperand &j = call.op[1];
    const SpOperand &b = call.op[2];
    const SpOperand &a = call.op[3];
    if (i.c || j.c)
        return fail(21);
    const bool all_rows = colon(i), all_cols = colon(j);
    if (b.empty()) {
        // Deletion needs one colon: whole rows or whole columns go.
        if (!all_rows && !all_cols)
            return fail(15);
        if (!a.sparse())
            return decline(call);
        if (all_rows && all_cols)
            return empty_maxplus(call.slot_il);
        return delete_named(call, a, all_rows ? j : i, !all_rows);
    }
    const bool single = b.m == 1 && b.n == 1; // one value for the block
    if (a.empty() && (all_rows || all_cols))
        return fail(15);
    if (!single && ((all_rows && b.m != a.m) || (all_cols && b.n != a.n)))
        return fail(15);
    if (!a.sparse())
        return decline(call);

    Index rows, cols;
    if (!make_list(i, iadr(call.work), rows))
        return 0;
    const int after_rows = rows.at + (rows.count > 0 ? rows.count : 0);
    if (!make_list(j, after_rows, cols))
        return 0;
    if (!single && ((!all_rows && b.m != rows.count) || (!all_cols && b.n != cols.count)))
        return fail(15);
    long long mr = a.m > rows.largest ? a.m : rows.largest;
    long long nr = a.n > cols.largest ? a.n : cols.largest;
    // Only the rows and the stored entries take room, never m * n.
    if (mr > INT_MAX / 2 || nr > INT_MAX / 2)
        return beyond_any_arena();
    const int after_lists = cols.at + (cols.count > 0 ? cols.count : 0);
    Value v;
    if (!make_value(b, sadr(after_lists), v))
        return 0;
    if (v.sparse)
        return host_insert(call, a, rows, cols, v, b.m, b.n, int(mr), int(nr), iadr(v.end));
    // Real entries within A, one colon at most: changed where A lies.
    const bool within = !(all_rows && all_cols) && rows.count != 0 && cols.count != 0 &&
                        rows.largest <= a.m && cols.largest <= a.n && a.m > 0 && a.n > 0;
    if (within && b.full() && b.m > 0 && b.n > 0 && !a.c && !b.c && a.reference &&
        a.type == kMaxplusSparse &&
        insert_in_place(call, a, all_rows ? nullptr : &istk(rows.at), all_rows ? a.m : rows.count,
                        all_cols ? nullptr : &istk(cols.at), all_cols ? a.n : cols.count, v.re(),
                        v.m, v.n, iadr(v.end)))
        return 0;

    const int it = a.c > v.c ? a.c : v.c;
    Result r;
    if (!reserve_result(iadr(v.end), int(mr), it, r))
        return 0;
    int ma = a.m, na = a.n, ni = rows.count, nj = cols.count, mb = v.m, nb = v.n;
    int rm = int(mr), rn = int(nr), count = r.cap, ierr = 0, ac = a.c, bc = v.c;
    if (!it) {
        mpdspis_(&ma, &na, a.re(), const_cast<int *>(&a.nel), a.index(), &istk(rows.at), &ni,
                 &istk(cols.at), &nj, &mb, &nb, v.re(), &rm, &rn, &stk(r.v), &count, &istk(r.p),
                 &ierr);
    } else {
        double *as = a.c ? a.im() : a.re(), *bs = v.c ? v.im() : v.re();
        mpwspis_(&ma, &na, a.re(), as, const_cast<int *>(&a.nel), a.index(), &istk(rows.at), &ni,
                 &istk(cols.at), &nj, &mb, &nb, v.re(), bs, &rm, &rn, &stk(r.v), &stk(r.v + r.cap),
                 &count, &istk(r.p), &ierr, &ac, &bc);
    }
    if (ierr != 0)
        return fail_sparse_message("not enough memory");
    close_gap(r, it, count);
    place_sparse(call.slot_il, kMaxplusSparse, rm, rn, it, count, r.p, r.v);
    return 0;
}

} // namespace

int spop_insert(SpCall &call) {
    switch (call.rhs) {
    case 3:
        return insert_one(call);
    case 4:
        return insert_two(call);
    default:
        return fail(39);
    }
}

} // namespace tavo
