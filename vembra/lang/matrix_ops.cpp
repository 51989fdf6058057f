// matrix_ops.cpp -- products, linear solves, Kronecker products,
// transposition, concatenation and ranges of plain values.
#include "ops.h"

#include "errors.h"
#include "host/vembra_numerics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace vembra::lang {

namespace {

// Computes products, linear solves, transposes, joins and ranges on column-major values, where
// element (i, j) sits at j * rows + i. The public functions convert operands to numbers where
// needed and check shapes before doing any work. The product and the solver are templates that run
// on double when both operands are real and on cplx otherwise, reaching storage through get, put
// and make. Right division has no solver of its own: it transposes, calls solve_left and
// transposes back. Strings and booleans are handled only by transposition and joining.
template <class T> T get(const Value &v, std::int64_t k);
template <> double get<double>(const Value &v, std::int64_t k) { return v.re[size_t(k)]; }
template <> cplx get<cplx>(const Value &v, std::int64_t k) { return element(v, k); }

template <class T> void put(Value &v, std::int64_t k, T x);
template <> void put<double>(Value &v, std::int64_t k, double x) { v.re[size_t(k)] = x; }
// Writes both parts, so v must come from make<cplx>, which gives it an imaginary array to write
// into.
template <> void put<cplx>(Value &v, std::int64_t k, cplx x) {
    v.re[size_t(k)] = x.real();
    v.im[size_t(k)] = x.imag();
}

template <class T> Value make(std::int64_t r, std::int64_t c);
template <> Value make<double>(std::int64_t r, std::int64_t c) { return real_matrix(r, c); }
template <> Value make<cplx>(std::int64_t r, std::int64_t c) { return complex_matrix(r, c); }

bool finite(double x) { return std::isfinite(x); }
bool finite(cplx x) { return std::isfinite(x.real()) && std::isfinite(x.imag()); }

// Builds each column of r as a sum of columns of a, weighted by the entries of the matching column
// of b. The caller has checked that a.cols equals b.rows.
template <class T> Value matmul_t(const Value &a, const Value &b) {
    Value r = make<T>(a.rows, b.cols);
    // A zero of b skips its column of a, unless that column holds an
    // infinity or a NaN: 0 * Inf is NaN, and it must reach the result.
    std::vector<char> all_finite(size_t(a.cols), 1);
    // The scan of a column stops at its first infinity or NaN. It runs once per column of a,
    // before the product, so the skip test below costs one lookup.
    for (int k = 0; k < a.cols; ++k)
        for (int i = 0; i < a.rows && all_finite[size_t(k)]; ++i)
            all_finite[size_t(k)] = finite(get<T>(a, std::int64_t(k) * a.rows + i));
    for (int j = 0; j < b.cols; ++j)
        for (int k = 0; k < a.cols; ++k) {
            T bkj = get<T>(b, std::int64_t(j) * b.rows + k);
            // A NaN in b compares unequal to zero, so it is not skipped and reaches the result.
            if (bkj == T(0) && all_finite[size_t(k)]) continue;
            for (int i = 0; i < a.rows; ++i) {
                std::int64_t ri = std::int64_t(j) * a.rows + i;
                // Reads r before writing it, so the sum relies on make returning a matrix filled
                // with zeros. In a 3-row result, row 1 of column 2 is slot 2 * 3 + 1 = 7.
                put<T>(r, ri, get<T>(r, ri) + get<T>(a, std::int64_t(k) * a.rows + i) * bkj);
            }
        }
    return r;
}

// Solves a x = b by Gaussian elimination with partial pivoting.
// Step names follow the textbook method: eliminate, then back-substitute.
template <class T> Value gauss_t(const Value &a, const Value &b) {
    const int n = a.rows, m = b.cols;
    // Elimination overwrites its input, so it works on copies and leaves the operands as they
    // were.
    std::vector<T> A(size_t(n) * n), B(size_t(n) * m);
    for (std::int64_t k = 0; k < std::int64_t(n) * n; ++k) A[k] = get<T>(a, k);
    for (std::int64_t k = 0; k < std::int64_t(n) * m; ++k) B[k] = get<T>(b, k);
    auto at = [&](int i, int j) -> T & { return A[size_t(j) * n + i]; };
    auto bt = [&](int i, int j) -> T & { return B[size_t(j) * n + i]; };
    // The largest magnitude in A sets the scale for the singularity test, so multiplying the whole
    // system by a constant does not change the verdict.
    double norm = 0;
    for (const T &x : A) norm = std::max(norm, std::abs(x));
    bool singular = false;
    for (int col = 0; col < n; ++col) {
        // Pivot: the largest remaining entry of the column.
        int piv = col;
        for (int i = col + 1; i < n; ++i)
            if (std::abs(at(i, col)) > std::abs(at(piv, col))) piv = i;
        // A pivot counts as zero relative to the matrix: with n = 2 and a largest entry of 4, the
        // limit is 8e-16. Stopping here keeps the division by the pivot below from running on it.
        if (std::abs(at(piv, col)) <= norm * n * 1e-16 || at(piv, col) == T(0)) {
            singular = true;
            break;
        }
        if (piv != col) {
            for (int j = 0; j < n; ++j) std::swap(at(piv, j), at(col, j));
            // The right-hand sides swap along with the rows of A, or each equation would be paired
            // with the wrong value.
            for (int j = 0; j < m; ++j) std::swap(bt(piv, j), bt(col, j));
        }
        // Eliminate below the pivot.
        for (int i = col + 1; i < n; ++i) {
            // For A = [2 1; 4 3] and b = [3; 7], the rows swap, f is 2 / 4 = 0.5, and the second
            // row becomes 0 * x1 - 0.5 * x2 = -0.5. Back-substitution then gives x2 = 1 and x1 =
            // (7 - 3) / 4 = 1.
            T f = at(i, col) / at(col, col);
            if (f == T(0)) continue;
            for (int j = col; j < n; ++j) at(i, j) -= f * at(col, j);
            for (int j = 0; j < m; ++j) bt(i, j) -= f * bt(col, j);
        }
    }
    if (singular) throw VemError(kErrSingular, "singular matrix: the linear system has no unique solution");
    // Back-substitute.
    Value x = make<T>(n, m);
    for (int j = 0; j < m; ++j)
        for (int i = n - 1; i >= 0; --i) {
            // Rows run from the last to the first because row i needs the unknowns i + 1 to n - 1,
            // which are already stored in x.
            T s = bt(i, j);
            for (int k = i + 1; k < n; ++k) s -= at(i, k) * get<T>(x, std::int64_t(j) * n + k);
            put<T>(x, std::int64_t(j) * n + i, s / at(i, i));
        }
    return x;
}

} // namespace

