// Chooses the instruction set of the fast kernels once, at the first use:
// AVX2 where the processor reports it, the portable loops otherwise.
#include "linalg/fast/dense_kernels.h"
#include "linalg/fast/fast_internal.h"

#include <atomic>

namespace tavo::fast {
namespace {

bool cpu_has_avx2() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// -1 until the first call.  Atomic only so that a program calling from
// several threads at once reads a whole value; any thread may set it.
std::atomic<int> g_isa{-1};

int chosen() {
    int isa = g_isa.load(std::memory_order_relaxed);
    if (isa < 0) {
        isa = cpu_has_avx2() ? TAVO_FAST_AVX2 : TAVO_FAST_PORTABLE;
        g_isa.store(isa, std::memory_order_relaxed);
    }
    return isa;
}

const Kernels kPortable = {portable_mmul, portable_column, portable_tile, portable_row};
#if defined(__x86_64__) || defined(__i386__)
const Kernels kAvx2 = {avx2_mmul, avx2_column, avx2_tile, avx2_row};
#endif

} // namespace

const Kernels &kernels() {
#if defined(__x86_64__) || defined(__i386__)
    if (chosen() == TAVO_FAST_AVX2) return kAvx2;
#endif
    return kPortable;
}

} // namespace tavo::fast

extern "C" int tavo_fast_isa(void) { return tavo::fast::chosen(); }

extern "C" int tavo_fast_select_isa(int isa) {
    const int chosen =
        isa == TAVO_FAST_AVX2 && tavo::fast::cpu_has_avx2() ? TAVO_FAST_AVX2 : TAVO_FAST_PORTABLE;
    tavo::fast::g_isa.store(chosen, std::memory_order_relaxed);
    return chosen;
}
