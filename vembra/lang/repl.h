// repl.h -- the interactive loop.
#pragma once

#include "interp.h"

namespace vembra::lang {

// Reads statements until end of input and runs each complete chunk (a
// chunk ends when no block or bracket is left open).  With a terminal,
// readline gives line editing and history (kept in ~/.vembra_history) and
// its event hook runs the idle handlers while the prompt waits; otherwise
// lines are read plainly.  Returns the exit status for the program:
// 0, or the status given to quit(n).
int run_repl(Interpreter &in);

} // namespace vembra::lang
