// Insertion kernels (mpdspis_, mpwspis_): R <- A with a block assigned
// from a full B.
//
// The result is written row by row; in a row, A's remaining entries and
// the listed columns are merged in increasing column order (a listed
// column replaces A's entry there).  A number listed more than once
// takes B's row (column) of its last position, as the host's findl_
// finds it, so that repeated indices act as repeated assignments.  A list
// in strictly increasing order (the usual ranges) is walked with a
// cursor; any other list is searched, which costs its length for each
// lookup.
#include "include/tavolib/sparse.h"
#include "mptype/sparse/kernels_internal.h"

#include "host/vembra_numerics.h"

#include <algorithm>
#include <climits>
#include <cstring>

using tavo::sparse::Rows;

namespace {

// A list of 1-based numbers, or "all" for a negative count.
struct List {
    const int *v = nullptr;
    int n = -1;
    bool increasing = false;

    List(const int *v_, int n_) : v(v_), n(n_) {
        increasing = true;
        for (int k = 1; k < n && increasing; ++k)
            increasing = v[k - 1] < v[k];
    }
    bool all() const { return n < 0; }
    // The last 1-based position of x, 0 when absent.
    int find(int x) const {
        int count = n;
        return findl_(&x, const_cast<int *>(v), &count);
    }
    // The largest number, 0 for an empty list.
    int largest() const {
        int best = 0;
        for (int k = 0; k < n; ++k)
            best = std::max(best, v[k]);
        return best;
    }
    // The smallest listed number above x with its last position, or
    // kNone; `cursor` speeds up increasing lists walked upward.
    static constexpr long kNone = LONG_MAX;
    long next_above(long x, int &position, int &cursor) const {
        if (increasing) {
            while (cursor < n && v[cursor] <= x)
                ++cursor;
            if (cursor == n)
                return kNone;
            position = cursor + 1;
            return v[cursor];
        }
        long best = kNone;
        for (int k = 0; k < n; ++k)
            if (v[k] > x && v[k] <= best) {
                best = v[k];
                position = k + 1;
            }
        return best;
    }
};

// The values of one kernel: real (second parts absent) or complex.
struct Value {
    double r, s;
};

struct Source {
    const double *r, *s; // s null: real
    double zero;
    Value at(long k) const { return {r[k], s ? s[k] : zero}; }
};

// Which values of B are left out, by form.
struct Rule {
    bool real_b;    // B real: reject values whose first part is PCZERO
    bool complex_w; // the complex kernel
};

class Builder {
  public:
    Builder(double *r, double *s, int *indr, int mr, long cap)
        : r_(r), s_(s), count_(indr), col_(indr + mr), cap_(cap) {}
    long stored() const { return k_; }
    long cap() const { return cap_; }
    bool failed() const { return failed_; }
    // A single store: needs two free slots.
    bool store(int column, Value v) {
        if (k_ + 2 > cap_)
            return fail();
        put(column, v);
        return true;
    }
    void put(int column, Value v) {
        col_[k_] = column;
        r_[k_] = v.r;
        if (s_)
            s_[k_] = v.s;
        ++k_;
    }
    bool room_for_row(long entries) { return k_ + 1 + entries <= cap_ || fail(); }
    void end_row(int row, long start) { count_[row] = int(k_ - start); }
    bool fail() {
        failed_ = true;
        return false;
    }

  private:
    double *r_, *s_;
    int *count_, *col_;
    long cap_, k_ = 0;
    bool failed_ = false;
};

struct Insert {
    int ma, na, mb, nb, mr, nr;
    const Rows &a;
    Source av, bv;
    List rows, cols;
    Rule rule;
    bool broadcast;
    double zero;

    Value b_at(int p, int q) const { // 1-based row and column of B
        return broadcast ? bv.at(0) : bv.at(long(p - 1) + long(q - 1) * mb);
    }
    bool rejected(Value v, bool whole_form) const {
        if (!rule.complex_w)
            return v.r == zero;
        if (rule.real_b)
            return !(whole_form && !broadcast) && v.r == zero;
        return whole_form && broadcast && v.r == zero && v.s == zero;
    }

    void whole(Builder &out) const {
        const long need = broadcast ? long(ma) * na : long(mb) * nb;
        if (need > out.cap())
            return void(out.fail());
        const int height = broadcast ? ma : std::min(mb, mr);
        const int width = broadcast ? na : std::min(nb, nr);
        for (int row = 0; row < mr; ++row) {
            const long start = out.stored();
            for (int c = 1; row < height && c <= width; ++c) {
                const Value v = b_at(row + 1, c);
                if (!rejected(v, true))
                    out.put(c, v);
            }
            out.end_row(row, start);
        }
    }

    // A's row `row` (0-based) from entry ka, copied unchanged.
    bool copy_row(Builder &out, int row, long ka) const {
        for (int e = 0; e < a.count[row]; ++e)
            if (!out.store(a.column[ka + e], av.at(ka + e)))
                return false;
        return true;
    }

