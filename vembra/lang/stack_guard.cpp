// stack_guard.cpp -- the running thread's stack bounds, read once per thread.
#include "stack_guard.h"

#include <cstddef>
#include <pthread.h>

namespace vembra::lang {

namespace {

struct StackBounds {
    const char *low = nullptr; // lowest usable address (stacks grow down)
    std::size_t reserve = 0;   // what must stay free below the caller
};

StackBounds read_bounds() {
    StackBounds b;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return b;
    void *addr = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr != nullptr && size > 0) {
        b.low = static_cast<const char *>(addr);
        b.reserve = size / 4 < (std::size_t(2) << 20) ? size / 4 : std::size_t(2) << 20;
    }
    pthread_attr_destroy(&attr);
    return b;
}

} // namespace

bool stack_nearly_exhausted() {
    static thread_local const StackBounds bounds = read_bounds();
    if (bounds.low == nullptr) return false; // bounds unknown: rely on the depth limits
    const char *frame = static_cast<const char *>(__builtin_frame_address(0));
    return frame <= bounds.low || std::size_t(frame - bounds.low) < bounds.reserve;
}

} // namespace vembra::lang
