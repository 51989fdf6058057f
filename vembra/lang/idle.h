// idle.h -- idle handlers: work a front end runs while the interpreter waits.
//
// A window front end registers a handler to run its queued events.  The
// interpreter calls every handler between two statements, and the REPL
// calls them while the prompt waits for a key (readline's event hook), so
// events are served on the interpreter's own thread and never in the middle
// of a statement.  A handler that throws VemError stops the statement being
// run like any other error; handlers must not run further statements.
#pragma once

#include <functional>

namespace vembra::lang {

using IdleHandler = std::function<void()>;

// Registers `h`; returns an id for remove_idle_handler.
int add_idle_handler(IdleHandler h);
// Removes the handler registered under `id` (an unknown id does nothing).
void remove_idle_handler(int id);
// Runs every handler once, in registration order.
void run_idle_handlers();
// True when at least one handler is registered.
bool have_idle_handlers();

} // namespace vembra::lang