    // Listed row at position p (0 when the row is A's), all columns.
    bool full_row(Builder &out, int p) const {
        const int width = broadcast ? na : std::min(nb, nr);
        if (!out.room_for_row(width))
            return false;
        for (int c = 1; c <= width; ++c) {
            const Value v = b_at(p, c);
            if (!rejected(v, false))
                out.put(c, v);
        }
        return true;
    }

    // Row `row` with the listed columns taken from B's row p (p 0 means
    // the row itself, all rows being listed), merged with A's entries
    // [ka, ka + count) of that row.
    bool merged_row(Builder &out, int p, long ka, int count) const {
        int position = 0, cursor = 0;
        long listed = cols.next_above(0, position, cursor);
        const long enda = ka + count;
        while (ka < enda || listed <= nr) {
            const long ca = ka < enda ? a.column[ka] : List::kNone;
            if (listed <= nr && listed <= ca) {
                const Value v = b_at(p, position);
                if (!rejected(v, false) && !out.store(int(listed), v))
                    return false;
                if (ca == listed)
                    ++ka;
                listed = cols.next_above(listed, position, cursor);
            } else {
                if (!out.store(int(ca), av.at(ka)))
                    return false;
                ++ka;
            }
        }
        return true;
    }

    void build(Builder &out) const {
        if (rows.all() && cols.all())
            return whole(out);
        long ka = 0;
        int cursor = 0;
        for (int row = 0; row < mr; ++row) {
            const int count = row < ma ? a.count[row] : 0;
            const long start = out.stored();
            int p = 0;
            if (rows.all()) {
                p = row + 1;
            } else if (rows.increasing) {
                while (cursor < rows.n && rows.v[cursor] < row + 1)
                    ++cursor;
                p = cursor < rows.n && rows.v[cursor] == row + 1 ? cursor + 1 : 0;
            } else {
                p = rows.find(row + 1);
            }
            bool ok;
            if (p == 0)
                ok = row >= ma || copy_row(out, row, ka);
            else if (cols.all())
                ok = full_row(out, p);
            else
                ok = merged_row(out, p, ka, count);
            if (!ok)
                return;
            out.end_row(row, start);
            ka += count;
        }
    }
};

void insert(int *ma, int *na, double *ar, double *as, int *inda, int *i, int *ni, int *j, int *nj,
            int *mb, int *nb, double *br, double *bs, int *mr, int *nr, double *rr, double *rs,
            int *nelr, int *indr, int *ierr, Rule rule) {
    const double zero = mpconst_.pczero;
    const List rows(i, *ni), cols(j, *nj);
    *ierr = 0;
    *mr = rows.all() ? *ma : std::max(*ma, rows.largest());
    *nr = cols.all() ? *na : std::max(*na, cols.largest());
    const long block = (rows.all() ? long(*ma) : long(*ni)) * (cols.all() ? long(*na) : long(*nj));
    const Rows a(*ma, inda);
    const Insert job{*ma,
                     *na,
                     *mb,
                     *nb,
                     *mr,
                     *nr,
                     a,
                     Source{ar, as, zero},
                     Source{br, bs, zero},
                     rows,
                     cols,
                     rule,
                     *mb == 1 && *nb == 1 && block > 1,
                     zero};
    Builder out(rr, rs, indr, *mr, *nelr);
    job.build(out);
    if (out.failed()) {
        *ierr = 1;
        return;
    }
    *nelr = int(out.stored());
}

} // namespace

void tavo::sparse::write_insertion_record() {
    // Built in place: kernels allocate nothing.
    static const char label[] = " PCZERO in mpdspis=";
    char line[sizeof label + 64];
    std::memcpy(line, label, sizeof label - 1);
    double zero = mpconst_.pczero;
    const int written = dlistfmt_(&zero, line + sizeof label - 1, sizeof line - sizeof label + 1);
    int io = 0, unit = 6;
    basout_(&io, &unit, line, sizeof label - 1 + written);
}

extern "C" void mpdspis_(int *ma, int *na, double *a, int *nela, int *inda, int *i, int *ni, int *j,
                         int *nj, int *mb, int *nb, double *b, int *mr, int *nr, double *r,
                         int *nelr, int *indr, int *ierr) {
    (void)nela;
    tavo::sparse::write_insertion_record();
    insert(ma, na, a, nullptr, inda, i, ni, j, nj, mb, nb, b, nullptr, mr, nr, r, nullptr, nelr,
           indr, ierr, Rule{true, false});
}

extern "C" void mpwspis_(int *ma, int *na, double *ar, double *as, int *nela, int *inda, int *i,
                         int *ni, int *j, int *nj, int *mb, int *nb, double *br, double *bs,
                         int *mr, int *nr, double *rr, double *rs, int *nelr, int *indr, int *ierr,
                         int *ita, int *itb) {
    (void)nela;
    insert(ma, na, ar, *ita ? as : nullptr, inda, i, ni, j, nj, mb, nb, br, *itb ? bs : nullptr, mr,
           nr, rr, rs, nelr, indr, ierr, Rule{*itb == 0, true});
}