Value matmul(const Value &a0, const Value &b0) {
    Value a = to_numeric(a0, "*"), b = to_numeric(b0, "*");
    if (a.cols != b.rows) raise(kErrMul, shape_of(a) + " * " + shape_of(b));
    // Checks the result size before matmul_t allocates it: a long column times a long row is far
    // larger than either operand.
    check_size(a.rows, b.cols);
    if (!a.complex && !b.complex) return matmul_t<double>(a, b);
    // One complex operand is enough to take this path; get<cplx> reads the real one through
    // element.
    Value r = matmul_t<cplx>(a, b);
    drop_zero_imag(r);
    return r;
}

Value solve_left(const Value &a0, const Value &b0) {
    Value a = to_numeric(a0, "\\"), b = to_numeric(b0, "\\");
    // Row counts are compared before squareness, so a system that fails both tests is reported as
    // a size mismatch.
    if (a.rows != b.rows) raise(kErrDivLeft, shape_of(a) + " \\ " + shape_of(b));
    if (a.rows != a.cols) raise(kErrNotSquare, "\\ needs a square matrix on its left, not " + shape_of(a));
    if (a.rows == 0) return real_matrix(0, b.cols);
    if (!a.complex && !b.complex) return gauss_t<double>(a, b);
    Value r = gauss_t<cplx>(a, b);
    drop_zero_imag(r);
    return r;
}

