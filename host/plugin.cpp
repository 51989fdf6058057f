// The description of tavolib that the host reads at load time: its function
// tables and the host names of their rows.
#include "host/libvembra.h"
#include "host/table_functions.h"

namespace {

// Rows of maxplusc_, one line each, as in the table of maxplusc.cpp.
const vembra_table_row maxplusc_rows[] = {
    {"Howard", 1},
    {"Semi_Howard", 2},
    {"Karp", 3},
    {"Max_Full", 4},
    {"in_span", 5},
    {"weakbasis", 6},
    {"include_span", 7},
    {"product", 8},
    {"rowbasis", 9},
    {"solve2", 10},
    {"solve3", 11},
    {"weakbasis2", 12},
    {"star", 13},
    {"plus", 14},
    {"hFordBellman", 15},
    {nullptr, 0},
};

const vembra_table tables[] = {
    {"maxplusc_", maxplusc_, maxplusc_rows},
    {nullptr, nullptr, nullptr},
};

} // namespace

extern "C" const vembra_plugin_desc vembra_plugin = {"tavolib", tables};

extern "C" const vembra_help_line vembra_plugin_help[] = {
    {"Howard", "[chi, v, pi, ncomp, niter] = Howard(ij, A, n): cycle times, bias and policy by policy iteration"},
    {"Semi_Howard", "[chi, v, pi, ncomp, niter] = Semi_Howard(ij, A, n, tau): the same with arc durations tau"},
    {"Karp", "Karp(ij, A, n, s): the greatest cycle mean reachable from node s; needs (n+1) x n doubles"},
    {"Max_Full", "Max_Full(ij, A, n): the n x n matrix of the arc list, -Inf where there is no arc"},
    {"in_span", "in_span(A, b, eps): 1 when b is in the max-plus span of the columns of A, else 0"},
    {"weakbasis", "weakbasis(A, eps): the columns of A that no others generate"},
    {"include_span", "include_span(A, B, eps): 1 when the span of B lies in the span of A, else 0"},
    {"product", "product(A, B): the max-plus product of A and B"},
    {"rowbasis", "rowbasis(a, b, eps): generators of the solutions of one equation a x = b x, up to n^2 columns"},
    {"solve2", "solve2(A, B, eps): generators of the solutions of A x = B x; their number and the time can grow "
               "exponentially with the rows (a 2 x 50 system may not finish)"},
    {"solve3", "solve3(A, B, eps): as solve2, every generator normalised; the same exponential cost"},
    {"weakbasis2", "weakbasis2(A, eps): as weakbasis, in one pass"},
    {"star", "star(A): the star closure I + A + A^2 + ... of the square matrix A"},
    {"plus", "plus(A): the plus closure A + A^2 + ... of the square matrix A"},
    {"hFordBellman", "[d, pred, passes] = hFordBellman(ij, A, n, s): the longest paths from node s"},
    {nullptr, nullptr},
};
