// Shared by the Howard and Semi_Howard unit tests: a digraph in the form
// the algorithms take, and one call of each on outputs filled with a
// marker, so that a test sees what the algorithm left unwritten.
#pragma once

#include "tavolib.h"

#include <algorithm>
#include <vector>

namespace howardfix {

struct Graph {
    int nnodes;
    std::vector<int> ij; // 0-based, tail then head
    std::vector<double> A;
    std::vector<double> tau = {}; // durations, for Semi_Howard only
    int narcs() const { return static_cast<int>(A.size()); }
};

struct Result {
    int code = -1;
    std::vector<double> chi, v;
    std::vector<int> pi;
    int iterations = -7, components = -7;
};

// Outputs of one slot at least: without nodes the algorithm still gets
// somewhere it could (wrongly) write.
inline Result marked_result(int nnodes)
{
    Result r;
    const int n = std::max(nnodes, 1);
    r.chi.assign(n, 12345.0);
    r.v.assign(n, 12345.0);
    r.pi.assign(n, 12345);
    return r;
}

inline Result run_howard(const Graph &g, int verbosemode = 0)
{
    Result r = marked_result(g.nnodes);
    r.code = Howard(g.ij.data(), g.A.data(), g.nnodes, g.narcs(), r.chi.data(), r.v.data(),
                    r.pi.data(), &r.iterations, &r.components, verbosemode);
    return r;
}

inline Result run_semi(const Graph &g, int verbosemode = 0)
{
    Result r = marked_result(g.nnodes);
    r.code = Semi_Howard(g.ij.data(), g.A.data(), g.tau.data(), g.nnodes, g.narcs(),
                         r.chi.data(), r.v.data(), r.pi.data(), &r.iterations, &r.components,
                         verbosemode);
    return r;
}

} // namespace howardfix
