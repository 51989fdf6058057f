// Karp's maximal cycle mean reachable from a start node (R. M. Karp, "A
// characterization of the minimum cycle mean in a digraph", 1978), in the
// max-plus form:  max over x of  min over k < n of (D_n(x) - D_k(x)) / (n - k),
// where D_k(x) is the greatest weight of a walk of exactly k arcs from s to x.
//
// Karp keeps the whole table D (quadratic memory); Karp_Big keeps two rows
// and runs the relaxation twice (linear memory, about twice the time).
// Both compute every D_k exactly as the arc-by-arc relaxation does (the
// head index, karp_head_index.h, only changes the order of the terms of
// each maximum), so the two results are equal bit for bit.
#include "tavolib/algorithms.h"
#include "tavolib/stop.h"

#include "algorithms/karp_arc_list.h"
#include "algorithms/karp_head_index.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr double kMinusInf = -std::numeric_limits<double>::infinity();
constexpr double kPlusInf = std::numeric_limits<double>::infinity();

// Checks every argument before anything is allocated or written; prints the
// reason under the caller's name.
int check_arguments(const char *who, const int *ij, const double *A, int nnodes,
                    int narcs, int s)
{
    if (nnodes < 1) {
        std::printf("Error in %s: number of nodes must be a positive integer\n", who);
        return TAVOLIB_PATH_BAD_NNODES;
    }
    if (narcs < 0) {
        std::printf("Error in %s: number of arcs must not be negative\n", who);
        return TAVOLIB_PATH_BAD_NARCS;
    }
    if (s < 0 || s >= nnodes) {
        std::printf("Error in %s: initial point is out of range\n", who);
        return TAVOLIB_PATH_START_OUT_OF_RANGE;
    }
    const int bad_arc = tavolib::paths::first_arc_out_of_range(ij, nnodes, narcs);
    if (bad_arc >= 0) {
        std::printf("Error in %s: arc %d (%d->%d) has a node outside 0..%d\n", who,
                    bad_arc, ij[2 * bad_arc], ij[2 * bad_arc + 1], nnodes - 1);
        return TAVOLIB_PATH_ARC_OUT_OF_RANGE;
    }
    const int bad_weight = tavolib::paths::first_unusable_weight(A, narcs);
    if (bad_weight >= 0) {
        std::printf("Error in %s: weight of arc %d is %g (NaN and +Inf are not allowed)\n",
                    who, bad_weight, A[bad_weight]);
        return TAVOLIB_PATH_BAD_WEIGHT;
    }
    return TAVOLIB_PATH_OK;
}

void fill(double *row, int n, double value)
{
    for (int x = 0; x < n; ++x)
        row[x] = value;
}

// running_min(x) = min(running_min(x), (D_n(x) - D_k(x)) / (n - k)) for the
// nodes with D_n(x) finite.  Taken row by row so that the table is read in
// memory order; the minimum does not depend on the order of its terms.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx", "default")))
#endif
void lower_running_min(const double *d_n, const double *d_k, int n, int k,
                       double *running_min)
{
    // Four nodes per step: the divisions dominate this step, and the vector
    // ones round exactly as the scalar ones do.  Where the processor has
    // AVX the four share one instruction, otherwise two.
    typedef double four_doubles __attribute__((vector_size(32)));
    const double length = static_cast<double>(n - k);
    const four_doubles lengths = {length, length, length, length};
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        four_doubles top, bottom, low;
        std::memcpy(&top, d_n + x, sizeof top);
        std::memcpy(&bottom, d_k + x, sizeof bottom);
        std::memcpy(&low, running_min + x, sizeof low);
        const four_doubles term = (top - bottom) / lengths;
        low = term < low ? term : low;
        std::memcpy(running_min + x, &low, sizeof low);
    }
    for (; x < n; ++x) {
        const double term = (d_n[x] - d_k[x]) / length;
        if (term < running_min[x])
            running_min[x] = term;
    }
}

