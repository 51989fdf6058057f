// sparse_plain.cpp -- sparse values of the ordinary algebra: conversions,
// triplet builds, arithmetic, transposition, concatenation, comparisons.
//
// A plain sparse value stores no zero: every routine here that builds one
// leaves zero values out, so the structure is always that of sparse(full(S))
// and two equal matrices have the same stored form.
#include "sparse_plain.h"

#include "errors.h"
#include "ops.h"
#include "vembra/numerics/sparse_routines.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vembra::lang {

namespace {

// Keeps sparse matrices row by row: row_count holds the entries per row, col_index the 1-based
// columns in increasing order, and re and im the values in the same order. Results are mostly
// assembled in a Builder, which drops zeros, while compare and sparse_transpose fill its arrays
// directly. sparse_binary chooses between the sparse kernels (add, scale, multiply, multiply_full,
// compare) and through_full, which expands the operands with full_of and may compress the result
// with sparse_of. The kernels check few of their preconditions themselves, so shapes, realness and
// number form must be settled before they are called.
constexpr int kPlainSparse = 5;
constexpr int kBoolSparse = 6;

// Builds a sparse value entry by entry, rows and columns in increasing
// order; zero values are left out.
struct Builder {
    // add, scale and the other callers go through put; compare and sparse_transpose write here
    // directly and so must keep row_count, col_index and the values consistent themselves.
    Value v;
    Builder(std::int64_t rows, std::int64_t cols, int type, bool complex) {
        // Sizes arrive as 64-bit numbers so that a sum of two extents can be tested before the
        // narrowing to int below. Two blocks of 2000000000 rows give 4000000000, which is refused
        // here instead of wrapping.
        if (rows < 0 || cols < 0 || rows > INT_MAX || cols > INT_MAX)
            raise(kErrNoRoom, "a sparse matrix of " + std::to_string(rows) + " x " + std::to_string(cols) +
                                  " does not fit 32-bit sizes");
        // Even an empty matrix needs one counter per row, so the row count is checked before
        // row_count is allocated.
        check_size(rows, 1);
        v.kind = Kind::Sparse;
        v.type = type;
        v.rows = int(rows);
        v.cols = int(cols);
        v.complex = complex && type != kBoolSparse;
        v.row_count.assign(size_t(rows), 0);
    }
    // Takes 0-based positions and stores the column 1-based. Nothing here checks the order or
    // looks for duplicates: the caller must give each position once, row by row with columns
    // rising, or the merges that read the result later go wrong.
    void put(int row, int col, double re, double im = 0.0) {
        // Both parts must be zero for an entry to be dropped. -0.0 compares equal to zero and is
        // dropped too, while NaN does not and is stored.
        if (re == 0.0 && im == 0.0)
            return;
        ++v.row_count[size_t(row)];
        v.col_index.push_back(col + 1);
        if (v.type == kBoolSparse)
            return;
        v.re.push_back(re);
        if (v.complex)
            v.im.push_back(im);
    }
    // Moves the value out, so a Builder gives one result and is not used afterwards.
    Value done() {
        check_size(std::int64_t(v.col_index.size()), 1);
        return std::move(v);
    }
};

// A boolean entry has no number to read; being stored is what makes it 1.
double re_at(const Value &s, size_t k) { return s.type == kBoolSparse ? 1.0 : s.re[k]; }
double im_at(const Value &s, size_t k) { return s.complex ? s.im[k] : 0.0; }

// Row starts of a sparse value: start[i] .. start[i + 1] are row i's entries.
std::vector<std::int64_t> row_starts(const Value &s) {
    // The extra last element is the total count, so start[i + 1] is valid for the last row too.
    // Row counts 2, 0, 3 give 0, 2, 2, 5, and the empty row has equal start and end.
    std::vector<std::int64_t> start(size_t(s.rows) + 1, 0);
    for (int i = 0; i < s.rows; ++i)
        start[size_t(i) + 1] = start[size_t(i)] + s.row_count[size_t(i)];
    return start;
}

// Goes by shape, not by stored entries: a 1 x 1 sparse value that stores nothing still counts as
// one element, namely 0. Negative row counts are ruled out before numel is asked.
bool one_element(const Value &v) { return v.rows >= 0 && v.numel() == 1; }

// A boolean sparse value as numbers (every stored entry 1).
Value as_numbers(const Value &s) {
    // Full values and type 5 pass through unchanged, so callers can apply this to either operand
    // without testing it first.
    if (!is_plain_sparse(s) || s.type == kPlainSparse)
        return s;
    Value r = s;
    r.type = kPlainSparse;
    r.re.assign(s.col_index.size(), 1.0);
    return r;
}

bool real_sparse(const Value &v) { return is_plain_sparse(v) && !v.complex; }

// The full computation, made sparse again when both operands were.
Value through_full(const std::string &op, const Value &a, const Value &b, bool keep_sparse) {
    // Costs room for rows x cols elements however few are stored, which is why sparse_binary tries
    // the sparse kernels first. The result is compressed only if it is numeric with a nonnegative
    // row count, since sparse_of raises an error for anything else.
    Value r = binary_plain(op, full_of(a), full_of(b));
    if (keep_sparse && is_numeric(r) && r.rows >= 0)
        return sparse_of(r);
    return r;
}

// S + T, S - T of two real sparse matrices of one shape: a merge by rows.
Value add(const Value &a, const Value &b, double sign) {
    // Needs equal shapes and numbers in both operands; sparse_binary checks the shapes and has
    // already applied as_numbers.
    Builder out(a.rows, a.cols, kPlainSparse, false);
    // These run through all stored entries and are not reset per row: each row's loop ends exactly
    // where the next row's entries begin.
    size_t ka = 0, kb = 0;
    for (int i = 0; i < a.rows; ++i) {
        const size_t ea = ka + size_t(a.row_count[size_t(i)]), eb = kb + size_t(b.row_count[size_t(i)]);
        while (ka < ea || kb < eb) {
            // An exhausted row reports INT_MAX, so the other operand's columns compare smaller and
            // are copied. With columns 1, 3 in a and 3 in b, column 1 is copied from a, then both
            // sides show 3 and are combined once. If that difference is 0, put leaves it out.
            const int ca = ka < ea ? a.col_index[ka] : INT_MAX, cb = kb < eb ? b.col_index[kb] : INT_MAX;
            if (ca < cb)
                out.put(i, ca - 1, a.re[ka++]);
            else if (cb < ca)
                out.put(i, cb - 1, sign * b.re[kb++]);
            else
                out.put(i, ca - 1, a.re[ka++] + sign * b.re[kb++]);
        }
    }
    return out.done();
}

// The caller passes a finite nonzero x. Going through put still matters, because a product can
// underflow: 1e-200 * 1e-200 is 0 and must not be stored.
Value scale(const Value &s, double x) {
    Builder out(s.rows, s.cols, kPlainSparse, false);
    size_t k = 0;
    for (int i = 0; i < s.rows; ++i)
        for (int e = 0; e < s.row_count[size_t(i)]; ++e, ++k)
            out.put(i, s.col_index[k] - 1, s.re[k] * x);
    return out.done();
}

// S * T, both real sparse: each row of the result accumulates the rows of
// T its entries name, with a marker per column of T.
Value multiply(const Value &a, const Value &b) {
    // Assumes a.cols == b.rows, which sparse_binary checks; otherwise the column numbers of a
    // would index past the row starts of b.
    Builder out(a.rows, b.cols, kPlainSparse, false);
    const std::vector<std::int64_t> tb = row_starts(b);
    // mark[j] == i says that acc[j] belongs to the current row. Stale sums from earlier rows are
    // recognised by their older mark, so neither array is cleared between rows; -1 matches no row.
    std::vector<int> mark(size_t(b.cols), -1);
    std::vector<double> acc(size_t(b.cols), 0.0);
    std::vector<int> cols;
    size_t k = 0;
    for (int i = 0; i < a.rows; ++i) {
        cols.clear();
        for (int e = 0; e < a.row_count[size_t(i)]; ++e, ++k) {
            const int l = a.col_index[k] - 1;
            for (std::int64_t f = tb[size_t(l)]; f < tb[size_t(l) + 1]; ++f) {
                const int j = b.col_index[size_t(f)] - 1;
                const double t = a.re[k] * b.re[size_t(f)];
                if (mark[size_t(j)] != i) {
                    mark[size_t(j)] = i;
                    acc[size_t(j)] = t;
                    cols.push_back(j);
                } else {
                    acc[size_t(j)] += t;
                }
            }
        }
        // Columns were collected in the order they were first met, which follows the entries of a.
        // put needs them increasing.
        std::sort(cols.begin(), cols.end());
        // Sums that cancelled to zero are still listed in cols; put drops them.
        for (int j : cols)
            out.put(i, j, acc[size_t(j)]);
    }
    return out.done();
}

// S * F or F * S with F a real full matrix: a full result, one update per
// stored entry and column (row) of F.
Value multiply_full(const Value &a, const Value &b) {
    const bool sparse_left = is_plain_sparse(a);
    const Value &s = sparse_left ? a : b, &f = sparse_left ? b : a;
    if (sparse_left ? a.cols != b.rows : a.cols != b.rows)
        return binary_plain("*", full_of(a), full_of(b)); // the full form's error
    // The updates below add into r, so they rely on real_matrix starting at zero. Full values are
    // stored by columns: element (i, j) sits at j * rows + i.
    Value r = real_matrix(a.rows, b.cols);
    size_t k = 0;
    for (int i = 0; i < s.rows; ++i)
        for (int e = 0; e < s.row_count[size_t(i)]; ++e, ++k) {
            // Entry (i, c) of S links row c of F to row i of the result when S is on the left, and
            // column i of F to column c when it is on the right.
            const std::int64_t c = s.col_index[k] - 1;
            const double v = s.re[k];
            if (sparse_left) // r(i, :) += v * f(c, :)
                for (std::int64_t j = 0; j < f.cols; ++j)
                    r.re[size_t(j * r.rows + i)] += v * f.re[size_t(j * f.rows + c)];
            else // r(:, c) += f(:, i) * v
                for (std::int64_t p = 0; p < f.rows; ++p)
                    r.re[size_t(c * r.rows + p)] += f.re[size_t(i * f.rows + p)] * v;
        }
    return r;
}

// S == T, S <> T with an operand sparse, shapes equal or one element: a
// boolean sparse matrix of the true positions.
Value compare(bool equal, const Value &a0, const Value &b0) {
    // Booleans, full or sparse, keep no numbers: they compare as 0 and 1.
    auto numbers = [](const Value &v) { return v.kind == Kind::Bool ? to_numeric(v, "comparison") : as_numbers(v); };
    const Value a = numbers(a0), b = numbers(b0);
    auto parts = [](const Value &v) {
        return sparse::Parts{v.re.data(), v.complex ? v.im.data() : nullptr};
    };
    // Lays the structure out as the kernel reads it, all row counts followed by all columns, with
    // nullptr for a full operand. The pointer refers to ind, so ia and ib must outlive the call.
    auto index = [](const Value &v, std::vector<int> &ind) -> const int * {
        if (!is_plain_sparse(v))
            return nullptr;
        ind = v.row_count;
        ind.insert(ind.end(), v.col_index.begin(), v.col_index.end());
        return ind.data();
    };
    std::vector<int> ia, ib;
    const int *pa = index(a, ia), *pb = index(b, ib);
    const bool a_one = one_element(a);
    // A single element on the left is spread over b, so the result takes b's shape; in the other
    // cases a's shape is right.
    const std::int64_t m = a_one ? b.rows : a.rows, n = a_one ? b.cols : a.cols;
    // Where the unstored positions (or a single element) compare false,
    // only stored entries can be true: S <> T of two large sparse
    // matrices needs room for their entries, not for m * n.
    auto fill = [](const Value &v, double &re, double &im) {
        // Gives the value an operand has where it stores nothing: 0 for a sparse matrix, the
        // number itself for a single element. A larger full matrix has no such common value and
        // returns false.
        re = im = 0.0;
        if (!is_plain_sparse(v) && !one_element(v))
            return false;
        if (one_element(v) && !(is_plain_sparse(v) && v.col_index.empty())) {
            re = v.re[0];
            im = v.complex ? v.im[0] : 0.0;
        }
        return true;
    };
    double ar = 0, ai = 0, br = 0, bi = 0;
    const bool sparse_like = fill(a, ar, ai) && fill(b, br, bi) && !(a_one && one_element(b));
    std::int64_t cap = m * n;
    // Tests whether two unstored positions compare false. For S <> T it is 0 against 0, for S == 3
    // it is 0 against 3: both false, so the stored counts bound the result. S == T and S <> 3 are
    // true at unstored positions and need room for m * n.
    if (sparse_like && ((ar == br && ai == bi) != equal))
        cap = std::min<std::int64_t>(cap, stored_count(a) + stored_count(b));
    else
        check_size(m, n);
    check_size(m + cap, 1);
    // Receives m row counts and then up to cap columns. The spare element keeps data() usable when
    // both are zero.
    std::vector<int> out(size_t(m + cap) + 1);
    int count = 0;
    const int code = sparse::compare(equal, a.rows, a.cols, parts(a), pa, b.rows, b.cols, parts(b), pb,
                                     out.data(), int(cap), &count, 0.0);
    if (code != 0)
        raise(kErrShape, "comparison of sparse matrices of shapes that do not agree");
    Builder r(m, n, kBoolSparse, false);
    // Filled directly instead of through put: a boolean result has no values to keep in step, and
    // the routine's output already has the layout of row counts and columns.
    r.v.row_count.assign(out.begin(), out.begin() + m);
    r.v.col_index.assign(out.begin() + m, out.begin() + m + count);
    return r.done();
}

} // namespace

