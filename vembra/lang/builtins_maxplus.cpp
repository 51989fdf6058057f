// builtins_maxplus.cpp -- the max-plus constructors and the change of
// algebra: mp plain mpeye mpones mprand mpzeros.  All but mpzeros are
// computed by the plug-in's element-wise gateway.
#include "builtins.h"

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

const Builtin kTable[] = {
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
