// Insertion A(i) = B, A(i, j) = B and deletion (B empty) of impmatops_
// (codes 2, 34, 35).  A is normally a reference to the named target:
// when it keeps its size it is changed where it lies and the result slot
// gets the in-place marker; when it grows (new elements PCZERO) or turns
// complex, the new matrix becomes the result.
#include "mptype/dense/matops_structure.h"

#include "host/vembra_numerics.h"

#include <climits>

namespace tavo {
namespace {

int empty_result(int il) {
    finish_result(il, kMaxplusFull, 0, 0, 0);
    return 0;
}

// A target of size rm x rn with complex flag rc: either A's own storage
// (same size and flag, A held by reference) or a new matrix in scratch
// with PCZERO everywhere and A in its top-left corner.
struct Target {
    int l = 0;          // double position of the first value
    int m = 0, n = 0, c = 0;
    bool in_place = false;
    double *re() const { return &stk(l); }
    double *im() const { return &stk(l + m * n); }
};

bool prepare_target(const Operand &a, int rm, int rn, int rc, int scratch, Target &t) {
    t.m = rm;
    t.n = rn;
    t.c = rc;
    if (rm == a.m && rn == a.n && rc == a.c && a.reference) {
        t.l = a.l;
        t.in_place = true;
        return true;
    }
    const long long values = (long long)rm * rn * (rc + 1);
    if (values > INT_MAX / 2 || !has_room(int(scratch + values)))
        return false;
    t.l = scratch;
    const int total = rm * rn;
    int count = int(values), one = 1;
    dset_(&count, &mpconst_.pczero, &stk(t.l), &one);
    for (int j = 0; j < a.n; ++j) {
        int rows = a.m;
        dcopy_(&rows, &stk(a.l + j * a.m), &one, &stk(t.l + j * rm), &one);
        if (a.c && rc)
            dcopy_(&rows, &stk(a.l + a.mn + j * a.m), &one, &stk(t.l + total + j * rm), &one);
    }
    return true;
}

// The target of putting B into A grown to rm x rn: error 17 when that
// size would not fit an int.  False when the call has failed.
bool grown_target(const Operand &a, const Operand &b, long long rm, long long rn, int scratch,
                  Target &t) {
    if (rm * rn > INT_MAX / 2) {
        iop_.error_word = INT_MAX; // beyond any arena
        fail(17);
        return false;
    }
    const int rc = a.c > b.c ? a.c : b.c;
    return prepare_target(a, int(rm), int(rn), rc, scratch, t);
}

// Stores B's k-th element (or its only one) at linear position `at`.
void store_element(const Target &t, const Operand &b, int k, long long at) {
    const int from = b.mn == 1 ? 0 : k;
    t.re()[at] = stk(b.l + from);
    if (t.c)
        t.im()[at] = b.c ? stk(b.l + b.mn + from) : mpconst_.pczero;
}

// Hands the finished target back: the marker when A was changed where it
// lies, otherwise the new matrix moved into the slot.
int finish_target(const Target &t, int il, const Operand &a) {
    if (t.in_place) {
        leave_in_place_marker(il, iadr(variable_start(a.slot)));
        return 0;
    }
    place_result(il, t.l, t.m, t.n, t.c);
    return 0;
}

// A's shape filled from B: B's values when sizes agree, B's only value
// otherwise (error 15 when neither).
int fill_whole(const Operand &a, const Operand &b, int il, int scratch) {
    if (b.mn != a.mn && b.mn != 1)
        return fail(15);
    const int rc = (b.mn == a.mn && b.mn != 1) ? b.c : (a.c > b.c ? a.c : b.c);
    const long long values = (long long)a.mn * (rc + 1);
    if (!has_room(int(scratch + values)))
        return 0;
    Target t;
    t.l = scratch;
    t.m = a.m;
    t.n = a.n;
    t.c = rc;
    for (int k = 0; k < a.mn; ++k)
        store_element(t, b, k, k);
    place_result(il, t.l, t.m, t.n, t.c);
    return 0;
}

int copy_target_whole(int il, const Operand &a) { return copy_whole_operand(il, a) ? 0 : 0; }

// An insertion that names no position: A as it was, left where it lies
// when held by reference, otherwise copied into the slot.
int unchanged_target(int il, const Operand &a) {
    if (a.reference) {
        leave_in_place_marker(il, iadr(variable_start(a.slot)));
        return 0;
    }
    return copy_target_whole(il, a);
}

// ---- A(i) = B -----------------------------------------------------------

int delete_one(MatopsCall &call, int il) {
    const Operand &i = call.op[0];
    const Operand &a = call.op[2];
    if (i.identity())
        return empty_result(il);
    if (i.m == 0)
        return copy_target_whole(il, a);
    if (a.identity())
        return fail(14);
    int lw = call.work;
    IndexList kept;
    if (!list_complement(i, a.mn, lw, kept))
        return 0;
    // Shaped as a one-index extraction of the kept positions.
    int rm = 0, rn = 0;
    one_index_shape(a, i, kept.count, rm, rn);
    gather_block(il, a, &kept, kept.count, nullptr, 1, lw, rm, rn);
    return 0;
}

int insert_one(MatopsCall &call) {
    const Operand &i = call.op[0];
    const Operand &b = call.op[1];
    const Operand &a = call.op[2];
    const int il = result_slot_il();
    if (i.type == 0 || b.type == 0)
        return fail(220);
    if (b.m == 0)
        return delete_one(call, il);
    if (a.identity() || b.identity())
        return fail(14);
    if (i.identity())
        return fill_whole(a, b, il, call.work);

    int lw = call.work;
    IndexList list;
    if (!list_indices(i, a.mn, lw, list))
        return 0;
    if (list.count == 0) {
        if (b.mn != 1)
            return fail(15);
        return unchanged_target(il, a);
    }
    if (b.mn != list.count && b.mn != 1)
        return fail(15);

    // New shape: vectors grow along their direction, matrices keep theirs.
    const long long g = list.largest;
    long long rm, rn;
    if (a.n < 2 || a.m < 2) {
        if (a.n < 2 && b.n < 2) {
            rm = a.m > g ? a.m : g;
            rn = a.n > 1 ? a.n : 1;
        } else if (a.m > 1 || b.m > 1) {
            return fail(15);
        } else {
            rm = a.m > 1 ? a.m : 1;
            rn = a.n > g ? a.n : g;
        }
    } else {
        if (b.m >= 2 && b.n >= 2)
            return fail(15);
        if (g > a.mn)
            return fail(21);
        rm = a.m;
        rn = a.n;
    }
    Target t;
    if (!grown_target(a, b, rm, rn, lw, t))
        return 0;
    for (int k = 0; k < list.count; ++k)
        store_element(t, b, k, list[k] - 1);
    return finish_target(t, il, a);
}

// ---- A(i, j) = B ----------------------------------------------------------

int delete_two(MatopsCall &call, int il) {
    const Operand &i = call.op[0];
    const Operand &j = call.op[1];
    const Operand &a = call.op[3];
    if (i.identity() && j.identity())
        return empty_result(il);
    if (i.m == 0 || j.m == 0)
        return copy_target_whole(il, a);
    if (a.identity())
        return fail(14);
    int lw = call.work;
    IndexList rows, cols;
    if (j.identity()) {
        if (!list_complement(i, a.m, lw, rows))
            return 0;
        return gather_block(il, a, &rows, rows.count, nullptr, a.n, lw, rows.count, a.n) ? 0 : 0;
    }
    if (i.identity()) {
        if (!list_complement(j, a.n, lw, cols))
            return 0;
        return gather_block(il, a, nullptr, a.m, &cols, cols.count, lw, a.m, cols.count) ? 0 : 0;
    }
    // Only whole rows or whole columns can go.
    IndexList left_cols;
    if (!list_complement(j, a.n, lw, left_cols))
        return 0;
    if (left_cols.count == 0) {
        if (!list_complement(i, a.m, lw, rows))
            return 0;
        if (rows.count == 0)
            return empty_result(il);
        return gather_block(il, a, &rows, rows.count, nullptr, a.n, lw, rows.count, a.n) ? 0 : 0;
    }
    IndexList left_rows;
    if (!list_complement(i, a.m, lw, left_rows))
        return 0;
    if (left_rows.count != 0)
        return fail(15);
    return gather_block(il, a, nullptr, a.m, &left_cols, left_cols.count, lw, a.m,
                        left_cols.count) ? 0 : 0;
}

int insert_two(MatopsCall &call) {
    const Operand &i = call.op[0];
    const Operand &j = call.op[1];
    const Operand &b = call.op[2];
    Operand &a = call.op[3];
    const int il = result_slot_il();
    istk(a.il) = kMaxplusFull;
    if (i.type == 0 || j.type == 0 || b.type == 0)
        return fail(220);
    a.type = kMaxplusFull;
    if (b.m == 0)
        return delete_two(call, il);
    if (a.identity() || b.identity())
        return fail(14);
    if (i.identity() && j.identity())
        return fill_whole(a, b, il, call.work);

    int lw = call.work;
    IndexList rows, cols;
    if (!list_indices(i, a.m, lw, rows) || !list_indices(j, a.n, lw, cols))
        return 0;
    const bool exact = b.m == rows.count && b.n == cols.count;
    if (exact) {
        if (rows.count == 0 || cols.count == 0)
            return fail(15);
    } else {
        if (b.mn != 1)
            return fail(15);
        if (rows.count == 0 || cols.count == 0)
            return unchanged_target(il, a);
    }
    const long long rm = a.m > rows.largest ? a.m : rows.largest;
    const long long rn = a.n > cols.largest ? a.n : cols.largest;
    Target t;
    if (!grown_target(a, b, rm, rn, lw, t))
        return 0;
    int k = 0;
    for (int q = 0; q < cols.count; ++q)
        for (int p = 0; p < rows.count; ++p, ++k)
            store_element(t, b, k, (rows[p] - 1) + (long long)(cols[q] - 1) * rm);
    return finish_target(t, il, a);
}

} // namespace

int matop_insert(MatopsCall &call) {
    istk(call.op[0].il) = call.saved_type;
    call.op[0].type = call.saved_type;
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