Value solve_right(const Value &b, const Value &a) {
    // b / a = (a.' \ b.').'
    Value bn = to_numeric(b, "/"), an = to_numeric(a, "/");
    if (bn.cols != an.cols) raise(kErrDivRight, shape_of(bn) + " / " + shape_of(an));
    if (an.rows != an.cols) raise(kErrNotSquare, "/ needs a square matrix on its right, not " + shape_of(an));
    // Both checks above are made here so that errors name '/' and the operands as the user wrote
    // them. For a 1x2 b and a 2x2 a, the solve sees a 2x1 right side and its 2x1 answer is turned
    // back into 1x2.
    return transpose_plain(solve_left(transpose_plain(an, false), transpose_plain(bn, false)), false);
}

Value kron_plain(const Value &a0, const Value &b0) {
    Value a = to_numeric(a0, "kron"), b = to_numeric(b0, "kron");
    // Widened before multiplying, since the product of two int dimensions can exceed an int.
    std::int64_t rows = std::int64_t(a.rows) * b.rows, cols = std::int64_t(a.cols) * b.cols;
    bool cx = a.complex || b.complex;
    Value r = cx ? complex_matrix(rows, cols) : real_matrix(rows, cols);
    for (int ja = 0; ja < a.cols; ++ja)
        for (int ia = 0; ia < a.rows; ++ia) {
            cplx x = element(a, std::int64_t(ja) * a.rows + ia);
            for (int jb = 0; jb < b.cols; ++jb)
                for (int ib = 0; ib < b.rows; ++ib) {
                    cplx z = x * element(b, std::int64_t(jb) * b.rows + ib);
                    // Each element of a owns a block of b.rows by b.cols. With a 2x2 and b 3x2, ia
                    // = 1, ja = 1, ib = 2, jb = 0 lands in row 5 of column 2, so k = 2 * 6 + 5 =
                    // 17.
                    std::int64_t k = (std::int64_t(ja) * b.cols + jb) * rows + std::int64_t(ia) * b.rows + ib;
                    r.re[k] = z.real();
                    if (cx) r.im[k] = z.imag();
                }
        }
    drop_zero_imag(r);
    return r;
}

Value transpose_plain(const Value &a, bool conjugate) {
    if (a.kind == Kind::List || a.kind == Kind::TList || a.kind == Kind::Sparse || a.rows < 0)
        raise(kErrUndefinedOp, "transposition is not defined for a " + kind_name(a));
    if (a.kind == Kind::Matrix) {
        // Written once, by the host's tiled transposition, not copied first.
        Value r = a.complex ? complex_matrix(a.cols, a.rows) : unset_real_matrix(a.cols, a.rows);
        r.type = a.type;
        int m = a.rows, n = a.cols;
        // The routine takes its sizes by pointer: m and n serve first as the column strides of
        // source and target, then as the dimensions. The cast is there because its source
        // parameter is not const.
        mtran_(const_cast<double *>(a.re.data()), &m, r.re.data(), &n, &m, &n);
        if (a.complex) {
            mtran_(const_cast<double *>(a.im.data()), &m, r.im.data(), &n, &m, &n);
            if (conjugate)
                for (double &x : r.im) x = -x;
        }
        return r;
    }
    // The copy supplies kind and storage of the right length. Only the dimensions change, and the
    // loop then overwrites every slot, reading from a rather than from r.
    Value r = a;
    r.rows = a.cols;
    r.cols = a.rows;
    for (int i = 0; i < a.rows; ++i)
        for (int j = 0; j < a.cols; ++j) {
            // In a 2x3 matrix, row 0 of column 2 moves from slot 2 * 2 + 0 = 4 to slot 0 * 3 + 2 =
            // 2.
            size_t from = size_t(j) * a.rows + i, to = size_t(i) * a.cols + j;
            switch (a.kind) {
            case Kind::Bool: r.bools[to] = a.bools[from]; break;
            case Kind::String: r.strs[to] = a.strs[from]; break;
            default:
                r.re[to] = a.re[from];
                if (a.complex) r.im[to] = conjugate ? -a.im[from] : a.im[from];
            }
        }
    return r;
}