bool is_plain_sparse(const Value &v) {
    return v.kind == Kind::Sparse && (v.type == kPlainSparse || v.type == kBoolSparse);
}

// A builtin named here receives type 5 and 6 values unexpanded and has to deal with their missing
// zeros, and with the missing numbers of type 6, itself.
bool handles_sparse(const std::string &builtin) {
    static const char *const names[] = {"sparse", "spget", "full", "nnz", "size", "typeof", "type", "disp",
                                        "save", "check_equal", "check_error", "list", "tlist", "isempty",
                                        "length", "mpsparse", "mpmaxprod"};
    for (const char *n : names)
        if (builtin == n)
            return true;
    return false;
}

// Counts columns rather than re, which is empty for a boolean sparse value.
std::int64_t stored_count(const Value &s) { return std::int64_t(s.col_index.size()); }

Value full_of(const Value &s) {
    if (!is_plain_sparse(s))
        return s;
    check_size(s.rows, s.cols);
    Value r = s.type == kBoolSparse ? bool_matrix(s.rows, s.cols)
              : s.complex           ? complex_matrix(s.rows, s.cols)
                                    : real_matrix(s.rows, s.cols);
    size_t k = 0;
    for (int i = 0; i < s.rows; ++i)
        for (int e = 0; e < s.row_count[size_t(i)]; ++e, ++k) {
            // Turns a row-ordered entry into a position in column order. In a matrix of 3 rows, i
            // = 1 with stored column 3 gives 2 * 3 + 1 = 7. The product is taken in 64 bits
            // because it can exceed an int.
            const size_t at = size_t(std::int64_t(s.col_index[k] - 1) * s.rows + i);
            if (s.type == kBoolSparse) {
                r.bools[at] = 1;
                continue;
            }
            r.re[at] = s.re[k];
            if (s.complex)
                r.im[at] = s.im[k];
        }
    return r;
}