// The greatest running minimum over the nodes that s reaches by n arcs.
double greatest_mean(const double *d_n, const double *running_min, int n)
{
    double result = kMinusInf;
    for (int x = 0; x < n; ++x)
        if (d_n[x] != kMinusInf && running_min[x] > result)
            result = running_min[x];
    return result;
}

std::uint64_t physical_memory_bytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0)
        return std::uint64_t{8} << 30; // unknown: assume a modest machine
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

void print_karp_memory_advice()
{
    std::printf("You may try Karp_Big, which is twice slower\n");
    std::printf("but only requires a linear space\n");
}

// The table of Karp: (n + 1) * n doubles.  A large one is asked for in
// huge pages where the system offers them, since every page of it is
// touched once; a smaller one is left to malloc, which can hand the same
// pages to the next call instead of fresh ones the kernel must clear.
double *allocate_table(std::size_t cells)
{
    const std::size_t bytes = cells * sizeof(double);
#ifdef MADV_HUGEPAGE
    constexpr std::size_t huge_page = std::size_t{2} << 20;
    if (bytes >= 32 * huge_page) {
        void *p = tavolib::karp::allocate((bytes + huge_page - 1) / huge_page * huge_page, huge_page);
        if (p != nullptr)
            madvise(p, bytes, MADV_HUGEPAGE); // advice only: a refusal changes nothing
        return static_cast<double *>(p);
    }
#endif
    return static_cast<double *>(tavolib::karp::allocate(bytes, alignof(double)));
}

double *allocate_doubles(std::size_t count)
{
    return static_cast<double *>(tavolib::karp::allocate(count * sizeof(double), alignof(double)));
}

int karp_memory_failure()
{
    std::printf("Error in Karp... memory allocation failed...\n");
    print_karp_memory_advice();
    return TAVOLIB_PATH_NO_MEMORY;
}

} // namespace

extern "C" int Karp_Table_Fits(int nnodes)
{
    if (nnodes < 1)
        return 0;
    const std::uint64_t n = static_cast<std::uint64_t>(nnodes);
    // (n + 1) * n * 8 < 2^64 for every int n, so this cannot wrap.
    const std::uint64_t bytes = (n + 1) * n * sizeof(double);
    return bytes <= physical_memory_bytes() / 2 ? 1 : 0;
}

extern "C" int Karp_Checked(const int *ij, const double *A, int nnodes, int narcs,
                            int s, double *result)
{
    const int code = check_arguments("Karp", ij, A, nnodes, narcs, s);
    if (code != TAVOLIB_PATH_OK)
        return code;
    const int n = nnodes;
    if (!Karp_Table_Fits(n)) {
        // In 64 bits: n + 1 overflows an int for the largest node counts.
        std::printf("Error in Karp... the table of %lld x %lld doubles is too large for this machine...\n",
                    static_cast<long long>(n) + 1, static_cast<long long>(n));
        print_karp_memory_advice();
        return TAVOLIB_PATH_NO_MEMORY;
    }

    // Step 1: the table, row k (the values D_k) at offset k * n, the running
    // minima of step 3 and the arcs grouped by head.
    tavolib::karp::HeadIndex index;
    if (!tavolib::karp::build_head_index(ij, A, n, narcs, index))
        return karp_memory_failure();
    const std::size_t cells = (static_cast<std::size_t>(n) + 1) * static_cast<std::size_t>(n);
    double *table = allocate_table(cells);
    double *running_min = allocate_doubles(static_cast<std::size_t>(n));
    if (table == nullptr || running_min == nullptr) {
        std::free(table);
        std::free(running_min);
        tavolib::karp::release_head_index(index);
        return karp_memory_failure();
    }
    auto row = [&](int k) { return table + static_cast<std::size_t>(k) * static_cast<std::size_t>(n); };

    fill(row(0), n, kMinusInf);
    row(0)[index.position[s]] = 0.0;

    // Step 2: D_k from D_(k-1) for k = 1..n; each row is written whole.
    for (int k = 1; k <= n; ++k) {
        if (tavolib_stop_requested()) {
            std::free(table);
            std::free(running_min);
            tavolib::karp::release_head_index(index);
            return TAVOLIB_PATH_STOPPED;
        }
        tavolib::karp::relax_row(index, row(k - 1), row(k));
    }

    // Step 3: Karp's formula over the nodes with D_n finite.
    fill(running_min, n, kPlusInf);
    for (int k = 0; k < n; ++k)
        lower_running_min(row(n), row(k), n, k, running_min);
    *result = greatest_mean(row(n), running_min, n);

    // Step 4.
    std::free(table);
    std::free(running_min);
    tavolib::karp::release_head_index(index);
    return TAVOLIB_PATH_OK;
}

