// builtins_maxplus.cpp -- the max-plus constructors and the change of
// algebra: mp plain mpeye mpones mprand mpzeros, computed by the plug-in's
// element-wise gateway but mpzeros; the sparse builtins mpsparse sparse
// spget full nnz mpmaxprod, for max-plus values through the sparse
// gateways and for plain ones in the host (sparse_plain.cpp).
#include "builtins.h"
#include "sparse_plain.h"

#include <algorithm>
#include <limits>

namespace vembra::lang {

namespace {

constexpr int kChangeAlgebra = 34;

std::vector<Value> bi_mp(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    return call_algebra_function(kChangeAlgebra, {c.args[0], real_scalar(1)}, 1);
}

std::vector<Value> bi_plain(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    return call_algebra_function(kChangeAlgebra, {c.args[0], real_scalar(0)}, 1);
}

std::vector<Value> bi_mpeye(Interpreter &, CallContext &c) { return call_algebra_function(13, c.args, 1); }
std::vector<Value> bi_mpones(Interpreter &, CallContext &c) { return call_algebra_function(15, c.args, 1); }
std::vector<Value> bi_mprand(Interpreter &, CallContext &c) { return call_algebra_function(14, c.args, 1); }

// mpzeros(m, n), mpzeros(A): every entry the max-plus zero, minus infinity.
std::vector<Value> bi_mpzeros(Interpreter &, CallContext &c) {
    std::int64_t r, k;
    dims_argument(c, r, k);
    return one(maxplus_matrix(r, k, -std::numeric_limits<double>::infinity()));
}

bool any_maxplus(const CallContext &c) {
    for (auto &a : c.args)
        if (a.is_maxplus()) return true;
    return false;
}

// mpsparse(A), mpsparse(ij, v), mpsparse(ij, v, [m n]): a sparse max-plus
// matrix, built by the plug-in's sparse function gateway (function 1).
std::vector<Value> bi_mpsparse(Interpreter &, CallContext &c) {
    want_args(c, 1, 3);
    if (c.args.size() == 1) {
        // As mp(A): a boolean matrix has no max-plus values; a plain sparse
        // one is made max-plus from its full form, as sparse(mp(A)) is.
        if (c.args[0].kind == Kind::Bool)
            raise(kErrArgType2, "mpsparse: a real or complex matrix is expected, not a boolean one");
        if (is_plain_sparse(c.args[0])) c.args[0] = full_of(c.args[0]);
    }
    return call_sparse_function(1, c.args, 1);
}

// sparse(A), sparse(ij, v [, [m n]]): max-plus values give a max-plus
// sparse matrix; plain ones a plain (or boolean) sparse matrix.
std::vector<Value> bi_sparse(Interpreter &, CallContext &c) {
    want_args(c, 1, 3);
    if (any_maxplus(c)) {
        for (auto &a : c.args)
            if (is_plain_sparse(a)) a = full_of(a);
        return call_sparse_function(1, c.args, 1);
    }
    if (c.args.size() == 1) return one(sparse_of(c.args[0]));
    if (c.args.size() == 2) return one(sparse_from_triplets(c.args[0], c.args[1], nullptr));
    return one(sparse_from_triplets(c.args[0], c.args[1], &c.args[2]));
}

// [ij, v, mn] = spget(S): the stored entries of a sparse max-plus S.
std::vector<Value> bi_spget(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    want_outputs(c, 3);
    const Value &s = c.args[0];
    if (s.type == 261) return call_sparse_function(2, c.args, std::max(c.nargout, 1));
    if (!is_plain_sparse(s)) raise(kErrArgType, "spget: a sparse matrix is expected");
    std::vector<Value> out = sparse_get(s);
    out.resize(size_t(std::max(c.nargout, 1)));
    return out;
}

// nnz(A): the stored entries of a sparse A, the nonzero elements of a full
// plain one; for a full max-plus A the elements that are not minus infinity.
std::vector<Value> bi_nnz(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    const Value &a = c.args[0];
    if (a.kind == Kind::Sparse) return one(real_scalar(double(a.col_index.size())));
    if (a.rows < 0 || (a.kind != Kind::Matrix && a.kind != Kind::Bool))
        raise(kErrArgType, "nnz: a matrix of numbers is expected");
    const double zero = a.is_maxplus() ? -std::numeric_limits<double>::infinity() : 0.0;
    std::int64_t n = 0;
    for (std::int64_t k = 0; k < a.numel(); ++k) {
        const bool stored = a.kind == Kind::Bool ? a.bools[size_t(k)] != 0
                                                 : a.re[size_t(k)] != zero || (a.complex && a.im[size_t(k)] != zero);
        n += stored;
    }
    return one(real_scalar(double(n)));
}

// [y, P, w] = mpmaxprod(S, x): the max-plus product y = S * x of a sparse
// max-plus S with a column x, P the plain sparse marker of the column that
// reaches each row's maximum (the first one on ties) and w the entries of S
// there.  A full max-plus S is made sparse first.
std::vector<Value> bi_mpmaxprod(Interpreter &, CallContext &c) {
    want_args(c, 2, 2);
    want_outputs(c, 3);
    Value s = c.args[0], x = full_of(c.args[1]);
    if (!s.is_maxplus())
        raise(kErrArgType, "mpmaxprod: S must be a max-plus matrix (mp or mpsparse make one)");
    if (s.kind != Kind::Sparse) s = call_sparse_function(1, {s}, 1).at(0);
    if (x.kind != Kind::Matrix)
        raise(kErrArgType, "mpmaxprod: x must be a column of numbers");
    return call_sparse_operator(36, {s, x}, std::max(c.nargout, 1));
}

// full(S): a sparse max-plus S made full; a full value is returned as it is.
std::vector<Value> bi_full(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    const Value &a = c.args[0];
    if (a.type == 261) return call_sparse_function(3, c.args, 1);
    return one(full_of(a));
}

const Builtin kTable[] = {
    {"mpsparse", bi_mpsparse, "mpsparse(A), mpsparse(ij, v, [m n]): a sparse max-plus matrix"},
    {"sparse", bi_sparse, "sparse(A), sparse(ij, v, [m n]): a sparse matrix (max-plus for max-plus values)"},
    {"spget", bi_spget, "[ij, v, mn] = spget(S): positions, values and size of a sparse S"},
    {"full", bi_full, "full(S): a sparse S as a full matrix"},
    {"nnz", bi_nnz, "nnz(A): number of stored (sparse) or nonzero (full) entries"},
    {"mpmaxprod", bi_mpmaxprod, "[y, P, w] = mpmaxprod(S, x): max-plus S * x with the maximising entries"},
    {"mp", bi_mp, "mp(A): A in the max-plus algebra"},
    {"plain", bi_plain, "plain(A): a max-plus A back in the ordinary algebra"},
    {"mpeye", bi_mpeye, "mpeye(m, n): the max-plus identity (0 on the diagonal, -Inf elsewhere)"},
    {"mpones", bi_mpones, "mpones(m, n): max-plus matrix of max-plus ones (0)"},
    {"mprand", bi_mprand, "mprand(m, n): random max-plus matrix"},
    {"mpzeros", bi_mpzeros, "mpzeros(m, n): max-plus matrix of max-plus zeros (-Inf)"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *maxplus_builtins() { return kTable; }

} // namespace vembra::lang
