// The head index of Karp's walk recursion (see karp_head_index.h).
#include "algorithms/karp_head_index.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <stdlib.h>
#include <limits>

namespace tavolib::karp {

namespace {

void *allocate_aligned(std::size_t bytes, std::size_t alignment)
{
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(bytes);
    void *p = nullptr;
    return posix_memalign(&p, alignment, bytes) == 0 ? p : nullptr;
}

} // namespace

void *(*allocate)(std::size_t, std::size_t) = allocate_aligned;

void release_head_index(HeadIndex &index)
{
    std::free(index.block);
    index = HeadIndex{};
}

bool build_head_index(const int *ij, const double *A, int nnodes, int narcs, HeadIndex &index)
{
    const std::size_t n = static_cast<std::size_t>(nnodes);
    const std::size_t m = static_cast<std::size_t>(narcs);
    index = HeadIndex{};
    // Doubles first, then the runs, then the ints, so that each part stays
    // aligned.  A run has at least one node: at most n runs.
    index.block = allocate(m * sizeof(double) + n * sizeof(HeadRun) + (m + n) * sizeof(int),
                           alignof(double));
    // Scratch: in-degree, start per degree, node at each position, first
    // slot and stride of each position's arcs, next free slice.
    int *scratch = static_cast<int *>(allocate((n + (m + 2) + 4 * n) * sizeof(int), alignof(int)));
    if (index.block == nullptr || scratch == nullptr) {
        std::free(index.block);
        std::free(scratch);
        index = HeadIndex{};
        return false;
    }
    index.nnodes = nnodes;
    index.weight = static_cast<double *>(index.block);
    index.runs = reinterpret_cast<HeadRun *>(index.weight + m);
    index.tail = reinterpret_cast<int *>(index.runs + n);
    index.position = index.tail + m;
    int *in_degree = scratch;
    int *degree_start = in_degree + n; // m + 2 entries
    int *order = degree_start + m + 2;
    int *slot_base = order + n;
    int *slot_stride = slot_base + n;
    int *next_slice = slot_stride + n;

    // Positions by increasing in-degree, stable in node number.
    for (std::size_t x = 0; x < n; ++x)
        in_degree[x] = 0;
    for (std::size_t k = 0; k < m; ++k)
        ++in_degree[ij[2 * k + 1]];
    for (std::size_t d = 0; d < m + 2; ++d)
        degree_start[d] = 0;
    for (std::size_t x = 0; x < n; ++x)
        ++degree_start[in_degree[x] + 1];
    for (std::size_t d = 0; d + 1 < m + 2; ++d)
        degree_start[d + 1] += degree_start[d];
    for (std::size_t x = 0; x < n; ++x) {
        const int p = degree_start[in_degree[x]]++;
        index.position[x] = p;
        order[p] = static_cast<int>(x);
    }

    // Runs of equal in-degree, from offset on.
    int offset = 0;
    for (std::size_t p = 0; p < n;) {
        const int degree = in_degree[order[p]];
        std::size_t end = p + 1;
        while (end < n && in_degree[order[end]] == degree)
            ++end;
        const int count = static_cast<int>(end - p);
        index.runs[index.nruns++] = {static_cast<int>(p), count, degree, offset};
        // Groups of four nodes, each with its slices one after the other
        // (four slots a slice); the last group may be narrower.
        const int full = count / 4 * 4;
        for (std::size_t q = p; q < end; ++q) {
            const int i = static_cast<int>(q - p);
            const int group_start = i / 4 * 4;
            slot_base[q] = offset + group_start * degree + (i - group_start);
            slot_stride[q] = i < full ? 4 : count - full;
            next_slice[q] = 0;
        }
        offset += count * degree;
        p = end;
    }

    // Each arc into the next free slice of its head, in list order.
    for (std::size_t k = 0; k < m; ++k) {
        const int p = index.position[ij[2 * k + 1]];
        const int slot = slot_base[p] + next_slice[p]++ * slot_stride[p];
        index.tail[slot] = index.position[ij[2 * k]];
        index.weight[slot] = A[k];
    }
    std::free(scratch);
    return true;
}

namespace {

inline double larger(double a, double b)
{
    return a > b ? a : b;
}

typedef double four_doubles __attribute__((vector_size(32)));

// The full groups of four nodes of a run of in-degree Degree (or `degree`
// when Degree is 0).  A group's arcs lie slice after slice, four slots a
// slice, so they are read in memory order, and the four maxima share one
// vector: per lane, the same "replace when strictly greater" as larger().
template <int Degree>
__attribute__((always_inline)) inline void relax_groups(int groups, int degree, const int *tail,
                                                        const double *weight, const double *prev,
                                                        double *out)
{
    constexpr double minus_inf = -std::numeric_limits<double>::infinity();
    const int d = Degree > 0 ? Degree : degree;
    for (int g = 0; g < groups; ++g, out += 4) {
        four_doubles best = {minus_inf, minus_inf, minus_inf, minus_inf};
        for (int t = 0; t < d; ++t, tail += 4, weight += 4) {
            four_doubles w;
            std::memcpy(&w, weight, sizeof w);
            const four_doubles from = {prev[tail[0]], prev[tail[1]], prev[tail[2]], prev[tail[3]]};
            const four_doubles candidate = w + from;
            best = candidate > best ? candidate : best;
        }
        std::memcpy(out, &best, sizeof best);
    }
}

} // namespace

// Built twice on x86-64: the AVX build takes the four lanes in one
// instruction, the other in two; both round and compare lane by lane alike.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx", "default")))
#endif
void relax_row(const HeadIndex &index, const double *prev, double *next)
{
    constexpr double minus_inf = -std::numeric_limits<double>::infinity();
    for (int r = 0; r < index.nruns; ++r) {
        const HeadRun &run = index.runs[r];
        const int *tails = index.tail + run.offset;
        const double *weights = index.weight + run.offset;
        double *out = next + run.begin;
        const int groups = run.count / 4;
        const int d = run.degree;
        // A fixed degree lets the compiler unroll the slices; nodes without
        // arcs in get minus infinity like the others.
        switch (d) {
        case 1: relax_groups<1>(groups, d, tails, weights, prev, out); break;
        case 2: relax_groups<2>(groups, d, tails, weights, prev, out); break;
        case 3: relax_groups<3>(groups, d, tails, weights, prev, out); break;
        case 4: relax_groups<4>(groups, d, tails, weights, prev, out); break;
        case 5: relax_groups<5>(groups, d, tails, weights, prev, out); break;
        case 6: relax_groups<6>(groups, d, tails, weights, prev, out); break;
        case 7: relax_groups<7>(groups, d, tails, weights, prev, out); break;
        case 8: relax_groups<8>(groups, d, tails, weights, prev, out); break;
        default: relax_groups<0>(groups, d, tails, weights, prev, out); break;
        }
        // The last nodes of the run (fewer than four), in a narrower group.
        const int done = 4 * groups;
        const std::size_t rest = static_cast<std::size_t>(run.count - done);
        const std::size_t base = static_cast<std::size_t>(done) * static_cast<std::size_t>(d);
        for (std::size_t lane = 0; lane < rest; ++lane) {
            double best = minus_inf;
            for (std::size_t t = 0; t < static_cast<std::size_t>(d); ++t) {
                const std::size_t slot = base + t * rest + lane;
                best = larger(weights[slot] + prev[tails[slot]], best);
            }
            out[done + lane] = best;
        }
    }
}

} // namespace tavolib::karp