Value sparse_of(const Value &a) {
    if (is_plain_sparse(a))
        return a;
    // Checked before any element is read, since the loop indexes re or bools by the shape.
    if (!is_numeric(a) || a.rows < 0)
        raise(kErrArgType, "sparse: a matrix of numbers or booleans is expected");
    const bool boolean = a.kind == Kind::Bool;
    Builder out(a.rows, a.cols, boolean ? kBoolSparse : kPlainSparse, a.complex);
    // Reads across the rows although full values lie by columns, because the Builder must be fed
    // row by row.
    for (int i = 0; i < a.rows; ++i)
        for (int j = 0; j < a.cols; ++j) {
            const size_t at = size_t(std::int64_t(j) * a.rows + i);
            if (boolean)
                out.put(i, j, a.bools[at] ? 1.0 : 0.0);
            else
                out.put(i, j, a.re[at], a.complex ? a.im[at] : 0.0);
        }
    return out.done();
}

Value sparse_from_triplets(const Value &ij0, const Value &v0, const Value *dims) {
    const Value ij = to_numeric(ij0, "sparse: the positions");
    const Value v = to_numeric(v0, "sparse: the values");
    if (ij.complex || ij.rows < 0 || (ij.numel() > 0 && ij.cols != 2))
        raise(kErrWrongValue, "sparse: the positions must be a real k x 2 matrix of row and column numbers");
    // An empty position list of whatever shape means no entries; the values may then be empty or a
    // single one, which goes unused.
    const std::int64_t k = ij.numel() == 0 ? 0 : ij.rows;
    if (v.rows < 0 || (v.numel() != k && v.numel() != 1 && k > 0) || (k == 0 && v.numel() > 1))
        raise(kErrWrongValue, "sparse: " + std::to_string(v.numel()) + " values for " + std::to_string(k) +
                                  " positions");
    auto whole = [](double x, const char *what, std::int64_t at) {
        // Written as a negated range test so that NaN, which fails every comparison, is refused as
        // well. The conversion to int is then within range.
        if (!(x >= 1.0 && x <= double(INT_MAX)) || x != std::floor(x))
            raise(kErrIndex, std::string("sparse: ") + what + " " + std::to_string(at) +
                                 " is not a whole number from 1 to 2147483647");
        return int(x);
    };
    std::int64_t m = 0, n = 0;
    struct Entry {
        int row, col;
        double re, im;
        std::int64_t order;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(k));
    // Taken from v0, since v has already been converted to numbers and no longer tells.
    const bool boolean = v0.kind == Kind::Bool;
    for (std::int64_t p = 0; p < k; ++p) {
        const int r = whole(ij.re[size_t(p)], "the row of position", p + 1);
        const int c = whole(ij.re[size_t(k + p)], "the column of position", p + 1);
        const size_t at = v.numel() == 1 ? 0 : size_t(p);
        entries.push_back({r - 1, c - 1, v.re[at], v.complex ? v.im[at] : 0.0, p});
        // Without dims the largest row and column named become the size, even where the value is
        // zero: position (3, 4) with value 0 gives a 3 x 4 matrix that stores nothing.
        m = std::max<std::int64_t>(m, r);
        n = std::max<std::int64_t>(n, c);
    }
    if (dims) {
        const Value d = to_numeric(*dims, "sparse: the size");
        if (d.complex || d.numel() != 2)
            raise(kErrWrongValue, "sparse: the size must be [m n]");
        for (int q = 0; q < 2; ++q)
            if (!(d.re[size_t(q)] >= 0.0 && d.re[size_t(q)] <= double(INT_MAX)) ||
                d.re[size_t(q)] != std::floor(d.re[size_t(q)]))
                raise(kErrWrongValue, "sparse: the size must be two whole numbers from 0 to 2147483647");
        // A given size may enlarge the matrix beyond its positions but never cut any off.
        if (m > d.re[0] || n > d.re[1])
            raise(kErrIndex, "sparse: a position lies beyond the size " + std::to_string(std::int64_t(d.re[0])) +
                                 " x " + std::to_string(std::int64_t(d.re[1])));
        m = std::int64_t(d.re[0]);
        n = std::int64_t(d.re[1]);
    }
    // The input order breaks ties because std::sort is not stable and floating-point sums depend
    // on their order; repeated positions are thus added as they were given.
    std::sort(entries.begin(), entries.end(), [](const Entry &x, const Entry &y) {
        return x.row != y.row ? x.row < y.row : x.col != y.col ? x.col < y.col : x.order < y.order;
    });
    Builder out(m, n, boolean ? kBoolSparse : kPlainSparse, v.complex);
    for (size_t p = 0; p < entries.size();) {
        Entry sum = entries[p];
        for (++p; p < entries.size() && entries[p].row == sum.row && entries[p].col == sum.col; ++p) {
            // Booleans combine by or, so true twice remains 1. Numbers add: 2 and -2 at one
            // position give 0, which put then leaves out.
            sum.re = boolean ? double(sum.re != 0.0 || entries[p].re != 0.0) : sum.re + entries[p].re;
            sum.im += entries[p].im;
        }
        out.put(sum.row, sum.col, sum.re, sum.im);
    }
    return out.done();
}

