// exchange.h -- graphs to and from Graphviz DOT and GraphML text.
//
// A graph here is what the graph window shows: named nodes with
// positions, and arcs (parallel ones allowed) with a weight, a name and a
// label.  The readers take text from anywhere (a file a user names, a
// fuzzer): every fault is a false result with a one-line reason naming the
// line, never a crash, and their sizes are bounded.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vembra::exchange {

struct Graph {
    std::string name = "graph";
    bool directed = true;
    std::vector<std::string> node_names;
    std::vector<double> x, y;      // per node; NaN where no position was given
    std::vector<int> tail, head;   // per arc, node numbers from 1
    std::vector<double> weight;    // per arc
    std::vector<std::string> arc_names, arc_labels;
    std::size_t node_count() const { return node_names.size(); }
    std::size_t arc_count() const { return tail.size(); }
};

// The most nodes or arcs a read takes (the graph window takes no more),
// and the largest |coordinate| kept.
constexpr std::size_t most_objects = 10000000;
constexpr double most_coordinate = 1e8;

std::string write_dot(const Graph &g);
std::string write_graphml(const Graph &g);

bool read_dot(const std::string &text, Graph &g, std::string &error);
bool read_graphml(const std::string &text, Graph &g, std::string &error);

// Checks what both readers promise and the writers need: arc ends among
// the nodes, finite weights, positions finite within most_coordinate or
// NaN, one name per node and arc.  Empty when sound, else the reason.
std::string check_graph(const Graph &g);

// A number in the shortest text that reads back to the same double.
std::string number_text(double v);

} // namespace vembra::exchange
