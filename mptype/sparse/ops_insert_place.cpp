// A(i, j) = B of impspops_ written where the named sparse A lies.
//
// Building a whole new A for each assignment made a statement cost the
// matrix, not what it changes.  Here the rows the block names are merged
// into scratch, the entries between them are moved by what the rows
// before them gained or lost (the values move by one more double when
// the start of the value array changes), and the new rows are copied in.
// The result is the one mpdspis_ gives, and the record it prints is
// printed first, the same way.  Nothing of A is written before every
// check has passed (room in A's slot, scratch), so "no" leaves the call
// to the copying route with nothing changed and nothing printed.
#include "mptype/sparse/spgateway.h"

#include "host/vembra_numerics.h"
#include "mptype/dense/matops_structure.h"
#include "mptype/sparse/kernels_internal.h"

#include <algorithm>
#include <cstring>

namespace tavo {
namespace {

// Scratch taken upward in the work area; `ok` turns false, with no
// error raised, when a piece would pass the free space.
struct Scratch {
    long long next; // next free integer position
    bool ok = true;

    int *ints(long long count) {
        if (!fits(next + count))
            return nullptr;
        int *p = &istk(int(next));
        next += count;
        return p;
    }
    double *doubles(long long count) {
        const long long l = sadr(next);
        if (!fits(iadr(l + count)))
            return nullptr;
        next = iadr(l + count);
        return &stk(int(l));
    }
    bool fits(long long int_end) {
        ok = ok && int_end / 2 + 1 <= variable_start(vstk_.stack_bottom);
        return ok;
    }
};

// The distinct numbers of list v (n of them) in increasing order into
// `number`, each with the 1-based position of its last occurrence in
// `position` (a number listed twice acts as two assignments: the last
// wins, as in the kernel).  A null v stands for 1..n (a colon).  Returns
// how many.
int distinct(const int *v, int n, int *number, int *position) {
    if (v == nullptr) {
        for (int k = 0; k < n; ++k)
            number[k] = position[k] = k + 1;
        return n;
    }
    bool increasing = true;
    for (int k = 0; k < n; ++k) {
        position[k] = k + 1;
        increasing = increasing && (k == 0 || v[k - 1] < v[k]);
    }
    if (!increasing)
        std::sort(position, position + n, [v](int p, int q) {
            return v[p - 1] != v[q - 1] ? v[p - 1] < v[q - 1] : p > q;
        });
    int count = 0;
    for (int k = 0; k < n; ++k) {
        const int x = v[position[k] - 1];
        if (count > 0 && number[count - 1] == x)
            continue;
        number[count] = x;
        position[count] = position[k];
        ++count;
    }
    return count;
}

// The named rows: their number, the position of B's row, where their
// entries start in A and how many they have now and after.
struct Rows {
    int count = 0;
    int *number = nullptr, *position = nullptr;
    long long *start = nullptr;
    int *before = nullptr, *after = nullptr;
};

// Moves the runs of entries between the named rows (run k lies before
// named row k; run `count` after the last) from `from` to `to`, each by
// what the rows before it gained.  Runs moving up go first, the last one
// first; then the runs moving down, the first one first: in that order
// no run lands on one that has not moved yet (a run can only reach a
// neighbour that moves the same way).
template <typename T> void move_runs(T *from, T *to, const Rows &rows, long long nel) {
    const int k_end = rows.count;
    auto run = [&](int k, long long &begin, long long &end) {
        begin = k == 0 ? 0 : rows.start[k - 1] + rows.before[k - 1];
        end = k == k_end ? nel : rows.start[k];
    };
    long long gained = 0;
    for (int k = 0; k < k_end; ++k)
        gained += rows.after[k] - rows.before[k];
    const long long offset = to - from;
    long long shift = gained; // of run k
    for (int k = k_end; k >= 0; --k) {
        long long begin, end;
        run(k, begin, end);
        if (offset + shift > 0 && end > begin)
            std::memmove(to + begin + shift, from + begin, std::size_t(end - begin) * sizeof(T));
        if (k > 0)
            shift -= rows.after[k - 1] - rows.before[k - 1];
    }
    for (int k = 0; k <= k_end; ++k) {
        long long begin, end;
        run(k, begin, end);
        if (offset + shift < 0 && end > begin)
            std::memmove(to + begin + shift, from + begin, std::size_t(end - begin) * sizeof(T));
        if (k < k_end)
            shift += rows.after[k] - rows.before[k];
    }
}

} // namespace

bool insert_in_place(const SpCall &call, const SpOperand &a, const int *row_list, int ni,
                     const int *col_list, int nj, const double *b, int mb, int nb, int work_int) {
    const int ref_il = iadr(variable_start(a.slot));
    const long long slot_end = (long long)istk(ref_il + 1) + istk(ref_il + 3);
    const int m = a.m, nel = a.nel;
    int *count = a.index();
    int *column = count + m;
    const double *value = a.re();
    const double zero = mpconst_.pczero;

    Scratch s{work_int};
    Rows rows;
    rows.number = s.ints(ni);
    rows.position = s.ints(ni);
    int *col_number = s.ints(nj), *col_position = s.ints(nj);
    if (!s.ok)
        return false;
    rows.count = distinct(row_list, ni, rows.number, rows.position);
    const int cols = distinct(col_list, nj, col_number, col_position);
    rows.start = reinterpret_cast<long long *>(s.doubles(rows.count));
    rows.before = s.ints(rows.count);
    rows.after = s.ints(rows.count);
    if (!s.ok)
        return false;
    long long at = 0, bound = 0;
    for (int k = 0, r = 0; k < rows.count; ++k) {
        while (r < rows.number[k] - 1)
            at += count[r++];
        rows.start[k] = at;
        rows.before[k] = count[r];
        bound += count[r] + cols;
    }
    int *new_column = s.ints(bound);
    double *new_value = s.doubles(bound);
    if (!s.ok)
        return false;

    // The named rows merged with B, as the kernel merges them; a 1 x 1 B
    // gives every position its value.
    const bool one = mb == 1 && nb == 1;
    long long w = 0, nel_after = nel;
    for (int k = 0; k < rows.count; ++k) {
        const int *ca = column + rows.start[k];
        const double *va = value + rows.start[k];
        const int na = rows.before[k];
        const long long first = w;
        int e = 0, q = 0;
        while (e < na || q < cols) {
            if (q < cols && (e == na || col_number[q] <= ca[e])) {
                const double x =
                    one ? b[0] : b[(rows.position[k] - 1) + (long long)(col_position[q] - 1) * mb];
                if (x != zero) {
                    new_column[w] = col_number[q];
                    new_value[w] = x;
                    ++w;
                }
                if (e < na && ca[e] == col_number[q])
                    ++e;
                ++q;
            } else {
                new_column[w] = ca[e];
                new_value[w] = va[e];
                ++w;
                ++e;
            }
        }
        rows.after[k] = int(w - first);
        nel_after += rows.after[k] - na;
    }
    const long long values_after = sadr((long long)a.il + 5 + m + nel_after);
    if (values_after + nel_after > slot_end)
        return false;

    sparse::write_insertion_record();
    // Growing, the values move up out of the way of the column indices
    // first; shrinking, the indices move down first.
    double *values_to = &stk(int(values_after));
    if (nel_after > nel) {
        move_runs(&stk(a.l), values_to, rows, nel);
        move_runs(column, column, rows, nel);
    } else {
        move_runs(column, column, rows, nel);
        move_runs(&stk(a.l), values_to, rows, nel);
    }
    long long from = 0, shift = 0;
    for (int k = 0; k < rows.count; ++k) {
        const long long to = rows.start[k] + shift;
        std::memcpy(column + to, new_column + from, std::size_t(rows.after[k]) * sizeof(int));
        std::memcpy(values_to + to, new_value + from, std::size_t(rows.after[k]) * sizeof(double));
        from += rows.after[k];
        shift += rows.after[k] - rows.before[k];
        count[rows.number[k] - 1] = rows.after[k];
    }
    istk(a.il + 4) = int(nel_after);
    leave_in_place_marker(call.slot_il, ref_il);
    return true;
}

} // namespace tavo
