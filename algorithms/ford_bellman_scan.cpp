// The check of FordBellman's arc list, block by block without branches:
// each block is tested whole (its node numbers against nnodes as
// unsigned, which catches the negative ones too, and its tails against the
// ones before), and only a block with a bad arc is read again, to find
// which arc it is.  On one core the read of a long list is bound by
// memory, which the AVX-512 and AVX2 loops come near and the portable one
// does not.
#include "algorithms/ford_bellman_scan.h"

#include "algorithms/karp_arc_list.h"
#include "linalg/fast/dense_kernels.h"

#include <climits>
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#define TAVO_AVX512 __attribute__((target("avx512f")))
#define TAVO_AVX2 __attribute__((target("avx2")))
// GCC 12 passes an "undefined" vector as the unused merge source of
// _mm512_max_epu32, which its uninitialized-use analysis reports.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#endif

namespace tavolib::paths {
namespace {

// Blocks of 16 KB: read again from L1 when one holds a bad arc.
constexpr int kBlock = 2048;

ArcListScan portable_scan(const int *ij, int nnodes, int k0, int k1)
{
    const unsigned limit = static_cast<unsigned>(nnodes);
    ArcListScan r{-1, true};
    for (int b0 = k0, b1; b0 < k1; b0 = b1) {
        b1 = k1 - b0 < kBlock ? k1 : b0 + kBlock;
        const int *const block = ij + 2 * static_cast<std::ptrdiff_t>(b0);
        const std::ptrdiff_t count = 2 * static_cast<std::ptrdiff_t>(b1 - b0);
        unsigned outside = 0;
        for (std::ptrdiff_t x = 0; x < count; ++x)
            outside |= static_cast<unsigned>(block[x]) >= limit;
        // The first tail of the block against the last of the one before.
        unsigned down = 0;
        for (int k = b0 > 0 ? b0 : 1; k < b1; ++k)
            down |= ij[2 * k] < ij[2 * k - 2];
        r.sorted_by_tail = r.sorted_by_tail && !down;
        if (outside)
            return {b0 + first_arc_out_of_range(block, nnodes, b1 - b0), false};
    }
    return r;
}

#if defined(__x86_64__)
// Eight arcs to a vector, tail and head in turn.  The tails lie in the
// even lanes; each vector's arcs are compared with the arcs one place
// before (the last arc of the vector before moved in front), in the even
// lanes only.  A negative number counts as far out of range, unsigned.
TAVO_AVX512 ArcListScan avx512_scan(const int *ij, int nnodes, int k0, int k1)
{
    constexpr __mmask16 kTails = 0x5555;
    const __m512i limit = _mm512_set1_epi32(nnodes);
    // Every line is asked for 16 KB before it is read: the processor's own
    // prefetching leaves one core well below what memory gives it (40 MB
    // read in about 1.6 ms without, 1.1 ms with, on the machine of
    // docs/performance.md).  Nothing past the range is asked for.
    constexpr std::uintptr_t kAhead = 16384;
    const std::uintptr_t stop =
        reinterpret_cast<std::uintptr_t>(ij + 2 * static_cast<std::ptrdiff_t>(k1));
    ArcListScan r{-1, true};
    // Lane 14 carries the tail before the first arc: none at arc 0.
    __m512i last =
        _mm512_set1_epi32(k0 > 0 ? ij[2 * static_cast<std::ptrdiff_t>(k0) - 2] : INT_MIN);
    __mmask16 down = 0;
    for (int b0 = k0, b1; b0 < k1; b0 = b1) {
        b1 = k1 - b0 < kBlock ? k1 : b0 + kBlock;
        const int *p = ij + 2 * static_cast<std::ptrdiff_t>(b0);
        const int *const end = ij + 2 * static_cast<std::ptrdiff_t>(b1);
        __m512i high0 = _mm512_setzero_si512(), high1 = high0;
        for (; end - p >= 32; p += 32) {
            const std::uintptr_t ahead = reinterpret_cast<std::uintptr_t>(p) + kAhead;
            if (ahead < stop) {
                _mm_prefetch(reinterpret_cast<const char *>(ahead), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char *>(ahead + 64), _MM_HINT_T0);
            }
            const __m512i v0 = _mm512_loadu_si512(p);
            const __m512i v1 = _mm512_loadu_si512(p + 16);
            high0 = _mm512_max_epu32(high0, v0);
            high1 = _mm512_max_epu32(high1, v1);
            down |= _mm512_mask_cmplt_epi32_mask(kTails, v0, _mm512_alignr_epi32(v0, last, 14));
            down |= _mm512_mask_cmplt_epi32_mask(kTails, v1, _mm512_alignr_epi32(v1, v0, 14));
            last = v1;
        }
        for (; p < end; p += 16) {
            // The last vectors of the range (a block is whole vectors); a
            // short one holds zeros past the end, in range and compared in
            // no lane.
            const std::ptrdiff_t left = end - p;
            const __mmask16 lanes =
                left >= 16 ? static_cast<__mmask16>(0xFFFF)
                           : static_cast<__mmask16>((1u << static_cast<unsigned>(left)) - 1);
            const __m512i v = _mm512_maskz_loadu_epi32(lanes, p);
            high0 = _mm512_max_epu32(high0, v);
            down |= _mm512_mask_cmplt_epi32_mask(kTails & lanes, v,
                                                 _mm512_alignr_epi32(v, last, 14));
            last = v;
        }
        if (_mm512_cmpge_epu32_mask(_mm512_max_epu32(high0, high1), limit) != 0)
            return {b0 + first_arc_out_of_range(ij + 2 * static_cast<std::ptrdiff_t>(b0), nnodes,
                                                b1 - b0),
                    false};
    }
    r.sorted_by_tail = down == 0;
    return r;
}

TAVO_AVX2 inline __m256i load(const int *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// The arcs one place before those of v, the first arc of the list: v
// moved up by one arc with "no tail" (INT_MIN) in front.  AVX2 shifts
// within halves only, so the middle pair comes from a swap of halves.
TAVO_AVX2 inline __m256i arcs_before_first(__m256i v)
{
    const __m256i none = _mm256_set1_epi32(INT_MIN);
    return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(none, v, 0x21), 8);
}

// The AVX-512 loop on half the width: four arcs to a vector.  The arcs one
// place before a vector are read again from memory one arc back (from L1,
// the line just read): the shuffles that would move them across halves
// cost more than memory allows one core (the check alone took about 1.06
// ms for the 40 MB list that way, 0.90 ms so, pinned in one program).  The
// order is compared in every lane (heads against heads too) and the odd
// lanes dropped once at the end; the range as unsigned against nnodes - 1
// by max, AVX2 having no unsigned comparison.
TAVO_AVX2 ArcListScan avx2_scan(const int *ij, int nnodes, int k0, int k1)
{
    const __m256i top = _mm256_set1_epi32(nnodes - 1);
    const __m256i tails = _mm256_setr_epi32(-1, 0, -1, 0, -1, 0, -1, 0);
    const __m256i lane_numbers = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // Each line asked for 16 KB ahead, as in the AVX-512 loop.
    constexpr std::uintptr_t kAhead = 16384;
    const std::uintptr_t stop =
        reinterpret_cast<std::uintptr_t>(ij + 2 * static_cast<std::ptrdiff_t>(k1));
    // Two, so that the or-ing does not wait on itself.
    __m256i down0 = _mm256_setzero_si256(), down1 = down0;
    for (int b0 = k0, b1; b0 < k1; b0 = b1) {
        b1 = k1 - b0 < kBlock ? k1 : b0 + kBlock;
        const int *p = ij + 2 * static_cast<std::ptrdiff_t>(b0);
        const int *const end = ij + 2 * static_cast<std::ptrdiff_t>(b1);
        __m256i high0 = _mm256_setzero_si256(), high1 = high0, high2 = high0, high3 = high0;
        for (; end - p >= 32; p += 32) {
            const std::uintptr_t ahead = reinterpret_cast<std::uintptr_t>(p) + kAhead;
            if (ahead < stop) {
                _mm_prefetch(reinterpret_cast<const char *>(ahead), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char *>(ahead + 64), _MM_HINT_T0);
            }
            const __m256i v0 = load(p), v1 = load(p + 8), v2 = load(p + 16), v3 = load(p + 24);
            high0 = _mm256_max_epu32(high0, v0);
            high1 = _mm256_max_epu32(high1, v1);
            high2 = _mm256_max_epu32(high2, v2);
            high3 = _mm256_max_epu32(high3, v3);
            const __m256i before0 = p != ij ? load(p - 2) : arcs_before_first(v0);
            down0 = _mm256_or_si256(down0, _mm256_cmpgt_epi32(before0, v0));
            down1 = _mm256_or_si256(down1, _mm256_cmpgt_epi32(load(p + 6), v1));
            down0 = _mm256_or_si256(down0, _mm256_cmpgt_epi32(load(p + 14), v2));
            down1 = _mm256_or_si256(down1, _mm256_cmpgt_epi32(load(p + 22), v3));
        }
        for (; p < end; p += 8) {
            // The last vectors of the range; a short one holds zeros past
            // the end, in range and not compared.
            const __m256i lanes = _mm256_cmpgt_epi32(
                _mm256_set1_epi32(static_cast<int>(end - p)), lane_numbers);
            const __m256i v = _mm256_maskload_epi32(p, lanes);
            const __m256i before = p != ij ? _mm256_maskload_epi32(p - 2, lanes)
                                           : arcs_before_first(v);
            high0 = _mm256_max_epu32(high0, v);
            down0 = _mm256_or_si256(down0,
                                    _mm256_and_si256(lanes, _mm256_cmpgt_epi32(before, v)));
        }
        const __m256i high =
            _mm256_max_epu32(_mm256_max_epu32(high0, high1), _mm256_max_epu32(high2, high3));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_max_epu32(high, top), top)) != -1)
            return {b0 + first_arc_out_of_range(ij + 2 * static_cast<std::ptrdiff_t>(b0), nnodes,
                                                b1 - b0),
                    false};
    }
    return {-1, _mm256_testz_si256(_mm256_or_si256(down0, down1), tails) != 0};
}

#endif

} // namespace

ArcListScan scan_arcs(const int *ij, int nnodes, int k0, int k1)
{
#if defined(__x86_64__)
    switch (tavo_fast_isa()) {
    case TAVO_FAST_AVX512:
        return avx512_scan(ij, nnodes, k0, k1);
    case TAVO_FAST_AVX2:
        return avx2_scan(ij, nnodes, k0, k1);
    default:
        break;
    }
#endif
    return portable_scan(ij, nnodes, k0, k1);
}

} // namespace tavolib::paths
