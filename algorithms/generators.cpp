// Random arc lists for trying the algorithms out: plain (Howard), with
// durations (Semi_Howard) and min-max functions.  Every draw comes from one
// 15-bit generator whose seed the caller sets, so a run can be repeated.
#include "tavolib/algorithms.h"

#include <cstdint>

namespace {

// The linear congruential sequence of the C standard's sample rand(): the
// same draws for the same seed on every platform, unlike the runtime's own.
std::uint32_t rand_state = 1;

// floor(nnodes * r / 32768) in 64 bits: the product passes 2^31 from
// 65536 nodes on.
int random_head(int nnodes)
{
    const std::int64_t r = Rand_15();
    return static_cast<int>(static_cast<std::int64_t>(nnodes) * r / 32768);
}

// The arcs of both sparse generators: d per node in tail order, each head
// uniform over the nodes, each weight in [0, 100) and, with durations,
// each duration tau in (0, 100], drawn in that order arc by arc.
void make_random_arcs(int nnodes, int d, int *ij, double *A, bool with_durations, double *tau)
{
    if (nnodes < 1 || d < 1)
        return;
    std::int64_t k = 0;
    for (int x = 0; x < nnodes; ++x)
        for (int a = 0; a < d; ++a, ++k) {
            ij[2 * k] = x;
            ij[2 * k + 1] = random_head(nnodes);
            A[k] = Rand_15() * 100.0 / 32768.0;
            if (with_durations)
                tau[k] = (Rand_15() + 1) * 100.0 / 32768.0;
        }
}

} // namespace

extern "C" void Set_Rand_Seed(unsigned int seed)
{
    rand_state = seed;
}

extern "C" int Rand_15(void)
{
    rand_state = rand_state * 1103515245u + 12345u;
    return static_cast<int>((rand_state / 65536u) % 32768u);
}

extern "C" void Make_Rand_Sparse_Matrix(int nnodes, int d, int *ij, double *A)
{
    make_random_arcs(nnodes, d, ij, A, false, nullptr);
}

extern "C" void Semi_Make_Rand_Sparse_Matrix(int nnodes, int d, int *ij, double *A,
                                             double *tau)
{
    make_random_arcs(nnodes, d, ij, A, true, tau);
}

extern "C" void Make_Rand_Min_Max(int nnodes, int d, int r_count, int *ij, double *A,
                                  int *group, int *counts)
{
    if (nnodes < 1 || d < 0 || r_count < 0)
        return;
    std::int64_t k = 0;
    for (int x = 0; x < nnodes; ++x) {
        counts[x] = d;
        for (int g = 0; g < d; ++g)
            for (int a = 0; a < r_count; ++a, ++k) {
                ij[2 * k] = x;
                ij[2 * k + 1] = random_head(nnodes);
                A[k] = static_cast<double>(2 * Rand_15() / 32768);
                group[k] = g;
            }
    }
}
