// graphs.h -- what the path and cycle-mean benchmarks share: the arc list
// of a random digraph, built once per size and kept, and the same digraph
// in LEMON's form for the peer rows.
#pragma once

#include <lemon/bits/default_map.h>
#include <lemon/bits/vector_map.h>
#include <lemon/smart_graph.h>

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

// LEMON keeps node maps of arcs in its ArrayMap, which calls the allocator
// members that C++20 removed; a VectorMap (a std::vector) does the same job
// and builds.  The benchmarks share one executable, so these map types must
// be the same in every file that uses LEMON: they are declared here only.
namespace lemon {
template <typename G, typename I> struct DefaultMapSelector<G, I, SmartDigraphBase::Arc> {
    typedef VectorMap<G, I, SmartDigraphBase::Arc> Map;
};
template <typename G, typename I>
struct DefaultMapSelector<G, I, std::vector<SmartDigraphBase::Arc>> {
    typedef VectorMap<G, I, std::vector<SmartDigraphBase::Arc>> Map;
};
} // namespace lemon

namespace bench_graphs {

// A digraph as the algorithms take it: arc k goes from ij[2k] to ij[2k+1]
// (0-based) with weight A[k].
struct ArcList {
    int nnodes = 0;
    std::vector<int> ij;
    std::vector<double> A;
    int narcs() const { return static_cast<int>(A.size()); }
};

// The graphs of one generator, one per key, each made on first use and
// kept: the repetitions of a row share it and its building is never timed.
template <typename Key> class GraphCache {
public:
    template <typename Make> const ArcList &get(const Key &key, Make make)
    {
        std::unique_ptr<ArcList> &slot = slots_[key];
        if (!slot)
            slot = std::make_unique<ArcList>(make());
        return *slot;
    }

private:
    std::map<Key, std::unique_ptr<ArcList>> slots_;
};

// The arc list as a LEMON digraph, arc k of the list being arc k here, with
// the weights negated: the LEMON algorithms look for minima.
struct LemonDigraph {
    using Digraph = lemon::SmartDigraph;

    Digraph digraph;
    std::vector<Digraph::Node> nodes;
    Digraph::ArcMap<double> negated;

    explicit LemonDigraph(const ArcList &g) : negated(digraph)
    {
        digraph.reserveNode(g.nnodes);
        digraph.reserveArc(g.narcs());
        nodes.reserve(static_cast<std::size_t>(g.nnodes));
        for (int x = 0; x < g.nnodes; ++x)
            nodes.push_back(digraph.addNode());
        for (int k = 0; k < g.narcs(); ++k)
            negated[digraph.addArc(nodes[g.ij[2 * k]], nodes[g.ij[2 * k + 1]])] = -g.A[k];
    }
};

} // namespace bench_graphs
