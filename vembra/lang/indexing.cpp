// indexing.cpp -- A(i), A(i, j), A(i) = B, A(i, j) = B and A(i) = [].
#include "indexing.h"

#include "errors.h"
#include "sparse_plain.h"

#include <algorithm>
#include <cmath>

namespace vembra::lang {

namespace {

// Copies element `from` of src into element `to` of dst (same kind family).
void copy_elem(Value &dst, std::int64_t to, const Value &src, std::int64_t from) {
    // The kind of dst selects the storage, so callers must first give dst a kind that can hold
    // src. An imaginary part is stored only if dst is already complex.
    switch (dst.kind) {
    case Kind::String: dst.strs[size_t(to)] = src.strs[size_t(from)]; break;
    case Kind::Bool: dst.bools[size_t(to)] = src.bools[size_t(from)]; break;
    default: {
        cplx z = element(src, from);
        dst.re[size_t(to)] = z.real();
        if (dst.complex) dst.im[size_t(to)] = z.imag();
    }
    }
}

Value blank_like(const Value &proto, std::int64_t rows, std::int64_t cols) {
    switch (proto.kind) {
    case Kind::String: return string_matrix(rows, cols);
    case Kind::Bool: return bool_matrix(rows, cols);
    default: return proto.complex ? complex_matrix(rows, cols) : real_matrix(rows, cols);
    }
}

void check_indexable(const Value &a) {
    if (a.kind != Kind::Matrix && a.kind != Kind::Bool && a.kind != Kind::String)
        raise(kErrUndefinedOp, "indexing is not defined for a " + kind_name(a));
    // A negative size would otherwise reach the offset arithmetic and the vector sizes below.
    if (a.rows < 0 || a.cols < 0)
        raise(kErrUndefinedOp, "indexing is not defined for a value of unspecified size");
}

// A list of positions is sized by a dimension, which an empty value may
// have far beyond the element limit (zeros(0, 6e8)): refuse it as any
// value past the limit is refused, before allocating.
void check_list(std::int64_t extent) {
    if (extent > max_elements())
        raise(kErrNoRoom, "a list of " + std::to_string(extent) + " positions exceeds the limit of " +
                              std::to_string(max_elements()) + " elements per value");
}

std::vector<std::int64_t> positions(const Index &ix, std::int64_t extent) {
    // Positions count from 1, so ':' over an extent of 3 gives 1, 2, 3. An explicit list is
    // returned as it is, without regard to extent; bounds are the caller's concern.
    if (!ix.all) return ix.pos;
    check_list(extent);
    std::vector<std::int64_t> p(static_cast<size_t>(extent));
    for (std::int64_t k = 0; k < extent; ++k) p[size_t(k)] = k + 1;
    return p;
}

void check_within(const Index &ix, std::int64_t extent) {
    // Testing the largest position is enough, since make_index refuses anything below 1.
    if (!ix.all && ix.largest > extent)
        raise(kErrIndex, "index " + std::to_string(ix.largest) + " exceeds the size " + std::to_string(extent));
}

// The kind of A after B is written into it.
Value result_kind(const Value &a, const Value &b) {
    // An A without elements may turn into a string matrix, but a string A refuses other kinds even
    // when it is empty.
    bool a_blank = a.numel() == 0;
    if (is_string(b) && !is_string(a) && !a_blank)
        raise(kErrUndefinedOp, "a string cannot be inserted into a " + kind_name(a));
    if (is_string(a) && !is_string(b))
        raise(kErrUndefinedOp, "a " + kind_name(b) + " cannot be inserted into a string matrix");
    if (is_string(b)) {
        if (is_string(a)) return a;
        return string_matrix(a.rows, a.cols);
    }
    if (!is_numeric(b)) raise(kErrUndefinedOp, "a " + kind_name(b) + " cannot be inserted into a matrix");
    if (a.kind == Kind::Bool && b.kind == Kind::Bool) return a;
    // A boolean A becomes numeric once a number is written into it. It must also turn complex
    // before copying starts, or copy_elem would drop the imaginary parts of b.
    Value r = to_numeric(a, "insertion");
    if (b.complex) make_complex(r);
    return r;
}

// Grows r to rows x cols keeping its elements in the top-left corner.
Value grow(const Value &r, std::int64_t rows, std::int64_t cols) {
    if (rows == r.rows && cols == r.cols) return r;
    // More rows move the later columns, so elements are copied one by one. Growing 2x2 to 3x2
    // moves the first element of the second column from offset 2 to 3.
    Value g = blank_like(r, rows, cols);
    for (int j = 0; j < r.cols; ++j)
        for (int i = 0; i < r.rows; ++i) copy_elem(g, std::int64_t(j) * rows + i, r, std::int64_t(j) * r.rows + i);
    return g;
}

Value pick_linear(const Value &a, const std::vector<std::int64_t> &keep) {
    std::int64_t n = std::int64_t(keep.size());
    // Shape as for extraction: a row stays a row, anything else a column.
    Value r = a.rows == 1 ? blank_like(a, 1, n) : blank_like(a, n, 1);
    for (std::int64_t k = 0; k < n; ++k) copy_elem(r, k, a, keep[size_t(k)] - 1);
    return r;
}

std::vector<std::int64_t> complement(const Index &ix, std::int64_t extent) {
    // This check keeps the marks below inside drop. Marking also makes repeats harmless: with
    // extent 4 and positions 2, 2 the result is 1, 3, 4.
    check_within(ix, extent);
    check_list(extent);
    std::vector<char> drop(size_t(extent), 0);
    for (std::int64_t p : positions(ix, extent)) drop[size_t(p - 1)] = 1;
    std::vector<std::int64_t> keep;
    for (std::int64_t k = 0; k < extent; ++k)
        if (!drop[size_t(k)]) keep.push_back(k + 1);
    return keep;
}

Value submatrix(const Value &a, const std::vector<std::int64_t> &rows, const std::vector<std::int64_t> &cols) {
    Value r = blank_like(a, std::int64_t(rows.size()), std::int64_t(cols.size()));
    // The result follows the order of both lists, repeats included. With 3 rows in a, row 2 of
    // column 3 is read from offset (3 - 1) * 3 + 2 - 1 = 7.
    for (size_t q = 0; q < cols.size(); ++q)
        for (size_t p = 0; p < rows.size(); ++p)
            copy_elem(r, std::int64_t(q) * r.rows + std::int64_t(p), a, (cols[q] - 1) * a.rows + rows[p] - 1);
    return r;
}

Value delete_linear(const Value &a, const Index &i) {
    if (i.all) return blank_like(a, 0, 0);
    // No position means nothing to delete. Otherwise the rest is flattened by pick_linear, so
    // removing one element from a 2x2 matrix leaves a 3x1 column.
    if (i.pos.empty()) return a;
    return pick_linear(a, complement(i, a.numel()));
}

Value delete_2d(const Value &a, const Index &i, const Index &j) {
    if (i.all && j.all) return blank_like(a, 0, 0);
    if ((!i.all && i.pos.empty()) || (!j.all && j.pos.empty())) return a;
    std::vector<std::int64_t> all_rows = positions(all_index(), a.rows);
    std::vector<std::int64_t> all_cols = positions(all_index(), a.cols);
    if (j.all) return submatrix(a, complement(i, a.rows), all_cols);
    if (i.all) return submatrix(a, all_rows, complement(j, a.cols));
    // With two explicit lists, one must cover its whole dimension, or the rest would not be a
    // rectangle. On a 2x3 matrix, rows 1, 2 with column 2 leave columns 1 and 3, while row 1 with
    // column 2 is refused.
    std::vector<std::int64_t> cols_kept = complement(j, a.cols);
    std::vector<std::int64_t> rows_kept = complement(i, a.rows);
    if (cols_kept.empty()) return rows_kept.empty() ? blank_like(a, 0, 0) : submatrix(a, rows_kept, all_cols);
    if (!rows_kept.empty())
        raise(kErrInsert, "a deletion must remove whole rows or whole columns");
    return submatrix(a, all_rows, cols_kept);
}

Value insert_linear(const Value &a, const Index &i, const Value &b) {
    Value r = result_kind(a, b);
    std::int64_t nb = b.numel();
    if (i.all) {
        // With matching counts every element is replaced, so the result takes the kind of B and
        // keeps only the shape of A. The call to result_kind above has already refused pairs that
        // do not mix.
        if (nb == r.numel()) {
            Value out = result_kind(blank_like(b, 0, 0), b);
            out = blank_like(out, r.rows, r.cols);
            for (std::int64_t k = 0; k < nb; ++k) copy_elem(out, k, b, k);
            return out;
        }
        if (nb != 1) raise(kErrInsert, "A(:) = B needs B with " + std::to_string(r.numel()) + " elements or one");
        for (std::int64_t k = 0; k < r.numel(); ++k) copy_elem(r, k, b, 0);
        return r;
    }
    std::int64_t n = std::int64_t(i.pos.size()), g = i.largest;
    if (n == 0) {
        if (nb == 1) return r;
        raise(kErrInsert, "no index for " + std::to_string(nb) + " values");
    }
    if (nb != n && nb != 1)
        raise(kErrInsert, std::to_string(n) + " indices for " + std::to_string(nb) + " values");
    std::int64_t rows = r.rows, cols = r.cols;
    // A vector, scalar or empty A may grow. The column case is tested first, so a scalar given a
    // third element by A(3) = 5 becomes 3x1. A 1x2 row with A(5) = 9 becomes 1x5.
    if (r.rows < 2 || r.cols < 2) {
        if (r.cols < 2 && b.cols < 2) {
            rows = std::max<std::int64_t>(r.rows, g);
            cols = std::max<std::int64_t>(r.cols, 1);
        } else if (r.rows > 1 || b.rows > 1) {
            raise(kErrInsert, "cannot grow a " + shape_of(r) + " value by a " + shape_of(b) + " one");
        } else {
            rows = std::max<std::int64_t>(r.rows, 1);
            cols = std::max<std::int64_t>(r.cols, g);
        }
    } else {
        // A full matrix cannot grow by one index, since the index does not say which dimension to
        // extend.
        if (b.rows > 1 && b.cols > 1) raise(kErrInsert, "A(i) = B with a matrix B");
        check_within(i, r.numel());
    }
    check_size(rows, cols);
    r = grow(r, rows, cols);
    // Values are written in list order, so for a repeated position the last one stays.
    for (std::int64_t k = 0; k < n; ++k) copy_elem(r, i.pos[size_t(k)] - 1, b, nb == 1 ? 0 : k);
    return r;
}

Value insert_2d(const Value &a, const Index &i, const Index &j, const Value &b) {
    Value r = result_kind(a, b);
    std::int64_t nb = b.numel();
    // This takes the rules of A(:) = B, which compare element counts rather than shapes.
    if (i.all && j.all) return insert_linear(a, i, b);
    // On an empty A, ':' stands for as many rows (columns) as B has.
    std::int64_t row_extent = (r.numel() == 0 && i.all) ? b.rows : r.rows;
    // With A empty, A(1, :) = [7 8 9] gets a column extent of 3 and so gives a 1x3 result.
    std::int64_t col_extent = (r.numel() == 0 && j.all) ? b.cols : r.cols;
    std::vector<std::int64_t> rp = positions(i, row_extent), cp = positions(j, col_extent);
    std::int64_t ni = std::int64_t(rp.size()), nj = std::int64_t(cp.size());
    // Shapes must match exactly, without transposing: a 1x3 value does not fit 3x1 positions.
    // Otherwise only a single element is accepted, and it fills them all.
    bool exact = b.rows == ni && b.cols == nj;
    if (exact) {
        if (ni == 0 || nj == 0) return r;
    } else {
        if (nb != 1) raise(kErrInsert, "a " + shape_of(b) + " value into " + std::to_string(ni) + "x" +
                                           std::to_string(nj) + " positions");
        if (ni == 0 || nj == 0) return r;
    }
    std::int64_t gi = i.all ? row_extent : i.largest, gj = j.all ? col_extent : j.largest;
    // Each dimension grows on its own: writing element (3, 1) of a 2x2 matrix makes it 3x2.
    std::int64_t rows = std::max<std::int64_t>(r.rows, gi), cols = std::max<std::int64_t>(r.cols, gj);
    check_size(rows, cols);
    r = grow(r, rows, cols);
    for (std::int64_t q = 0; q < nj; ++q)
        for (std::int64_t p = 0; p < ni; ++p)
            copy_elem(r, (cp[size_t(q)] - 1) * rows + rp[size_t(p)] - 1, b, exact ? q * ni + p : 0);
    return r;
}

} // namespace

Index all_index() {
    Index ix;
    ix.all = true;
    return ix;
}

Index make_index(const Value &v) {
    Index ix;
    ix.rows = v.rows;
    ix.cols = v.cols;
    if (v.kind == Kind::Bool) {
        // A boolean index selects where it is true, so true, false, true gives 1, 3. The rows and
        // cols of ix stay those of the mask, even though pos is shorter.
        for (size_t k = 0; k < v.bools.size(); ++k)
            if (v.bools[k]) ix.pos.push_back(std::int64_t(k) + 1);
    } else if (v.kind == Kind::Matrix && v.type == 1 && !v.complex) {
        ix.pos.reserve(v.re.size());
        for (double x : v.re) {
            // Written as a negated test so that NaN, for which every comparison is false, is
            // refused too.
            if (!(x >= 1) || x != std::floor(x))
                raise(kErrIndex, "index " + (std::isnan(x) ? std::string("NaN") : std::to_string(x)) +
                                     " is not a positive integer");
            // Infinity equals its own floor and gets this far. The bound lies just under the
            // largest 64-bit integer, which keeps the conversion below defined.
            if (x > 9.2e18) raise(kErrNoRoom, "index too large");
            ix.pos.push_back(std::int64_t(x));
        }
    } else {
        raise(kErrIndex, "an index must be a real or boolean matrix, not a " + kind_name(v));
    }
    for (std::int64_t p : ix.pos) ix.largest = std::max(ix.largest, p);
    return ix;
}

Value extract(const Value &a, const std::vector<Index> &idx) {
    check_indexable(a);
    if (idx.size() == 1) {
        const Index &i = idx[0];
        if (i.all) {
            Value r = blank_like(a, a.numel(), 1);
            for (std::int64_t k = 0; k < a.numel(); ++k) copy_elem(r, k, a, k);
            return r;
        }
        check_within(i, a.numel());
        std::int64_t n = std::int64_t(i.pos.size());
        Value r;
        // A scalar takes the shape of its index: a 2x3 index of ones gives a 2x3 result. For other
        // values the shape of A decides between row and column.
        if (a.rows == 1 && a.cols == 1 && i.rows >= 1)
            r = blank_like(a, i.rows, std::min<std::int64_t>(n, i.cols));
        else if (a.rows <= 1)
            r = blank_like(a, 1, n);
        else
            r = blank_like(a, n, 1);
        // A mask can select fewer elements than its shape suggests. Indexing a scalar with the
        // mask true, false as a column first gives 2x1 for one element, and this makes it 1x1.
        if (r.numel() != n) r = blank_like(a, n == 0 ? 0 : 1, n);
        for (std::int64_t k = 0; k < n; ++k) copy_elem(r, k, a, i.pos[size_t(k)] - 1);
        if (n == 0) return blank_like(a, 0, 0);
        return r;
    }
    if (idx.size() == 2) {
        check_within(idx[0], a.rows);
        check_within(idx[1], a.cols);
        return submatrix(a, positions(idx[0], a.rows), positions(idx[1], a.cols));
    }
    raise(kErrIndex, "at most two indices, " + std::to_string(idx.size()) + " given");
}

// Writes straight into a when neither kind nor size can change, which saves the copy that insert
// makes. The tests all come before the first write, so a false result leaves a untouched and the
// caller can turn to insert.
bool insert_in_place(Value &a, const std::vector<Index> &idx, const Value &b) {
    auto plain_real = [](const Value &v) {
        return v.kind == Kind::Matrix && v.type == 1 && !v.complex && v.rows >= 0 && v.cols >= 0;
    };
    if (!plain_real(a) || !plain_real(b) || a.numel() == 0 || b.numel() == 0) return false;
    const std::int64_t nb = b.numel();
    if (idx.size() == 1) {
        const Index &i = idx[0];
        const std::int64_t n = i.all ? a.numel() : std::int64_t(i.pos.size());
        const bool matrix_target = a.rows >= 2 && a.cols >= 2;
        // Several values are taken here only for a true matrix target: A([1 4]) = [5 6] is done in
        // place on a 2x2 matrix but left to insert on a 1x4 row.
        const bool vector_value = b.rows == 1 || b.cols == 1;
        // Past these the growth and shape rules of insert() decide.
        if (i.largest > a.numel() || n == 0 || !(nb == 1 || (nb == n && matrix_target && vector_value)))
            return false;
        for (std::int64_t k = 0; k < n; ++k)
            a.re[size_t(i.all ? k : i.pos[size_t(k)] - 1)] = b.re[size_t(nb == 1 ? 0 : k)];
        return true;
    }
    if (idx.size() != 2 || (idx[0].all && idx[1].all)) return false;
    const Index &i = idx[0], &j = idx[1];
    if (i.largest > a.rows || j.largest > a.cols) return false;
    const std::vector<std::int64_t> rp = positions(i, a.rows), cp = positions(j, a.cols);
    const std::int64_t ni = std::int64_t(rp.size()), nj = std::int64_t(cp.size());
    const bool exact = b.rows == ni && b.cols == nj;
    if (ni == 0 || nj == 0 || (!exact && nb != 1)) return false;
    for (std::int64_t q = 0; q < nj; ++q) {
        double *column = a.re.data() + (cp[size_t(q)] - 1) * a.rows;
        for (std::int64_t p = 0; p < ni; ++p) column[rp[size_t(p)] - 1] = b.re[size_t(exact ? q * ni + p : 0)];
    }
    return true;
}

Value insert(const Value &a, const std::vector<Index> &idx, const Value &b_given) {
    check_indexable(a);
    // A sparse value written into a full matrix is written as its full form.
    const Value b = is_plain_sparse(b_given) ? full_of(b_given) : b_given;
    // Having no rows is what marks a deletion: a numeric 0x0 value deletes, but a 3x0 value goes
    // through the insertion rules, as does an empty string.
    bool deletion = is_numeric(b) && b.rows == 0 && b.numel() == 0 && !is_string(b);
    if (idx.size() == 1) return deletion ? delete_linear(a, idx[0]) : insert_linear(a, idx[0], b);
    if (idx.size() == 2) return deletion ? delete_2d(a, idx[0], idx[1]) : insert_2d(a, idx[0], idx[1], b);
    raise(kErrIndex, "at most two indices, " + std::to_string(idx.size()) + " given");
}

} // namespace vembra::lang
