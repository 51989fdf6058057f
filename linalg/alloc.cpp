// One allocation path for the dense linear algebra, so that tests can make
// the N-th allocation fail and check that every caller recovers.
#include "linalg/alloc.h"

#include "tavolib/linalg.h"

#include <cstdint>
#include <cstdlib>

namespace {
// Allocations left before the one that fails; 0 means never fail.
long fail_countdown = 0;

bool multiply(std::size_t a, std::size_t b, std::size_t &out) {
    if (a != 0 && b > SIZE_MAX / a) return false;
    out = a * b;
    return true;
}
} // namespace

namespace tavolib::linalg {

void *checked_alloc(std::size_t size, std::size_t rows, std::size_t cols,
                    std::size_t depth) {
    std::size_t bytes = 0;
    if (!multiply(size, rows, bytes) || !multiply(bytes, cols, bytes) ||
        !multiply(bytes, depth, bytes) || bytes > PTRDIFF_MAX)
        return nullptr;
    if (fail_countdown > 0 && --fail_countdown == 0) return nullptr;
    return std::malloc(bytes == 0 ? 1 : bytes);
}

} // namespace tavolib::linalg

extern "C" void linalg_fail_allocation(int nth) { fail_countdown = nth > 0 ? nth : 0; }
extern "C" int linalg_failure_pending(void) { return fail_countdown > 0; }