std::vector<Value> sparse_get(const Value &s) {
    const std::int64_t nel = stored_count(s);
    // The positions form a two-column matrix stored by columns, so rows fill the first nel
    // elements and columns the next nel.
    Value ij = nel ? real_matrix(nel, 2) : empty_matrix();
    Value v = nel == 0                  ? empty_matrix()
              : s.type == kBoolSparse   ? bool_matrix(nel, 1)
              : s.complex               ? complex_matrix(nel, 1)
                                        : real_matrix(nel, 1);
    size_t k = 0;
    for (int i = 0; i < s.rows; ++i)
        for (int e = 0; e < s.row_count[size_t(i)]; ++e, ++k) {
            ij.re[k] = i + 1;
            ij.re[size_t(nel) + k] = s.col_index[k];
            if (s.type == kBoolSparse)
                v.bools[k] = 1;
            else
                v.re[k] = s.re[k];
            if (s.complex)
                v.im[k] = s.im[k];
        }
    // The size is returned separately because trailing rows and columns without entries cannot be
    // recovered from the positions.
    Value mn = real_matrix(1, 2);
    mn.re = {double(s.rows), double(s.cols)};
    return {ij, v, mn};
}

Value sparse_negate(const Value &a) {
    // Negating a nonzero value cannot make it zero, so the structure is kept as it is and no
    // rebuild is needed. A boolean operand becomes numbers first, giving -1 entries.
    Value r = as_numbers(a);
    for (double &x : r.re)
        x = -x;
    for (double &x : r.im)
        x = -x;
    return r;
}