Value concat_plain(const Value &a, const Value &b, bool vertical) {
    // [] joins with anything and leaves it as it is.
    if (a.kind != Kind::List && a.kind != Kind::TList && a.numel() == 0 && a.kind != Kind::String) return b;
    // Both empty tests come before the list check, so [] joined with a list returns the list.
    // String matrices are left out of the shortcut and go through the type and shape checks.
    if (b.kind != Kind::List && b.kind != Kind::TList && b.numel() == 0 && b.kind != Kind::String) return a;
    if (a.kind == Kind::List || a.kind == Kind::TList || b.kind == Kind::List || b.kind == Kind::TList)
        raise(kErrUndefinedOp, "a " + kind_name(a.kind == Kind::List || a.kind == Kind::TList ? a : b) +
                                   " cannot be put in a matrix");
    if (is_string(a) != is_string(b))
        raise(kErrUndefinedOp, "a string and a number cannot be joined in one matrix");
    if (vertical ? a.cols != b.cols : a.rows != b.rows)
        raise(vertical ? kErrConcatRows : kErrConcatCols,
              (vertical ? "[" + shape_of(a) + "; " : "[" + shape_of(a) + ", ") + shape_of(b) + "]");
    std::int64_t rows = vertical ? std::int64_t(a.rows) + b.rows : a.rows;
    std::int64_t cols = vertical ? a.cols : std::int64_t(a.cols) + b.cols;
    Value r;
    Value an = a, bn = b;
    if (is_string(a)) {
        r = string_matrix(rows, cols);
    } else if (a.kind == Kind::Bool && b.kind == Kind::Bool) {
        r = bool_matrix(rows, cols);
    } else {
        // Reached for numbers, or for a boolean joined with a number; the boolean becomes a number
        // here. Two booleans stay boolean above.
        an = to_numeric(a, "[]");
        bn = to_numeric(b, "[]");
        r = an.complex || bn.complex ? complex_matrix(rows, cols) : real_matrix(rows, cols);
    }
    auto copy = [&](const Value &src, std::int64_t row0, std::int64_t col0) {
        for (int j = 0; j < src.cols; ++j)
            for (int i = 0; i < src.rows; ++i) {
                size_t from = size_t(j) * src.rows + i;
                // Places src with its top left corner at (row0, col0) of the result. Putting a 1x2
                // under a 2x2 gives rows = 3, so its second element goes to (0 + 1) * 3 + 2 = 5.
                size_t to = size_t((col0 + j) * rows + row0 + i);
                if (r.kind == Kind::String) r.strs[to] = src.strs[from];
                else if (r.kind == Kind::Bool) r.bools[to] = src.bools[from];
                else {
                    r.re[to] = src.re[from];
                    // A real operand in a complex result writes no imaginary part, leaving what
                    // complex_matrix put there.
                    if (r.complex && src.complex) r.im[to] = src.im[from];
                }
            }
    };
    copy(an, 0, 0);
    copy(bn, vertical ? a.rows : 0, vertical ? 0 : a.cols);
    return r;
}

std::int64_t range_count(double start, double step, double end) {
    return vembra_range_count(start, step, end);
}

Value range_plain(double start, double step, double end) {
    std::int64_t n = range_count(start, step, end);
    // A range that holds nothing, such as 5:1:1, is an empty matrix and not an error.
    if (n == 0) return empty_matrix();
    if (n == LLONG_MAX && (std::isinf(start) || std::isinf(end)))
        raise(kErrNoRoom, "the range has no end: an infinite bound with a finite step");
    check_size(1, n);
    Value r = real_matrix(1, n);
    // The loop formula would compute 0 * Inf = NaN here when the step is infinite.
    r.re[0] = start; // whatever the step, also an infinite one
    // Each element is computed from start instead of from its neighbour, so rounding errors do not
    // add up along a long range.
    for (std::int64_t k = 1; k < n; ++k) r.re[k] = start + double(k) * step;
    return r;
}

} // namespace vembra::lang
