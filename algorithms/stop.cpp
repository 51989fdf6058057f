// The stop flag of the algorithms' long loops (tavolib/stop.h).
#include "tavolib/stop.h"

#include <atomic>

namespace {
// The address is set by the interpreter thread between calls and read by
// the kernels' worker threads during one.
std::atomic<const volatile int *> g_flag{nullptr};
} // namespace

extern "C" void tavolib_set_stop_flag(const volatile int *flag) { g_flag.store(flag); }

extern "C" int tavolib_stop_requested(void) {
    const volatile int *flag = g_flag.load(std::memory_order_relaxed);
    return flag != nullptr && *flag != 0;
}