extern "C" int Karp_Big_Checked(const int *ij, const double *A, int nnodes, int narcs,
                                int s, double *result)
{
    const int code = check_arguments("Karp_Big", ij, A, nnodes, narcs, s);
    if (code != TAVOLIB_PATH_OK)
        return code;
    const int n = nnodes;

    // Step 1: current row, next row, D_n, the running minima, and the arcs
    // grouped by head.
    tavolib::karp::HeadIndex index;
    double *block = allocate_doubles(4 * static_cast<std::size_t>(n));
    if (block == nullptr || !tavolib::karp::build_head_index(ij, A, n, narcs, index)) {
        std::free(block);
        std::printf("Error in Karp_Big... memory allocation failed...\n");
        return TAVOLIB_PATH_NO_MEMORY;
    }
    double *current = block;
    double *next = block + n;
    double *d_n = block + 2 * static_cast<std::size_t>(n);
    double *running_min = block + 3 * static_cast<std::size_t>(n);

    // One relaxation; the next row is written whole, so no reset is needed.
    // False (all released) when the caller asked to stop.
    auto advance = [&]() {
        if (tavolib_stop_requested()) {
            std::free(block);
            tavolib::karp::release_head_index(index);
            return false;
        }
        tavolib::karp::relax_row(index, current, next);
        double *done = next;
        next = current;
        current = done;
        return true;
    };

    fill(current, n, kMinusInf);
    current[index.position[s]] = 0.0;

    // Step 2: n relaxations leave D_n in the current row.
    for (int k = 1; k <= n; ++k)
        if (!advance())
            return TAVOLIB_PATH_STOPPED;

    // Step 3: keep D_n, restart from D_0 and take its term, D_n(s) / n.
    for (int x = 0; x < n; ++x)
        d_n[x] = current[x];
    fill(current, n, kMinusInf);
    fill(running_min, n, kPlusInf);
    current[index.position[s]] = 0.0;
    lower_running_min(d_n, current, n, 0, running_min);

    // Step 4: the rows D_1 .. D_(n-1) once more, each lowering the minima.
    for (int k = 1; k < n; ++k) {
        if (!advance())
            return TAVOLIB_PATH_STOPPED;
        lower_running_min(d_n, current, n, k, running_min);
    }

    // Step 5.
    *result = greatest_mean(d_n, running_min, n);

    // Step 6.
    std::free(block);
    tavolib::karp::release_head_index(index);
    return TAVOLIB_PATH_OK;
}

extern "C" void Karp(const int *ij, const double *A, int nnodes, int narcs, int s,
                     double *result)
{
    if (Karp_Checked(ij, A, nnodes, narcs, s, result) != TAVOLIB_PATH_OK && result != nullptr)
        *result = std::numeric_limits<double>::quiet_NaN();
}

extern "C" void Karp_Big(const int *ij, const double *A, int nnodes, int narcs, int s,
                         double *result)
{
    if (Karp_Big_Checked(ij, A, nnodes, narcs, s, result) != TAVOLIB_PATH_OK && result != nullptr)
        *result = std::numeric_limits<double>::quiet_NaN();
}
