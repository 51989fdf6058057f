// The head index of Karp's walk recursion (see karp_head_index.h).
#include "algorithms/karp_head_index.h"

#include <cstddef>
#include <cstdlib>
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

    // Runs of equal in-degree; slice t of a run starts at offset + t * count.
    int offset = 0;
    for (std::size_t p = 0; p < n;) {
        const int degree = in_degree[order[p]];
        std::size_t end = p + 1;
        while (end < n && in_degree[order[end]] == degree)
            ++end;
        const int count = static_cast<int>(end - p);
        index.runs[index.nruns++] = {static_cast<int>(p), count, degree, offset};
        for (std::size_t q = p; q < end; ++q) {
            slot_base[q] = offset + static_cast<int>(q - p);
            slot_stride[q] = count;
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

// The nodes of a run from position p on, one at a time.
void relax_rest(const HeadRun &run, const int *tails, const double *weights, const double *prev,
                double *out, int p)
{
    constexpr double minus_inf = -std::numeric_limits<double>::infinity();
    const std::size_t stride = static_cast<std::size_t>(run.count);
    for (; p < run.count; ++p) {
        double best = minus_inf;
        for (int t = 0; t < run.degree; ++t)
            best = larger(weights[p + t * stride] + prev[tails[p + t * stride]], best);
        out[p] = best;
    }
}

} // namespace

void relax_row(const HeadIndex &index, const double *prev, double *next)
{
    constexpr double minus_inf = -std::numeric_limits<double>::infinity();
    for (int r = 0; r < index.nruns; ++r) {
        const HeadRun &run = index.runs[r];
        const std::size_t stride = static_cast<std::size_t>(run.count);
        const int *tails = index.tail + run.offset;
        const double *weights = index.weight + run.offset;
        double *out = next + run.begin;
        // Four nodes at a time, their maxima in registers across the
        // slices: four independent chains and no store per arc.
        int p = 0;
        for (; p + 4 <= run.count; p += 4) {
            double best0 = minus_inf, best1 = minus_inf, best2 = minus_inf, best3 = minus_inf;
            const int *tail = tails + p;
            const double *weight = weights + p;
            for (int t = 0; t < run.degree; ++t, tail += stride, weight += stride) {
                best0 = larger(weight[0] + prev[tail[0]], best0);
                best1 = larger(weight[1] + prev[tail[1]], best1);
                best2 = larger(weight[2] + prev[tail[2]], best2);
                best3 = larger(weight[3] + prev[tail[3]], best3);
            }
            out[p] = best0;
            out[p + 1] = best1;
            out[p + 2] = best2;
            out[p + 3] = best3;
        }
        relax_rest(run, tails, weights, prev, out, p);
    }
}

} // namespace tavolib::karp
