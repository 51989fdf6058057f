// Helpers of the structural operations: index lists, result placement,
// gathering blocks and the in-place marker.
#include "mptype/dense/matops_structure.h"

#include "host/vembra_numerics.h"

#include <climits>
#include <cstring>

namespace tavo {

bool list_indices(const Operand &index, int size, int &lw, IndexList &out) {
    int il = index.il, one = 1;
    indxg_(&il, &size, &out.at, &out.count, &out.largest, &lw, &one);
    return iop_.error_word <= 0;
}

bool list_complement(const Operand &index, int size, int &lw, IndexList &out) {
    int il = index.il;
    indxgc_(&il, &size, &out.at, &out.count, &out.largest, &lw);
    return iop_.error_word <= 0;
}

bool place_result(int il, int from, int m, int n, int c) {
    const long long values = (long long)m * n * (c + 1);
    const int l = data_start(il);
    if (values > INT_MAX / 2 || !has_room(int(l + values)))
        return false;
    move_doubles(from, l, int(values));
    finish_result(il, kMaxplusFull, m, n, c);
    return true;
}

bool copy_whole_operand(int il, const Operand &from) {
    const int values = from.mn * (from.c + 1);
    const int l = data_start(il);
    if (!has_room(l + values))
        return false;
    move_doubles(from.l, l, values);
    finish_result(il, from.type, from.m, from.n, from.c);
    return true;
}

bool gather_block(int il, const Operand &a, const IndexList *rows, int nrows,
                  const IndexList *cols, int ncols, int scratch, int rm, int rn) {
    const long long count = (long long)nrows * ncols;
    const long long values = count * (a.c + 1);
    if (values > INT_MAX / 2)
        return has_room((long long)scratch + values);
    // Room the host gives lies outside the stack: the block goes straight
    // there.  On the stack it is gathered first into scratch, since the
    // result's place may hold the operands or the lists.
    double *out = il == result_slot_il() ? vembra_result_room(vstk_.stack_top, values) : nullptr;
    const bool in_room = out != nullptr;
    if (!in_room) {
        if (!has_room((long long)scratch + values))
            return false;
        out = &stk(scratch);
    }
    const double *re = &stk(a.l);
    const double *im = &stk(a.l + a.mn);
    // Rows in one run (all of them, or i:j) are copied a column at a time.
    bool run = true;
    for (int p = 1; rows && run && p < nrows; ++p)
        run = (*rows)[p] == (*rows)[0] + p;
    const long long first_row = rows ? (*rows)[0] - 1 : 0;
    for (int q = 0; q < ncols; ++q) {
        const long long col = cols ? (*cols)[q] - 1 : q;
        const long long k = (long long)q * nrows;
        if (run) {
            std::memcpy(out + k, re + first_row + col * a.m, std::size_t(nrows) * sizeof(double));
            if (a.c)
                std::memcpy(out + count + k, im + first_row + col * a.m, std::size_t(nrows) * sizeof(double));
            continue;
        }
        for (int p = 0; p < nrows; ++p) {
            const long long at = (*rows)[p] - 1 + col * a.m;
            out[k + p] = re[at];
            if (a.c)
                out[count + k + p] = im[at];
        }
    }
    if (in_room) {
        finish_result_at(il, kMaxplusFull, rm, rn, a.c, true);
        return true;
    }
    return place_result(il, scratch, rm, rn, a.c);
}

// Shape of a one-index result: a scalar source keeps the index's shape,
// a row gives a row, anything else a column.  The index's shape is used
// only when it holds exactly `count` positions (a boolean index may
// name fewer than it has elements).
void one_index_shape(const Operand &a, const Operand &i, int count, int &rm, int &rn) {
    if (a.m == 1 && a.n == 1 && i.m >= 1) {
        int cols = count < i.n ? count : i.n;
        if ((long long)i.m * cols == count) {
            rm = i.m;
            rn = cols;
            return;
        }
    }
    if (a.m <= 1) {
        rm = 1;
        rn = count;
    } else {
        rm = count;
        rn = 1;
    }
}

void leave_in_place_marker(int il, int target_il) {
    const int variable = istk(target_il + 2);
    const int slot_start = variable_start(vstk_.stack_top);
    istk(il) = -1;
    istk(il + 1) = -1;
    istk(il + 2) = variable;
    istk(il + 3) = 0;
    variable_start(vstk_.stack_top + 1) = slot_start + 3;
}

} // namespace tavo
