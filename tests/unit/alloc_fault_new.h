// Allocation faults of the standard allocator for the alloc_fault tests:
// while new_countdown is above zero every operator new of the process
// counts it down, and the one that reaches zero throws std::bad_alloc as a
// full heap would.  Included by one file per test program only.
#pragma once

#include <cstdlib>
#include <new>

namespace {
long new_countdown = 0; // 0: never fail
}

__attribute__((noinline)) void *operator new(std::size_t size) {
    if (new_countdown > 0 && --new_countdown == 0) throw std::bad_alloc();
    if (void *p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Kept out of line: inlined, the compiler would see free() of what new
// returned and warn, though both sides here are malloc and free.
__attribute__((noinline)) void operator delete(void *p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void *p, std::size_t) noexcept { std::free(p); }
