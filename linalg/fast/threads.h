// threads.h -- the worker threads of the fast kernels.
//
// One pool per process, started at the first parallel call.  A kernel
// splits its work into parts whose results do not depend on one another
// (disjoint column slabs of a product, say), so the result is the same,
// bit for bit, whatever the number of threads.  Only one parallel call
// runs at a time; a call made while the pool is busy (from another thread,
// or from inside a part) runs its parts on its own thread.
#pragma once

#include "linalg/fast/function_ref.h"

#include <atomic>
#include <cstddef>

namespace tavo::fast {

// The number of threads the kernels may use (>= 1): set by
// tavo_fast_set_threads, else TAVOLIB_THREADS, else the processors this
// process may run on.
int thread_count();

// Runs part(0), ..., part(parts - 1), each once, on up to thread_count()
// threads (the caller's among them), and returns when all are done.  The
// parts must not throw.  Parts are taken in increasing order, each by a
// thread that then runs it, so a part may wait for a lower one to get
// somewhere (never for a higher one).  With one thread, or
// parts < 2, they run in order on the caller's thread.  Allocates nothing.
using Part = FunctionRef<void(std::ptrdiff_t)>;
void parallel_for(std::ptrdiff_t parts, Part part);

// Waits, in a part, until a lower part raises `flag` (that part is
// running or done), spinning and now and then yielding the processor.
void wait_for_part(const std::atomic<bool> &flag);

} // namespace tavo::fast
