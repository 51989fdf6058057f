// sparse_plain_index.cpp -- S(i), S(i, j), S(i) = B, S(i, j) = B on plain
// and boolean sparse values, with the shape, growth and deletion rules of
// full values (indexing.cpp).
//
// An insertion merges the assigned positions into the stored entries: it
// costs the stored entries plus the assigned ones (sorted), so a loop that
// fills a sparse matrix entry by entry costs the entries stored so far at
// each step; building from triplets once is the fast way.
#include "sparse_plain.h"

#include "errors.h"
#include "ops.h"
#include "vembra/numerics/sparse_routines.h"

#include <algorithm>
#include <climits>

namespace vembra::lang {

namespace {

constexpr int kBoolSparse = 6;

void check_within(const Index &ix, std::int64_t extent, const char *what) {
    if (!ix.all && ix.largest > extent)
        raise(kErrIndex, std::string("index ") + std::to_string(ix.largest) + " beyond the " + what + " (" +
                             std::to_string(extent) + ")");
}

// The index list of the kernel routines: count -1 for ':'.
struct IntList {
    std::vector<int> v;
    int count = -1;
};
IntList int_list(const Index &ix) {
    IntList l;
    if (ix.all)
        return l;
    for (std::int64_t p : ix.pos)
        l.v.push_back(int(p));
    l.count = int(l.v.size());
    l.v.push_back(0); // never empty: data() is then a valid pointer
    return l;
}

// The sparse value of the given kind with entries (row, col, re, im), all
// positions distinct, zero values left out.
struct Entry {
    std::int64_t row, col;
    double re, im;
    std::int64_t order;
};
Value from_entries(std::int64_t rows, std::int64_t cols, int type, bool complex, std::vector<Entry> &e) {
    if (rows > INT_MAX || cols > INT_MAX)
        raise(kErrNoRoom, "a sparse matrix of " + std::to_string(rows) + " x " + std::to_string(cols) +
                              " does not fit 32-bit sizes");
    std::sort(e.begin(), e.end(), [](const Entry &x, const Entry &y) {
        return x.row != y.row ? x.row < y.row : x.col != y.col ? x.col < y.col : x.order < y.order;
    });
    Value t = real_matrix(std::int64_t(e.size()), 2), v = complex ? complex_matrix(std::int64_t(e.size()), 1)
                                                              : real_matrix(std::int64_t(e.size()), 1);
    Value dims = real_matrix(1, 2);
    dims.re = {double(rows), double(cols)};
    const size_t n = e.size();
    for (size_t k = 0; k < n; ++k) {
        t.re[k] = double(e[k].row + 1);
        t.re[n + k] = double(e[k].col + 1);
        v.re[k] = e[k].re;
        if (complex)
            v.im[k] = e[k].im;
    }
    Value s = sparse_from_triplets(t, v, &dims);
    if (type == kBoolSparse) {
        s.type = kBoolSparse;
        s.re.clear();
    }
    return s;
}

// Every stored entry of s, in storage order.
std::vector<Entry> entries_of(const Value &s) {
    std::vector<Entry> e;
    size_t k = 0;
    for (int i = 0; i < s.rows; ++i)
        for (int f = 0; f < s.row_count[size_t(i)]; ++f, ++k)
            e.push_back({i, s.col_index[k] - 1, s.type == kBoolSparse ? 1.0 : s.re[k],
                         s.complex ? s.im[k] : 0.0, 0});
    return e;
}

// The value at (row, col): a binary search in the row.
void value_at(const Value &s, const std::vector<std::int64_t> &start, std::int64_t row, std::int64_t col,
              double &re, double &im) {
    const auto lo = s.col_index.begin() + start[size_t(row)], hi = s.col_index.begin() + start[size_t(row) + 1];
    const auto it = std::lower_bound(lo, hi, int(col + 1));
    re = im = 0.0;
    if (it != hi && *it == col + 1) {
        const size_t k = size_t(it - s.col_index.begin());
        re = s.type == kBoolSparse ? 1.0 : s.re[k];
        im = s.complex ? s.im[k] : 0.0;
    }
}

std::vector<std::int64_t> starts(const Value &s) {
    std::vector<std::int64_t> st(size_t(s.rows) + 1, 0);
    for (int i = 0; i < s.rows; ++i)
        st[size_t(i) + 1] = st[size_t(i)] + s.row_count[size_t(i)];
    return st;
}

// S(rows, cols) through the host's extraction routine.
Value extract_block(const Value &s, const Index &ri, const Index &ci) {
    check_within(ri, s.rows, "rows");
    check_within(ci, s.cols, "columns");
    const IntList rows = int_list(ri), cols = int_list(ci);
    const std::int64_t mr = ri.all ? s.rows : std::int64_t(ri.pos.size());
    const std::int64_t nr = ci.all ? s.cols : std::int64_t(ci.pos.size());
    // The routine's work holds a number per row and per column of S.
    const std::int64_t work_size = std::int64_t(s.rows) + s.cols + 2;
    check_size(work_size, 1);
    // Capacity: each selected row gives at most its entries times the
    // largest repetition of a column in the list.
    std::int64_t repeat = 1;
    if (!ci.all) {
        std::vector<int> seen(size_t(s.cols), 0);
        for (std::int64_t p : ci.pos)
            repeat = std::max<std::int64_t>(repeat, ++seen[size_t(p - 1)]);
    }
    std::int64_t cap = 0;
    for (std::int64_t p = 0; p < mr; ++p)
        cap += s.row_count[size_t(ri.all ? p : ri.pos[size_t(p)] - 1)];
    cap = std::min<std::int64_t>(cap * repeat, mr * nr);
    check_size(mr + cap, 1);
    std::vector<int> ind = s.row_count, out(size_t(mr + cap) + 1), work(static_cast<size_t>(work_size));
    ind.insert(ind.end(), s.col_index.begin(), s.col_index.end());
    const std::vector<double> ones(s.type == kBoolSparse ? s.col_index.size() + 1 : 0, 1.0);
    std::vector<double> re(size_t(cap) + 1), im(s.complex ? size_t(cap) + 1 : 0);
    sparse::Parts a{s.type == kBoolSparse ? ones.data() : s.re.data(), s.complex ? s.im.data() : nullptr};
    sparse::Out o{out.data(), re.data(), s.complex ? im.data() : nullptr, int(cap)};
    int rm = 0, rn = 0, count = 0;
    if (sparse::extract(s.rows, s.cols, a, ind.data(), {rows.v.data(), rows.count}, {cols.v.data(), cols.count}, o,
                        &rm, &rn, &count, work.data()) != 0)
        raise(kErrUser, "sparse extraction: the result outgrew its room"); // cannot happen: cap is a bound
    Value r = s;
    r.rows = rm;
    r.cols = rn;
    r.row_count.assign(out.begin(), out.begin() + rm);
    r.col_index.assign(out.begin() + rm, out.begin() + rm + count);
    if (s.type != kBoolSparse) r.re.assign(re.begin(), re.begin() + count);
    if (s.complex) r.im.assign(im.begin(), im.begin() + count);
    return r;
}

// The positions of 1..extent that `ix` does not name.
Index complement(const Index &ix, std::int64_t extent) {
    check_size(extent, 1); // the list of what is kept may hold every position
    std::vector<char> named(size_t(extent), 0);
    for (std::int64_t p : ix.pos)
        if (p >= 1 && p <= extent)
            named[size_t(p - 1)] = 1;
    Index keep;
    for (std::int64_t p = 1; p <= extent; ++p)
        if (!named[size_t(p - 1)]) {
            keep.pos.push_back(p);
            keep.largest = p;
        }
    keep.rows = 1;
    keep.cols = int(keep.pos.size());
    return keep;
}

// Result of S(...) = B, rows x cols: the assigned positions sorted (the
// last of a repeated position wins) and merged row by row with the stored
// entries, which are in order already; zero values are left out.
Value merge(const Value &s, std::vector<Entry> assigned, std::int64_t rows, std::int64_t cols, int type,
            bool complex) {
    for (size_t k = 0; k < assigned.size(); ++k)
        assigned[k].order = std::int64_t(k);
    std::sort(assigned.begin(), assigned.end(), [](const Entry &x, const Entry &y) {
        return x.row != y.row ? x.row < y.row : x.col != y.col ? x.col < y.col : x.order < y.order;
    });
    Value r;
    r.kind = Kind::Sparse;
    r.type = type;
    r.rows = int(rows);
    r.cols = int(cols);
    r.complex = complex && type != kBoolSparse;
    check_size(rows, 1);
    r.row_count.assign(size_t(rows), 0);
    auto put = [&](std::int64_t row, std::int64_t col, double re, double im) {
        if (re == 0.0 && im == 0.0)
            return;
        ++r.row_count[size_t(row)];
        r.col_index.push_back(int(col + 1));
        if (type == kBoolSparse)
            return;
        r.re.push_back(re);
        if (r.complex)
            r.im.push_back(im);
    };
    size_t k = 0, q = 0;
    for (int i = 0; i < s.rows || (q < assigned.size() && i < rows); ++i) {
        const size_t end = k + size_t(i < s.rows ? s.row_count[size_t(i)] : 0);
        while (k < end || (q < assigned.size() && assigned[q].row == i)) {
            const bool from_s = k < end && (q >= assigned.size() || assigned[q].row != i ||
                                            s.col_index[k] - 1 < assigned[q].col);
            if (from_s) {
                put(i, s.col_index[k] - 1, s.type == kBoolSparse ? 1.0 : s.re[k], s.complex ? s.im[k] : 0.0);
                ++k;
                continue;
            }
            const Entry &a = assigned[q];
            while (q + 1 < assigned.size() && assigned[q + 1].row == a.row && assigned[q + 1].col == a.col)
                ++q; // a later assignment of the same position
            const Entry &last = assigned[q++];
            if (k < end && s.col_index[k] - 1 == last.col)
                ++k; // replaced
            put(i, last.col, last.re, last.im);
        }
    }
    return r;
}

// B as full numbers (a boolean B stays boolean for a boolean S).
Value value_operand(const Value &b) {
    const Value f = full_of(b);
    if (f.kind == Kind::Bool || (f.kind == Kind::Matrix && f.type == 1 && f.rows >= 0))
        return f;
    raise(kErrArgType, "insertion into a sparse matrix: the value must be a matrix of numbers or booleans");
}

double re_of(const Value &b, std::int64_t k) { return b.kind == Kind::Bool ? double(b.bools[size_t(k)] != 0) : b.re[size_t(k)]; }
double im_of(const Value &b, std::int64_t k) { return b.complex ? b.im[size_t(k)] : 0.0; }

} // namespace

Value sparse_extract(const Value &s, const std::vector<Index> &idx) {
    if (idx.size() == 2)
        return extract_block(s, idx[0], idx[1]);
    if (idx.size() != 1)
        raise(kErrIndex, "at most two indices, " + std::to_string(idx.size()) + " given");
    const Index &i = idx[0];
    const std::int64_t numel = s.numel();
    std::vector<Entry> e;
    std::int64_t rr, rc;
    if (i.all) {
        rr = numel;
        rc = 1;
        e = entries_of(s);
        for (Entry &x : e) {
            x.row = x.col * s.rows + x.row;
            x.col = 0;
        }
    } else {
        check_within(i, numel, "elements");
        const std::int64_t n = std::int64_t(i.pos.size());
        if (s.rows == 1 && s.cols == 1 && i.rows >= 1) {
            rr = i.rows;
            rc = std::min<std::int64_t>(n, i.cols);
        } else if (s.rows <= 1) {
            rr = 1;
            rc = n;
        } else {
            rr = n;
            rc = 1;
        }
        if (rr * rc != n) {
            rr = n == 0 ? 0 : 1;
            rc = n;
        }
        if (n == 0)
            rr = rc = 0;
        const std::vector<std::int64_t> st = starts(s);
        for (std::int64_t k = 0; k < n; ++k) {
            const std::int64_t p = i.pos[size_t(k)] - 1;
            double re, im;
            value_at(s, st, p % s.rows, p / s.rows, re, im);
            if (re != 0.0 || im != 0.0)
                e.push_back({k % std::max<std::int64_t>(rr, 1), k / std::max<std::int64_t>(rr, 1), re, im, k});
        }
    }
    return from_entries(rr, rc, s.type, s.complex, e);
}

Value sparse_insert(const Value &s0, const std::vector<Index> &idx, const Value &b0) {
    if (idx.empty() || idx.size() > 2)
        raise(kErrIndex, "at most two indices, " + std::to_string(idx.size()) + " given");
    const bool deletion = is_numeric(b0) && b0.rows == 0 && b0.numel() == 0;
    if (deletion) {
        if (idx.size() == 2) {
            if (idx[0].all && idx[1].all) {
                Value none = sparse_of(real_matrix(0, 0));
                none.type = s0.type;
                return none;
            }
            if (!idx[0].all && !idx[1].all)
                raise(kErrInsert, "A(i, j) = [] deletes whole rows or columns: one index must be ':'");
            return idx[0].all ? extract_block(s0, idx[0], complement(idx[1], s0.cols))
                              : extract_block(s0, complement(idx[0], s0.rows), idx[1]);
        }
        if (s0.rows == 1 || s0.cols == 1) { // a vector keeps its orientation
            const Index keep = complement(idx[0], s0.numel());
            const Index all = all_index();
            return s0.rows == 1 ? extract_block(s0, all, keep) : extract_block(s0, keep, all);
        }
        return sparse_of(insert(full_of(s0), idx, b0));
    }
    const Value b = value_operand(b0);
    const int type = s0.type == kBoolSparse && b.kind == Kind::Bool ? kBoolSparse : 5;
    const bool complex = s0.complex || b.complex;
    const std::int64_t nb = b.numel();
    std::vector<Entry> assigned;
    std::int64_t rows = s0.rows, cols = s0.cols;
    if (idx.size() == 2) {
        const Index &ri = idx[0], &ci = idx[1];
        // ':' spans the matrix as it is; only an empty extent takes B's.
        rows = ri.all ? (rows > 0 ? rows : nb == 1 ? 1 : b.rows) : std::max(rows, ri.largest);
        cols = ci.all ? (cols > 0 ? cols : nb == 1 ? 1 : b.cols) : std::max(cols, ci.largest);
        const std::int64_t br = ri.all ? rows : std::int64_t(ri.pos.size());
        const std::int64_t bc = ci.all ? cols : std::int64_t(ci.pos.size());
        if (nb != 1 && !(b.rows == br && b.cols == bc) && !((br == 1 || bc == 1) && nb == br * bc))
            raise(kErrInsert, "A(i, j) = B: B is " + std::to_string(b.rows) + " x " + std::to_string(b.cols) +
                                  ", the indices name " + std::to_string(br) + " x " + std::to_string(bc));
        check_size(br * bc, 1);
        for (std::int64_t q = 0; q < bc; ++q)
            for (std::int64_t p = 0; p < br; ++p) {
                const std::int64_t k = nb == 1 ? 0 : q * br + p;
                assigned.push_back({ri.all ? p : ri.pos[size_t(p)] - 1, ci.all ? q : ci.pos[size_t(q)] - 1,
                                    re_of(b, k), im_of(b, k), 0});
            }
    } else {
        const Index &i = idx[0];
        const std::int64_t n = i.all ? s0.numel() : std::int64_t(i.pos.size());
        if (nb != n && nb != 1)
            raise(kErrInsert, std::to_string(n) + " indices for " + std::to_string(nb) + " values");
        if (!i.all && (rows < 2 || cols < 2)) {
            if (cols < 2 && b.cols < 2) {
                rows = std::max<std::int64_t>(rows, i.largest);
                cols = std::max<std::int64_t>(cols, 1);
            } else if (rows > 1 || b.rows > 1) {
                raise(kErrInsert, "cannot grow a " + std::to_string(rows) + "x" + std::to_string(cols) +
                                      " value by a " + std::to_string(b.rows) + "x" + std::to_string(b.cols) + " one");
            } else {
                rows = std::max<std::int64_t>(rows, 1);
                cols = std::max<std::int64_t>(cols, i.largest);
            }
        } else if (!i.all) {
            if (b.rows > 1 && b.cols > 1)
                raise(kErrInsert, "A(i) = B with a matrix B");
            check_within(i, s0.numel(), "elements");
        }
        check_size(n, 1); // one assigned position each, as A(i, j) = B
        for (std::int64_t k = 0; k < n; ++k) {
            const std::int64_t p = (i.all ? k + 1 : i.pos[size_t(k)]) - 1;
            const std::int64_t v = nb == 1 ? 0 : k;
            assigned.push_back({p % rows, p / rows, re_of(b, v), im_of(b, v), 0});
        }
    }
    if (rows > INT_MAX || cols > INT_MAX)
        raise(kErrNoRoom, "a sparse matrix of " + std::to_string(rows) + " x " + std::to_string(cols) +
                              " does not fit 32-bit sizes");
    return merge(s0, std::move(assigned), rows, cols, type, complex);
}

} // namespace vembra::lang