Value sparse_transpose(const Value &s, bool conjugate) {
    // Counting by column gives each transposed row's start; walking the
    // rows in order fills every transposed row with increasing columns.
    Builder out(s.cols, s.rows, s.type, s.complex);
    Value &t = out.v;
    const size_t nel = s.col_index.size();
    // Columns are 1-based, so counting at start[col_index] puts the count of 0-based column c in
    // start[c + 1], just where the running sum needs it.
    std::vector<std::int64_t> start(size_t(s.cols) + 1, 0);
    for (size_t k = 0; k < nel; ++k)
        ++start[size_t(s.col_index[k])];
    for (int c = 0; c < s.cols; ++c) {
        // The count must be copied before the next line turns it into a start. For stored columns
        // 2, 2, 1 in a matrix of two columns, start goes from 0, 1, 2 to 0, 1, 3.
        t.row_count[size_t(c)] = int(start[size_t(c) + 1]);
        start[size_t(c) + 1] += start[size_t(c)];
    }
    t.col_index.resize(nel);
    if (s.type != kBoolSparse)
        t.re.resize(nel);
    if (s.complex)
        t.im.resize(nel);
    size_t k = 0;
    for (int i = 0; i < s.rows; ++i)
        for (int e = 0; e < s.row_count[size_t(i)]; ++e, ++k) {
            // start[c] now serves as the next free slot of column c and advances with each entry.
            // In the example above the entries go to slots 1, 2 and 0.
            const size_t slot = size_t(start[size_t(s.col_index[k] - 1)]++);
            t.col_index[slot] = i + 1;
            if (s.type != kBoolSparse)
                t.re[slot] = s.re[k];
            if (s.complex)
                t.im[slot] = conjugate ? -s.im[k] : s.im[k];
        }
    return out.done();
}

