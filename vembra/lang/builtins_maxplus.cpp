// builtins_maxplus.cpp -- the max-plus constructors and the change of
// algebra: mp plain mpeye mpones mprand mpzeros.  All but mpzeros are
// computed by the plug-in's element-wise gateway.
#include "builtins.h"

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

[[noreturn]] void no_plain_sparse(const CallContext &c) {
    raise(kErrUndefinedOp, c.name + ": sparse matrices of the ordinary algebra are not available (mpsparse makes max-plus ones)");
}

// mpsparse(A), mpsparse(ij, v), mpsparse(ij, v, [m n]): a sparse max-plus
// matrix, built by the plug-in's sparse function gateway (function 1).
std::vector<Value> bi_mpsparse(Interpreter &, CallContext &c) {
    want_args(c, 1, 3);
    return call_sparse_function(1, c.args, 1);
}

std::vector<Value> bi_sparse(Interpreter &, CallContext &c) {
    want_args(c, 1, 3);
    if (!any_maxplus(c)) no_plain_sparse(c);
    return call_sparse_function(1, c.args, 1);
}

// [ij, v, mn] = spget(S): the stored entries of a sparse max-plus S.
std::vector<Value> bi_spget(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    want_outputs(c, 3);
    if (!any_maxplus(c)) no_plain_sparse(c);
    return call_sparse_function(2, c.args, std::max(c.nargout, 1));
}

// full(S): a sparse max-plus S made full; a full value is returned as it is.
std::vector<Value> bi_full(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    const Value &a = c.args[0];
    if (a.type == 261) return call_sparse_function(3, c.args, 1);
    if (a.kind == Kind::Sparse) no_plain_sparse(c);
    return one(a);
}

const Builtin kTable[] = {
    {"mpsparse", bi_mpsparse, "mpsparse(A), mpsparse(ij, v, [m n]): a sparse max-plus matrix"},
    {"sparse", bi_sparse, "sparse(A), sparse(ij, v, [m n]) of max-plus values: as mpsparse"},
    {"spget", bi_spget, "[ij, v, mn] = spget(S): positions, values and size of a sparse max-plus S"},
    {"full", bi_full, "full(S): a sparse max-plus S as a full max-plus matrix"},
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
