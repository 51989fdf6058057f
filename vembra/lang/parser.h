// parser.h -- recursive-descent parser of the Vembra language.
#pragma once

#include "ast.h"

#include <string>

namespace vembra::lang {

// Parses a whole program.  Throws VemError(2, "syntax error: ... (line N)")
// on malformed input; never crashes, whatever the input (nesting deeper
// than a fixed limit is a syntax error too).
Program parse_program(const std::string &source, const std::string &file = "");

// True when `source` ends inside an open block (if/for/while/try/function
// without its end) or an open bracket: the REPL then reads more lines.
bool needs_more_input(const std::string &source);

} // namespace vembra::lang