Value sparse_binary(const std::string &op, const Value &a0, const Value &b0) {
    const bool both = is_plain_sparse(a0) && is_plain_sparse(b0);
    const bool same_shape = a0.rows == b0.rows && a0.cols == b0.cols;
    if (op == "==" || op == "<>" || op == "~=") {
        // Shapes that do not agree and operands that are not numeric are left to the full form,
        // which decides the outcome.
        if ((same_shape || one_element(a0) || one_element(b0)) && a0.rows >= 0 && b0.rows >= 0 &&
            (is_numeric(a0) || is_plain_sparse(a0)) && (is_numeric(b0) || is_plain_sparse(b0)))
            return compare(op == "==", a0, b0);
        return through_full(op, a0, b0, false);
    }
    const Value a = as_numbers(a0), b = as_numbers(b0);
    if ((op == "+" || op == "-") && both) {
        // Raised here, before through_full would expand two matrices whose shapes cannot be added
        // anyway.
        if (!same_shape && !one_element(a) && !one_element(b))
            raise(op == "+" ? kErrAdd : kErrSub, std::string("inconsistent ") + (op == "+" ? "addition" : "subtraction") +
                                                     ": " + std::to_string(a.rows) + "x" + std::to_string(a.cols) +
                                                     " " + op + " " + std::to_string(b.rows) + "x" +
                                                     std::to_string(b.cols));
        if (same_shape && !a.complex && !b.complex)
            return add(a, b, op == "+" ? 1.0 : -1.0);
        // Reached by complex operands of one shape, whose sum is made sparse again, and by a
        // single element plus a matrix, which reaches every position and stays full.
        return through_full(op, a, b, same_shape);
    }
    if (op == "*" || op == ".*") {
        // A finite nonzero scalar scales the stored entries; 0, Inf and NaN
        // reach the unstored positions too, so they go through the full form.
        const Value *s = one_element(a) ? &a : one_element(b) ? &b : nullptr;
        const Value *m = s == &a ? &b : &a;
        // A 1 x 1 sparse times a 1 x 1 full value is kept out of the scaling branch and gives a
        // full result, as sparse times full does for larger shapes.
        if (s && !(one_element(a) && one_element(b) && !both)) {
            // Expanding the scalar turns a 1 x 1 sparse value with no entry into an explicit 0, so
            // fs.re[0] can be read.
            const Value fs = full_of(*s);
            // (A boolean scalar keeps no numbers: the full form takes it.)
            if (is_plain_sparse(*m) && !m->complex && is_real(fs) && fs.kind == Kind::Matrix &&
                std::isfinite(fs.re[0]) && fs.re[0] != 0.0)
                return scale(*m, fs.re[0]);
            return through_full(op, a, b, is_plain_sparse(*m));
        }
        if (op == "*" && both && a.cols != b.rows)
            raise(kErrMul, "inconsistent multiplication: " + std::to_string(a.rows) + "x" + std::to_string(a.cols) +
                               " * " + std::to_string(b.rows) + "x" + std::to_string(b.cols));
        if (op == "*" && both && !a.complex && !b.complex)
            return multiply(a, b);
        if (op == "*" && !both && real_sparse(is_plain_sparse(a) ? a : b) &&
            is_real(is_plain_sparse(a) ? b : a) && (is_plain_sparse(a) ? b : a).kind == Kind::Matrix)
            return multiply_full(a, b);
        // Takes what the kernels do not, such as complex products and elementwise products of two
        // matrices; the result is sparse only if both operands were.
        return through_full(op, a, b, both);
    }
    return through_full(op, a, b, false);
}

