// errors.h -- the error numbers of the language and how errors are raised.
//
// Faults that the max-plus gateways also report use the gateways' numbers
// and the host's standard texts, so a script sees one number per fault
// whatever the algebra.  The rest are the language's own.
#pragma once

#include "vembra/core/host_call.h"

#include <string>

namespace vembra::lang {

enum ErrorCode {
    kErrSyntax = 2,        // malformed input
    kErrUndefined = 4,     // undefined variable or function
    kErrConcatCols = 5,    // [a, b] with different row counts
    kErrConcatRows = 6,    // [a; b] with different column counts
    kErrAdd = 8,           // + of unequal shapes
    kErrSub = 9,           // - of unequal shapes
    kErrMul = 10,          // * of mismatched inner sizes, element-wise shapes
    kErrDivRight = 11,     // / of mismatched sizes
    kErrDivLeft = 12,      // \ of mismatched sizes
    kErrInsert = 15,       // insertion or deletion with inconsistent sizes
    kErrNoRoom = 17,       // a value too large to allocate
    kErrSingular = 19,     // singular linear system
    kErrNotSquare = 20,    // square matrix expected
    kErrIndex = 21,        // index out of range or not a positive integer
    kErrRecursion = 26,    // recursion or nesting too deep
    kErrWrongValue = 36,   // an argument with a wrong value
    kErrInputCount = 39,   // wrong number of input arguments
    kErrOutputCount = 41,  // wrong number of output arguments
    kErrArgType = 52,      // argument of the wrong type
    kErrArgType2 = 53,     // second kind of argument type fault
    kErrShape = 60,        // element-wise comparison or logic of unequal shapes
    kErrUndefinedOp = 144, // operator undefined for these operands
    kErrFile = 241,        // a file cannot be opened, read or written
    kErrCheck = 998,       // a failed check_* in a test script
    kErrUser = 999,        // everything else, text only
};

// Throws VemError(code, text): codes the host knows get its standard text
// followed by `detail`; the language's own codes use `detail` as the text.
[[noreturn]] void raise(int code, const std::string &detail);

// Shorthands for the common argument faults of builtins, naming `fname`.
[[noreturn]] void raise_arg_count(const std::string &fname, const std::string &expected);
[[noreturn]] void raise_arg_type(const std::string &fname, int position, const std::string &expected);

} // namespace vembra::lang
