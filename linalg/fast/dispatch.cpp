// Chooses the instruction set of the fast kernels once, at the first use:
// AVX-512 or else AVX2 where the processor reports it, the portable loops
// otherwise.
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

// The check covers the system too: libgcc reports AVX-512F only when the
// operating system saves the 512-bit registers.
bool cpu_has_avx512() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
#else
    return false;
#endif
}

int best_supported(int isa) {
    if (isa >= TAVO_FAST_AVX512 && cpu_has_avx512()) return TAVO_FAST_AVX512;
    if (isa >= TAVO_FAST_AVX2 && cpu_has_avx2()) return TAVO_FAST_AVX2;
    return TAVO_FAST_PORTABLE;
}

// -1 until the first call.  Atomic only so that a program calling from
// several threads at once reads a whole value; any thread may set it.
std::atomic<int> g_isa{-1};

int chosen() {
    int isa = g_isa.load(std::memory_order_relaxed);
    if (isa < 0) {
        isa = best_supported(TAVO_FAST_AVX512);
        g_isa.store(isa, std::memory_order_relaxed);
    }
    return isa;
}

const Kernels kPortable = {portable_mmul, portable_mmul_keep, portable_column, portable_row,
                           nullptr, kMR, kNR};
#if defined(__x86_64__) || defined(__i386__)
const Kernels kAvx2 = {avx2_mmul, avx2_mmul_keep, avx2_column, avx2_row, nullptr, kMR, kNR};
#endif
#if defined(__x86_64__)
// product_line keeps the AVX2 row: its loop is bound by reading B.
const Kernels kAvx512 = {avx512_mmul, avx512_mmul_keep, avx512_column, avx2_row,
                         avx512_block_rows, kMR512, kNR512};
#endif

} // namespace

const Kernels &kernels() {
#if defined(__x86_64__)
    if (chosen() == TAVO_FAST_AVX512) return kAvx512;
#endif
#if defined(__x86_64__) || defined(__i386__)
    if (chosen() == TAVO_FAST_AVX2) return kAvx2;
#endif
    return kPortable;
}

} // namespace tavo::fast

extern "C" int tavo_fast_isa(void) { return tavo::fast::chosen(); }

extern "C" int tavo_fast_select_isa(int isa) {
    // Exactly the set asked for, when the processor has it.
    const int chosen = (isa == TAVO_FAST_AVX2 || isa == TAVO_FAST_AVX512) &&
                               tavo::fast::best_supported(isa) == isa
                           ? isa
                           : TAVO_FAST_PORTABLE;
    tavo::fast::g_isa.store(chosen, std::memory_order_relaxed);
    return chosen;
}
