// stack_guard.h -- how much of the running thread's stack is left.
#pragma once

namespace vembra::lang {

// True when the caller's frame lies within the last quarter of the
// running thread's stack (at most 2 MB kept back).  Recursive code checks
// it at every level so that any input ends in an error, never in a stack
// overflow, whatever the thread's stack size or the build's frame sizes.
bool stack_nearly_exhausted();

} // namespace vembra::lang
