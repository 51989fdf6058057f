// routing.h -- handing max-plus operands to the plug-in gateways.
//
// The operator codes and the element-wise function numbers are the ones
// the gateways define; the host only lays the operands out and calls.
#pragma once

#include "vembra/core/host_call.h"

#include <string>

namespace vembra::lang {

enum OperatorCode {
    kOpConcatCols = 1, // [a, b]
    kOpInsert = 2,     // A(i) = B
    kOpExtract = 3,    // A(i)
    kOpConcatRows = 4, // [a; b]
    kOpRange = 5,      // a:b, a:s:b
    kOpAdd = 6,
    kOpSub = 7,        // binary, or unary with one operand
    kOpMul = 8,
    kOpDivRight = 9,
    kOpDivLeft = 10,
    kOpEq = 11,
    kOpNe = 12,
    kOpLt = 13,
    kOpGt = 14,
    kOpLe = 15,
    kOpGe = 16,
    kOpTranspose = 17,
    kOpPower = 18,
    kOpMinSum = 31,    // .+
};

// The element-wise gateway's number of builtin `name` (abs 1 ... display
// 39), or 0 when the builtin has none.
int algebra_function_number(const std::string &name);

// a op b where a or b is max-plus; operators the algebra lacks are errors.
// `named`: a and b are variables that live unchanged through the call, so
// the host may read them where they are instead of copying them.
Value maxplus_binary(const std::string &op, const Value &a, const Value &b, bool named = false);

// [a, b] / [a; b] for any operands: max-plus through the gateway.
Value concat_any(const Value &a, const Value &b, bool vertical);

// An index as a gateway operand: booleans become the positions they pick.
Value index_operand(const Value &v);

} // namespace vembra::lang