Value sparse_concat(const Value &a, const Value &b, bool vertical) {
    const Value &other = is_plain_sparse(a) ? b : a;
    if (!is_plain_sparse(other) && is_numeric(other) && other.rows == 0 && other.cols == 0)
        return is_plain_sparse(a) ? a : b; // [S, []]
    // With one full operand the result is full.
    if (!is_plain_sparse(a) || !is_plain_sparse(b))
        return concat_plain(full_of(a), full_of(b), vertical);
    if (a.numel() == 0 && a.rows == 0 && a.cols == 0)
        return b;
    if (vertical ? a.cols != b.cols : a.rows != b.rows)
        raise(vertical ? kErrConcatRows : kErrConcatCols,
              vertical ? "[a; b]: the column counts differ" : "[a, b]: the row counts differ");
    // The result stays boolean only if both parts are; otherwise the boolean part is given
    // explicit ones so that it can sit beside numbers.
    const bool boolean = a.type == kBoolSparse && b.type == kBoolSparse;
    const Value x = boolean ? a : as_numbers(a), y = boolean ? b : as_numbers(b);
    const bool complex = x.complex || y.complex;
    Builder out(vertical ? std::int64_t(a.rows) + b.rows : a.rows, vertical ? a.cols : std::int64_t(a.cols) + b.cols,
                boolean ? kBoolSparse : kPlainSparse, complex);
    size_t ka = 0, kb = 0;
    // k is taken by reference and moves past the row it copies, so the rows of each operand must
    // be visited in order and once. The shift places b's columns after a's: with 4 columns in a,
    // b's column 1 becomes 5.
    auto copy_row = [&](const Value &s, size_t &k, int row, int to_row, int shift) {
        for (int e = 0; e < s.row_count[size_t(row)]; ++e, ++k)
            out.put(to_row, s.col_index[k] - 1 + shift, re_at(s, k), im_at(s, k));
    };
    for (int i = 0; i < x.rows; ++i) {
        copy_row(x, ka, i, i, 0);
        if (!vertical)
            copy_row(y, kb, i, i, x.cols);
    }
    // Runs only for [a; b]. The first loop left kb at 0 in that case, so y is read from its first
    // entry and its rows follow those of x.
    for (int i = 0; vertical && i < y.rows; ++i)
        copy_row(y, kb, i, x.rows + i, 0);
    return out.done();
}

} // namespace vembra::lang
