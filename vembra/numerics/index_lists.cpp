// Index lists of the host: turn an index variable (numbers, booleans, the
// whole-range form, a compact loop range) into 1-based integer positions
// stored in the free part of the arena, or into their complement.
#include "host/libvembra.h"
#include "host/vembra_numerics.h"

#include <cmath>
#include <climits>
#include <vector>

namespace {

constexpr int kInvalidIndex = 21;
constexpr int kNoRoom = 17;

int report(int code, int word) {
    iop_.error_word = word > 0 ? word : 1;
    error_(&code);
    return 0;
}

// Header position after following a reference.
int resolve(int il) { return istk(il) < 0 ? iadr(istk(il + 1)) : il; }

// Reads one index value: a positive whole number that fits an int.
bool to_index(double v, int *out) {
    if (!(v >= 1.0) || v > double(INT_MAX) || v != std::floor(v))
        return false;
    *out = int(v);
    return true;
}

// The integers named by the index variable at il, in order; the whole
// range gives 1..size.  False (error raised) on a bad index.
bool read_indices(int il, int size, std::vector<int> &out, bool *whole) {
    il = resolve(il);
    int type = istk(il), m = istk(il + 1), n = istk(il + 2);
    *whole = false;
    if (type == VEMBRA_T_BOOL) {
        if (m < 0 || n < 0)
            return report(kInvalidIndex, 1);
        long long count = (long long)m * n;
        for (long long k = 0; k < count; ++k)
            if (istk(il + 3 + k) != 0)
                out.push_back(int(k + 1));
        return true;
    }
    if (type % 8 != VEMBRA_T_MATRIX) // full matrix in any algebra
        return report(kInvalidIndex, 1);
    if (istk(il + 3) != 0)
        return report(kInvalidIndex, 1); // complex numbers are no positions
    double *x = &stk(sadr(il + 4));
    if (m == -1) { // whole-range index
        *whole = true;
        for (int k = 1; k <= size; ++k)
            out.push_back(k);
        return true;
    }
    if (m == -3) { // compact loop range: start, step, end
        double start = x[0], step = x[1], end = x[2];
        if (step == 0.0 || !std::isfinite(start) || !std::isfinite(step) || !std::isfinite(end))
            return report(kInvalidIndex, 1);
        for (long long k = 0;; ++k) {
            double v = start + double(k) * step;
            if ((v - end) * step > 0.0)
                break;
            int idx;
            if (!to_index(v, &idx))
                return report(kInvalidIndex, 1);
            out.push_back(idx);
            if (out.size() > (size_t)INT_MAX / 2)
                return report(kInvalidIndex, 1);
        }
        return true;
    }
    if (m < 0 || n < 0)
        return report(kInvalidIndex, 1);
    long long count = (long long)m * n;
    out.reserve(size_t(count));
    for (long long k = 0; k < count; ++k) {
        int idx;
        if (!to_index(x[k], &idx))
            return report(kInvalidIndex, 1);
        out.push_back(idx);
    }
    return true;
}

// Room for count integers at the work position, or error 17.
bool room_for(long long count, int lw) {
    long long first = iadr((long long)lw);
    long long end_double = (first + count) / 2 + 1; // sadr
    long long limit = variable_start(vstk_.stack_bottom);
    if (end_double > limit) {
        long long over = end_double - limit;
        return report(kNoRoom, over > INT_MAX ? INT_MAX : int(over));
    }
    return true;
}

// Stores the list at the work position and advances it.
bool store(const std::vector<int> &list, int *ilr, int *lw) {
    if (!room_for((long long)list.size(), *lw))
        return false;
    long long first = iadr((long long)*lw);
    long long end_double = (first + (long long)list.size()) / 2 + 1; // sadr
    *ilr = int(first);
    for (size_t k = 0; k < list.size(); ++k)
        istk(*ilr + int(k)) = list[k];
    *lw = int(end_double);
    return true;
}

int largest(const std::vector<int> &list) {
    int best = 0;
    for (int v : list)
        best = v > best ? v : best;
    return best;
}

} // namespace

extern "C" void indxg_(int *il, int *siz, int *ilr, int *mi, int *mx, int *lw, int *iopt) {
    iop_.error_word = 0;
    *mi = 0;
    *mx = 0;
    std::vector<int> list;
    bool whole = false;
    if (!read_indices(*il, *siz, list, &whole))
        return;
    if (!store(list, ilr, lw))
        return;
    *mi = int(list.size());
    *mx = whole ? *siz : largest(list);
    // Mode 11 marks the whole range by a negative count (the list is
    // written all the same) for callers that treat it apart.
    if (whole && *iopt == 11)
        *mi = -*mi;
}

extern "C" void indxgc_(int *il, int *siz, int *ilr, int *mi, int *mx, int *lw) {
    iop_.error_word = 0;
    *mi = 0;
    *mx = 0;
    std::vector<int> named;
    bool whole = false;
    if (!read_indices(*il, *siz, named, &whole))
        return;
    // At least siz - (named) positions are kept, in the work area: a size
    // it cannot hold is refused before the lists are made (a row of 2^29
    // columns would take gigabytes of them).
    if (!room_for((long long)*siz - (long long)named.size(), *lw))
        return;
    std::vector<char> drop(size_t(*siz > 0 ? *siz : 0) + 1, 0);
    for (int v : named) {
        // Deleting a position that does not exist is a mistake, not a no-op.
        if (v > *siz) {
            report(kInvalidIndex, 1);
            return;
        }
        drop[size_t(v)] = 1;
    }
    std::vector<int> kept;
    for (int k = 1; k <= *siz; ++k)
        if (!drop[size_t(k)])
            kept.push_back(k);
    if (!store(kept, ilr, lw))
        return;
    *mi = int(kept.size());
    *mx = largest(kept);
}
