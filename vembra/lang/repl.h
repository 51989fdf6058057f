// repl.h -- the interactive loop.
#pragma once

#include "interp.h"

namespace vembra::lang {

// Reads statements until end of input and runs each complete chunk (a
// chunk ends when no block or bracket is left open).  With a terminal, a
// one-line greeting says how to get help, readline gives line editing and
// history (kept in ~/.vembra_history), the idle handlers run while the
// prompt waits, and Ctrl-C at the prompt drops the typed line and any open
// block; otherwise lines are read plainly.  Returns the exit status for
// the program: the status given to quit(n); 1 when the input ended inside
// an open block (reported, not run); else 0.
int run_repl(Interpreter &in);

} // namespace vembra::lang
