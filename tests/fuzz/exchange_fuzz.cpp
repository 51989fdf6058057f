// Fuzz target: the DOT and GraphML readers on arbitrary text (the first
// byte picks the reader).  A refused text leaves an empty graph; an
// accepted one must pass check_graph, and writing it and reading that
// back must give the same graph.
#include "vembra/numerics/exchange.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace x = vembra::exchange;

namespace {

bool same(const x::Graph &a, const x::Graph &b) {
    auto same_reals = [](const std::vector<double> &p, const std::vector<double> &q) {
        if (p.size() != q.size()) return false;
        for (size_t k = 0; k < p.size(); ++k)
            if (!(p[k] == q[k] || (std::isnan(p[k]) && std::isnan(q[k])))) return false;
        return true;
    };
    return a.name == b.name && a.directed == b.directed && a.node_names == b.node_names && same_reals(a.x, b.x) &&
           same_reals(a.y, b.y) && a.tail == b.tail && a.head == b.head && same_reals(a.weight, b.weight) &&
           a.arc_names == b.arc_names && a.arc_labels == b.arc_labels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0 || size > 100000) return 0;
    bool dot = data[0] & 1;
    std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    x::Graph g;
    std::string error;
    bool ok = dot ? x::read_dot(text, g, error) : x::read_graphml(text, g, error);
    if (!ok) {
        if (error.empty() || g.node_count() != 0 || g.arc_count() != 0) std::abort();
        return 0;
    }
    if (!x::check_graph(g).empty()) std::abort();
    // Positions come back only in pairs.
    for (size_t k = 0; k < g.node_count(); ++k)
        if (std::isnan(g.x[k]) != std::isnan(g.y[k])) g.x[k] = g.y[k] = NAN;
    std::string again = dot ? x::write_dot(g) : x::write_graphml(g);
    x::Graph h;
    if (!(dot ? x::read_dot(again, h, error) : x::read_graphml(again, h, error))) std::abort();
    if (!same(g, h)) std::abort();
    return 0;
}
