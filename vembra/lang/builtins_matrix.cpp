// builtins_matrix.cpp -- construction and shape: zeros ones eye rand size
// length isempty matrix diag triu tril kron.
#include "builtins.h"

#include "ops.h"

#include <cmath>
#include <random>

namespace vembra::lang {

namespace {

std::vector<Value> bi_zeros(Interpreter &, CallContext &c) {
    std::int64_t r, k;
    // dims_argument fills both sizes by reference, r with the rows and k with the columns.
    dims_argument(c, r, k);
    return one(real_matrix(r, k));
}

std::vector<Value> bi_ones(Interpreter &, CallContext &c) {
    std::int64_t r, k;
    dims_argument(c, r, k);
    Value v = real_matrix(r, k);
    for (double &x : v.re) x = 1.0;
    return one(v);
}

std::vector<Value> bi_eye(Interpreter &, CallContext &c) {
    std::int64_t r, k;
    dims_argument(c, r, k);
    Value v = real_matrix(r, k);
    // Elements are stored column by column, so the diagonal entry d sits at d * r + d: eye(2, 3)
    // sets offsets 0 and 3. The shorter side bounds the loop, and the other entries keep what
    // real_matrix put there.
    for (std::int64_t d = 0; d < std::min(r, k); ++d) v.re[size_t(d * r + d)] = 1.0;
    return one(v);
}

// One engine is shared by all calls of rand and is created on first use with seed 0, so a run that
// does not reseed repeats the same sequence. Each matrix continues where the last one stopped.
std::mt19937_64 &generator() {
    static std::mt19937_64 g(0);
    return g;
}

// rand(m, n), rand(A), rand(): uniform on [0, 1); rand("seed", s) reseeds.
std::vector<Value> bi_rand(Interpreter &, CallContext &c) {
    // The option form is recognised by its leading string and must be handled before
    // dims_argument, which reads the arguments as sizes. It returns no value.
    if (!c.args.empty() && is_string(c.args[0])) {
        std::string what = arg_string(c.args[0], c.name, 1);
        if (what != "seed") raise(kErrWrongValue, "rand: unknown option \"" + what + "\"");
        want_args(c, 2, 2);
        generator().seed(std::uint64_t(arg_int(c.args[1], c.name, 2, 0, 0x7fffffffffffLL)));
        return {};
    }
    std::int64_t r, k;
    dims_argument(c, r, k);
    Value v = real_matrix(r, k);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // Numbers are drawn in storage order, so the same seed fills a matrix column by column with
    // the same values.
    for (double &x : v.re) x = u(generator());
    return one(v);
}

std::vector<Value> bi_size(Interpreter &, CallContext &c) {
    want_args(c, 1, 2);
    want_outputs(c, 2);
    const Value &a = c.args[0];
    double rows = a.rows, cols = a.cols;
    // A list counts as a column with one row per item. Asked for a single result without a
    // selector, it gives the plain item count instead of a 1x2 matrix; [m, n] = size(l) still
    // gives the count and 1.
    if (a.kind == Kind::List || a.kind == Kind::TList) {
        rows = double(a.items.size());
        cols = 1;
        if (c.args.size() == 1 && c.nargout < 2) return one(real_scalar(rows));
    }
    if (c.args.size() == 2) {
        const Value &w = c.args[1];
        // A numeric selector is turned into text so that one chain of comparisons serves both
        // forms: 2 becomes "2" and matches beside "c". For a 3x4 matrix, "*" gives 12.
        std::string which = is_string(w) ? arg_string(w, c.name, 2) : std::to_string(arg_int(w, c.name, 2, 1, 2));
        if (which == "1" || which == "r") return one(real_scalar(rows));
        if (which == "2" || which == "c") return one(real_scalar(cols));
        if (which == "*") return one(real_scalar(rows * cols));
        raise(kErrWrongValue, "size: argument 2 must be 1, 2, \"r\", \"c\" or \"*\"");
    }
    // Two requested outputs get separate scalars; otherwise both sizes come back in one row.
    if (c.nargout == 2) return {real_scalar(rows), real_scalar(cols)};
    Value v = real_matrix(1, 2);
    v.re = {rows, cols};
    return one(v);
}

std::vector<Value> bi_length(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    const Value &a = c.args[0];
    if (a.kind == Kind::List || a.kind == Kind::TList) return one(real_scalar(double(a.items.size())));
    if (is_string(a)) {
        // The length of a string is its number of characters.
        Value v = real_matrix(a.rows, a.cols);
        // Every string is measured by itself and the result keeps the shape of the argument: ["ab"
        // "cde"] gives [2 3].
        for (size_t k = 0; k < a.strs.size(); ++k) v.re[k] = double(a.strs[k].size());
        return one(v);
    }
    // For a matrix this is the total number of elements, 12 for a 3x4 one, not its longer side. A
    // value with a negative row count is counted as one element.
    return one(real_scalar(double(a.rows < 0 ? 1 : a.numel())));
}

std::vector<Value> bi_isempty(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    return one(bool_scalar(is_empty(c.args[0])));
}

// matrix(A, m, n) or matrix(A, [m n]): the elements of A in a new shape;
// one of m, n may be -1 to be worked out.
std::vector<Value> bi_matrix(Interpreter &, CallContext &c) {
    want_args(c, 2, 3);
    Value a = c.args[0];
    if (a.kind != Kind::Matrix && a.kind != Kind::Bool && a.kind != Kind::String)
        raise_arg_type(c.name, 1, "a matrix");
    // The sizes stay doubles until they have been checked, so that a fraction is rejected below
    // instead of being cut off by the conversion to int.
    double m, n;
    if (c.args.size() == 3) {
        m = arg_scalar(c.args[1], c.name, 2);
        n = arg_scalar(c.args[2], c.name, 3);
    } else {
        Value d = to_numeric(c.args[1], "matrix");
        if (d.numel() != 2 || d.complex) raise_arg_type(c.name, 2, "a pair of sizes");
        m = d.re[0];
        n = d.re[1];
    }
    double total = double(a.numel());
    // One size -1 is what the other leaves; it must leave a whole number.
    const double given = m == -1 ? n : n == -1 ? m : 0;
    // Reports a size that does not divide the element count before the general check does: 12
    // elements with matrix(A, 5, -1) leave a remainder of 2. Two sizes of -1, or a given size that
    // is zero, negative or fractional, are left to the check below.
    if ((m == -1) != (n == -1) && given > 0 && given == std::floor(given) && std::fmod(total, given) != 0)
        raise(kErrWrongValue, "matrix: the " + format_index(total) + " elements of a " + shape_of(a) +
                                  " value are not a multiple of " + format_index(given));
    // With 12 elements, matrix(A, -1, 3) makes m 4. When the given size is not positive nothing is
    // inferred, and the remaining -1 fails the next check.
    if (m == -1 && n > 0) m = total / n;
    if (n == -1 && m > 0) n = total / m;
    // The sign test is written in the negative so that NaN fails it too. Requiring m * n to equal
    // the element count lets the code below change the sizes and leave the data as it is.
    if (!(m >= 0 && n >= 0) || m != std::floor(m) || n != std::floor(n) || m * n != total)
        raise(kErrWrongValue, "matrix: a " + shape_of(a) + " value cannot be reshaped to " +
                                  format_index(m) + "x" + format_index(n));
    a.rows = int(m);
    a.cols = int(n);
    return one(a);
}

// diag(v[, k]): the matrix with v on diagonal k; diag(A[, k]): that diagonal.
std::vector<Value> bi_diag(Interpreter &, CallContext &c) {
    want_args(c, 1, 2);
    Value a = to_numeric(c.args[0], "diag");
    std::int64_t k = c.args.size() == 2 ? arg_int(c.args[1], c.name, 2, -0x7fffffff, 0x7fffffff) : 0;
    // A single row or column, a 1x1 value included, is always taken as v; only other shapes have a
    // diagonal extracted.
    if (a.rows == 1 || a.cols == 1) {
        // Moving the diagonal by k places needs |k| more rows and columns to hold all n elements.
        std::int64_t n = a.numel(), size = n + std::abs(k);
        Value r = a.complex ? complex_matrix(size, size) : real_matrix(size, size);
        for (std::int64_t q = 0; q < n; ++q) {
            // Above the main diagonal the column is shifted, below it the row. For v = [1 2], k =
            // 1 gives size 3 and offsets 3 and 7; k = -1 gives offsets 1 and 5.
            std::int64_t i = k >= 0 ? q : q - k, j = k >= 0 ? q + k : q;
            cplx z = element(a, q);
            r.re[size_t(j * size + i)] = z.real();
            if (r.complex) r.im[size_t(j * size + i)] = z.imag();
        }
        return one(r);
    }
    std::vector<std::int64_t> where;
    // Starting at row -k for a negative k keeps the column index i + k from going below 0. In a
    // 3x3 matrix with k = 1 this collects offsets 3 and 7. A diagonal wholly outside the matrix
    // collects nothing and gives a 0x1 result.
    for (std::int64_t i = std::max<std::int64_t>(0, -k); i < a.rows && i + k < a.cols; ++i)
        where.push_back((i + k) * a.rows + i);
    Value r = a.complex ? complex_matrix(std::int64_t(where.size()), 1) : real_matrix(std::int64_t(where.size()), 1);
    for (size_t q = 0; q < where.size(); ++q) {
        r.re[q] = a.re[size_t(where[q])];
        if (a.complex) r.im[q] = a.im[size_t(where[q])];
    }
    return one(r);
}

// Does the work of both triu and tril, which differ only in the side of diagonal k that survives;
// the shape of the argument is kept.
std::vector<Value> triangle(CallContext &c, bool upper) {
    want_args(c, 1, 2);
    Value a = to_numeric(c.args[0], c.name.c_str());
    std::int64_t k = c.args.size() == 2 ? arg_int(c.args[1], c.name, 2, -0x7fffffff, 0x7fffffff) : 0;
    for (std::int64_t j = 0; j < a.cols; ++j)
        for (std::int64_t i = 0; i < a.rows; ++i) {
            // j - i is the number of the diagonal an element lies on, and diagonal k itself is
            // kept either way. With k = 1, triu also clears the main diagonal, where j - i is 0.
            bool keep = upper ? j - i >= k : j - i <= k;
            if (!keep) {
                a.re[size_t(j * a.rows + i)] = 0;
                if (a.complex) a.im[size_t(j * a.rows + i)] = 0;
            }
        }
    return one(a);
}
std::vector<Value> bi_triu(Interpreter &, CallContext &c) { return triangle(c, true); }
std::vector<Value> bi_tril(Interpreter &, CallContext &c) { return triangle(c, false); }

std::vector<Value> bi_kron(Interpreter &, CallContext &c) {
    want_args(c, 2, 2);
    return one(kron_plain(c.args[0], c.args[1]));
}

// The null row ends the table, because matrix_builtins returns no length.
const Builtin kTable[] = {
    {"zeros", bi_zeros, "zeros(m, n), zeros(A): a matrix of zeros"},
    {"ones", bi_ones, "ones(m, n), ones(A): a matrix of ones"},
    {"eye", bi_eye, "eye(m, n), eye(A): the identity matrix"},
    {"rand", bi_rand, "rand(m, n), rand(A): uniform random numbers in [0, 1); rand(\"seed\", s)"},
    {"size", bi_size, "size(A), [m, n] = size(A), size(A, 1 | 2 | \"*\"): dimensions"},
    {"length", bi_length, "length(A): number of elements (characters of a string, items of a list)"},
    {"isempty", bi_isempty, "isempty(A): true when A has no element"},
    {"matrix", bi_matrix, "matrix(A, m, n): A reshaped (column order kept; -1 infers one size)"},
    {"diag", bi_diag, "diag(v, k): matrix with v on diagonal k; diag(A, k): diagonal k of A"},
    {"triu", bi_triu, "triu(A, k): upper triangle of A from diagonal k"},
    {"tril", bi_tril, "tril(A, k): lower triangle of A up to diagonal k"},
    {"kron", bi_kron, "kron(A, B): Kronecker product (also A .*. B)"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *matrix_builtins() { return kTable; }

} // namespace vembra::lang
