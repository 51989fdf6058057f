// routing.cpp -- operator and function routing to the max-plus gateways.
#include "routing.h"

#include "errors.h"
#include "ops.h"
#include "sparse_plain.h"
#include "values.h"

#include <cstring>

namespace vembra::lang {

namespace {

// A name and the gateway number it maps to; both tables are scanned from the top and the first
// match wins. Different names may share a number: "~=" and "<>" both give kOpNe.
struct Numbered {
    const char *name;
    int number;
};

// Builtins the element-wise gateway implements for max-plus arguments.
const Numbered kAlgebraFunctions[] = {
    {"abs", 1},    {"real", 2},   {"imag", 3},   {"conj", 4},    {"round", 5},
    {"int", 6},    {"size", 7},   {"sum", 8},    {"prod", 9},    {"diag", 10},
    {"triu", 11},  {"tril", 12},  {"eye", 13},   {"rand", 14},   {"ones", 15},
    {"max", 16},   {"min", 17},   {"sort", 18},  {"kron", 19},   {"testmatrix", 22},
    {"matrix", 22}, {"sin", 23},  {"cos", 24},   {"atan", 25},   {"exp", 26},
    {"sqrt", 27},  {"log", 28},   {"sign", 30},  {"clean", 31},  {"floor", 32},
    {"ceil", 33},  {"first", 36},
};

const Numbered kOperatorCodes[] = {
    {"+", kOpAdd},  {"-", kOpSub},   {"*", kOpMul},  {"/", kOpDivRight}, {"\\", kOpDivLeft},
    {"==", kOpEq},  {"~=", kOpNe},   {"<>", kOpNe},  {"<", kOpLt},       {">", kOpGt},
    {"<=", kOpLe},  {">=", kOpGe},   {"^", kOpPower}, {".+", kOpMinSum},
};

} // namespace

int algebra_function_number(const std::string &name) {
    for (const Numbered &f : kAlgebraFunctions)
        if (name == f.name) return f.number;
    return 0;
}

Value maxplus_binary(const std::string &op, const Value &a, const Value &b, bool named) {
    // These two operators have no entry in kOperatorCodes and go to the function gateway instead;
    // 19 is the number "kron" has in the table above. One result is requested, and at(0) takes it.
    if (op == ".*.") return call_algebra_function(19, {a, b}, 1).at(0);
    if (op == "./.") return call_algebra_function(21, {a, b}, 1).at(0);
    for (const Numbered &c : kOperatorCodes)
        if (op == c.name) {
            OperatorCall call;
            call.code = c.number;
            // With `named` only the addresses of a and b are stored, so both must stay alive and
            // unchanged until the call returns.
            if (named) call.named = {&a, &b};
            else call.operands = {a, b};
            return call_algebra_operator(call);
        }
    raise(kErrUndefinedOp, "operation not defined in the max-plus algebra: " + op);
}

Value concat_any(const Value &a, const Value &b, bool vertical) {
    const bool plain_sparse = is_plain_sparse(a) || is_plain_sparse(b);
    if (!a.is_maxplus() && !b.is_maxplus())
        return plain_sparse ? sparse_concat(a, b, vertical) : concat_plain(a, b, vertical);
    OperatorCall call;
    call.code = vertical ? kOpConcatRows : kOpConcatCols;
    // One max-plus operand is enough to get here, so the other may be plain or sparse; full_of is
    // applied to both before the gateway sees them.
    call.operands = {full_of(a), full_of(b)};
    return call_algebra_operator(call);
}

Value index_operand(const Value &v0) {
    const Value v = full_of(v0);
    if (v.kind != Kind::Bool) return v;
    // The count comes first because it sizes the result. Bools {1, 0, 1} give n = 2 and the 1 x 2
    // row {1, 3}: positions are 1-based, in storage order, whatever the shape of the operand. With
    // no true element the row is 1 x 0.
    std::int64_t n = 0;
    for (int x : v.bools) n += x != 0;
    Value p = real_matrix(1, n);
    std::int64_t k = 0;
    for (size_t q = 0; q < v.bools.size(); ++q)
        if (v.bools[q]) p.re[size_t(k++)] = double(q + 1);
    return p;
}

} // namespace vembra::lang
