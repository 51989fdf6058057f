// builtins_exchange.cpp -- graphs and max-plus matrices to and from
// Graphviz DOT and GraphML files:
//
//   graph_export(g, "net.dot")          // g as vemg_list makes it
//   graph_export(A, "net.graphml")      // arc j -> i of weight A(i, j)
//   [g, A] = graph_import("net.graphml")
//
// The format is the file's suffix (.dot, .gv; .graphml, .xml).  Files are
// replaced through the host's safe writer and read through its bounded
// reader of regular files.
#include "builtins.h"

#include "host/vembra_files.h"
#include "host/vembra_layout.h"
#include "vembra/numerics/exchange.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace vembra::lang {

namespace {

namespace x = vembra::exchange;

// Larger files are refused (the text is held twice while it is read): a
// graph of a million arcs in GraphML stays below this.
constexpr size_t read_limit = size_t(256) << 20;

// Chosen from the file name alone; the content is not looked at to decide.
enum class Format { Dot, Graphml };

// Returns for a known suffix and raises for the rest, a name without a suffix included.
Format format_of(const CallContext &c, const std::string &path) {
    size_t dot = path.rfind('.');
    // A dot counts only when no slash follows it: runs.v2/net has its last dot in the folder's
    // name, so its suffix is empty and the name is refused.
    std::string suffix = dot == std::string::npos || path.find('/', dot) != std::string::npos ? "" : path.substr(dot + 1);
    // Makes NET.DOT the same as net.dot. The cast is needed because tolower is undefined for
    // negative values, which a plain char above 127 may have.
    for (char &ch : suffix) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (suffix == "dot" || suffix == "gv") return Format::Dot;
    if (suffix == "graphml" || suffix == "xml") return Format::Graphml;
    raise(kErrWrongValue, c.name + ": the file name must end in .dot, .gv, .graphml or .xml");
}

// Called by import and export before they look at the path, so that where files are switched off
// the answer is the same for any path.
void need_files(const Interpreter &in, const CallContext &c) {
    if (!in.files_allowed()) raise(kErrFile, c.name + ": files are not available here");
}

// The number of the item that goes by `name`, 0 when none: item k goes by
// the k-th name; name 0 is the list's type.
size_t item_of(const Value &g, const char *name) {
    // Item 0 holds the type followed by the field names. With the names vemgraph, name, directed
    // the field directed is item 2. The loop stops at the shorter of the two lists, and of two
    // equal names the first wins. Item 0 must exist, which graph_of_list checks first.
    const Value &names = g.items[0];
    for (size_t k = 1; k < names.strs.size() && k < g.items.size(); ++k)
        if (names.strs[k] == name) return k;
    return 0;
}

// The pointer is into g and lasts only while g is alive and its items are not changed.
const Value *field(const Value &g, const char *name) {
    size_t k = item_of(g, name);
    return k ? &g.items[k] : nullptr;
}

// A numeric row of `count` entries, or the default when the field is
// missing or empty.
std::vector<double> numbers(const CallContext &c, const Value &g, const char *name, size_t count, double fill) {
    const Value *v = field(g, name);
    if (!v || is_empty(*v)) return std::vector<double>(count, fill);
    Value n = to_numeric(*v, c.name.c_str());
    // A single number is not spread over all entries: with three nodes, one value is an error,
    // while an empty field gives three times the default.
    if (n.complex || size_t(n.numel()) != count)
        raise(kErrWrongValue, c.name + ": the field " + name + " must hold " + std::to_string(count) + " real numbers");
    return std::vector<double>(n.re.begin(), n.re.end());
}

std::vector<std::string> texts(const CallContext &c, const Value &g, const char *name, size_t count,
                               std::vector<std::string> fallback) {
    // Works like numbers, but takes the whole default row from the caller, because names and
    // labels differ from entry to entry.
    const Value *v = field(g, name);
    if (!v || is_empty(*v)) return fallback;
    if (!is_string(*v) || size_t(v->numel()) != count)
        raise(kErrWrongValue, c.name + ": the field " + name + " must hold " + std::to_string(count) + " strings");
    return v->strs;
}

// The names used where none are given: 1, 2 and so on up to count, the same numbers that arcs use
// for their ends.
std::vector<std::string> numbered(size_t count) {
    std::vector<std::string> out;
    for (size_t k = 1; k <= count; ++k) out.push_back(std::to_string(k));
    return out;
}

// The graph of a typed list made by vemg_list (or read back from the
// window).  Nodes all at (0, 0) have no positions: the window places them.
x::Graph graph_of_list(const CallContext &c, const Value &g) {
    // Each part of this test relies on the ones before it; the last reads the first string only
    // once there is known to be one.
    if (g.items.empty() || !is_string(g.items[0]) || g.items[0].strs.empty() || g.items[0].strs[0] != "vemgraph")
        raise(kErrWrongValue, c.name + ": argument 1 must be a graph list (vemg_list) or a max-plus matrix");
    x::Graph out;
    const Value *nn = field(g, "node_number");
    if (!nn) raise(kErrWrongValue, c.name + ": the graph list has no node_number");
    // The bounds are written as a negated condition so that NaN is refused too. This must precede
    // the cast to an integer and the allocations sized by n.
    if (!is_plain_scalar(*nn) || !(nn->re[0] >= 0 && nn->re[0] <= double(x::most_objects)) ||
        nn->re[0] != std::floor(nn->re[0]))
        raise(kErrWrongValue, c.name + ": the graph list's node_number must be a whole number from 0 to " +
                                  std::to_string(x::most_objects));
    std::int64_t n = std::int64_t(nn->re[0]);
    std::vector<double> tails, heads;
    const Value *tv = field(g, "tail"), *hv = field(g, "head");
    // A missing or empty field leaves the vector empty, so a list with neither tails nor heads is
    // a graph without arcs. With only one of them filled, the lengths differ and the test below
    // raises.
    if (tv && !is_empty(*tv)) { const Value t = to_numeric(*tv, c.name.c_str()); tails.assign(t.re.begin(), t.re.end()); }
    if (hv && !is_empty(*hv)) { const Value h = to_numeric(*hv, c.name.c_str()); heads.assign(h.re.begin(), h.re.end()); }
    if (tails.size() != heads.size())
        raise(kErrWrongValue, c.name + ": the graph list has " + std::to_string(tails.size()) + " tails but " +
                                  std::to_string(heads.size()) + " heads");
    size_t m = tails.size();
    for (size_t k = 0; k < m; ++k)
        for (double v : {tails[k], heads[k]}) {
            // Done while the ends are still doubles: with 3 nodes 0, 4, 2.5 and NaN are all
            // refused, and the casts to int below cannot lose anything.
            if (!(v >= 1 && v <= double(n) && v == std::floor(v)))
                raise(kErrWrongValue, c.name + ": arc " + std::to_string(k + 1) + " has the end " + format_index(v) +
                                          ", not a node from 1 to " + std::to_string(n));
        }
    for (size_t k = 0; k < m; ++k) out.tail.push_back(int(tails[k])), out.head.push_back(int(heads[k]));
    const Value *name = field(g, "name");
    // The name is optional, and one that is not a single string is passed over rather than
    // refused.
    if (name && is_string(*name) && name->numel() == 1) out.name = name->strs[0];
    const Value *directed = field(g, "directed");
    if (directed && !is_empty(*directed)) out.directed = is_true(*directed);
    // Names, positions and costs are optional, but a field that is filled must have one entry per
    // node or arc.
    out.node_names = texts(c, g, "node_name", size_t(n), numbered(size_t(n)));
    out.x = numbers(c, g, "node_x", size_t(n), 0);
    out.y = numbers(c, g, "node_y", size_t(n), 0);
    bool placed = false;
    for (size_t k = 0; k < size_t(n); ++k) placed = placed || out.x[k] != 0 || out.y[k] != 0;
    // One coordinate other than 0 is enough to keep them all, so a node really at (0, 0) stays
    // there if another is elsewhere. NaN is the mark for no position that list_of_graph tests for
    // on the way back.
    if (!placed) std::fill(out.x.begin(), out.x.end(), NAN), std::fill(out.y.begin(), out.y.end(), NAN);
    out.weight = numbers(c, g, "edge_cost", m, 0);
    out.arc_names = texts(c, g, "edge_name", m, numbered(m));
    std::vector<std::string> labels;
    for (double w : out.weight) labels.push_back(x::number_text(w));
    // An arc without a label of its own shows its weight, so the defaults are made only after the
    // weights are known.
    out.arc_labels = texts(c, g, "edge_label", m, labels);
    return out;
}

// The graph of a square max-plus matrix: arc j -> i of weight A(i, j) for
// every entry other than epsilon, so x(k+1) = A x(k) runs along the arcs.
x::Graph graph_of_matrix(const CallContext &c, const Value &a) {
    // Rows and columns both stand for the same nodes, so they must agree; a negative size marks a
    // value without a fixed size.
    if (a.rows != a.cols || a.rows < 0)
        raise(kErrWrongValue, c.name + ": the max-plus matrix must be square, not " + shape_of(a));
    x::Graph out;
    size_t n = size_t(a.rows);
    if (n > x::most_objects) raise(kErrWrongValue, c.name + ": more than " + std::to_string(x::most_objects) + " nodes");
    out.node_names = numbered(n);
    out.x.assign(n, NAN);
    out.y.assign(n, NAN);
    std::vector<std::tuple<int, int, double>> arcs; // tail j, head i, weight
    // Takes indices from 0 and stores node numbers from 1, turned round to tail and head: A(2, 1)
    // = 5 arrives as add(1, 0, 5) and becomes the arc 1 -> 2 of weight 5.
    auto add = [&](size_t i, size_t j, double w) {
        // Epsilon, minus infinity, means no arc. This has to come before the finite test, which
        // would refuse it along with plus infinity and NaN.
        if (w == -HUGE_VAL) return;
        if (!std::isfinite(w))
            raise(kErrWrongValue, c.name + ": the entry (" + std::to_string(i + 1) + ", " + std::to_string(j + 1) +
                                      ") is neither a number nor epsilon");
        arcs.emplace_back(int(j) + 1, int(i) + 1, w);
    };
    if (a.kind == Kind::Sparse) {
        size_t at = 0;
        // Sparse entries lie row after row, with row_count[i] of them in row i, so at runs on
        // across rows. With counts 2, 0, 1 the only entry of the third row is number 2 from 0.
        // Column numbers are stored from 1, hence the - 1.
        for (size_t i = 0; i < n; ++i)
            for (int k = 0; k < a.row_count[i]; ++k, ++at) add(i, size_t(a.col_index[at]) - 1, a.re[at]);
    } else {
        for (size_t j = 0; j < n; ++j)
            for (size_t i = 0; i < n; ++i) add(i, j, a.re[j * n + i]);
    }
    // The sparse loop delivers arcs by row and the full one by column. Sorting by tail, then head,
    // gives both the same order, and so the same arc names below.
    std::stable_sort(arcs.begin(), arcs.end(), [](const auto &p, const auto &q) {
        return std::tie(std::get<0>(p), std::get<1>(p)) < std::tie(std::get<0>(q), std::get<1>(q));
    });
    // Counted after epsilon entries are dropped, so a large matrix with few arcs passes.
    if (arcs.size() > x::most_objects) raise(kErrWrongValue, c.name + ": more than " + std::to_string(x::most_objects) + " arcs");
    for (auto &[tail, head, w] : arcs) {
        out.tail.push_back(tail);
        out.head.push_back(head);
        out.weight.push_back(w);
        // The size is read after the tail was appended, so the first arc is named 1.
        out.arc_names.push_back(std::to_string(out.tail.size()));
        out.arc_labels.push_back(x::number_text(w));
    }
    return out;
}

// graph_export(g or A, path)
std::vector<Value> bi_graph_export(Interpreter &in, CallContext &c) {
    want_args(c, 2, 2);
    want_outputs(c, 0);
    need_files(in, c);
    std::string path = arg_string(c.args[1], c.name, 2);
    // The suffix is settled before the graph is built, so a wrong name fails without that work.
    Format format = format_of(c, path);
    const Value &v = c.args[0];
    x::Graph g;
    if (v.kind == Kind::TList) g = graph_of_list(c, v);
    else if (v.is_maxplus() && !v.is_identity_shaped()) g = graph_of_matrix(c, v);
    else raise_arg_type(c.name, 1, "graph list (vemg_list) or max-plus matrix");
    // All checks and the whole text come before the write, so a graph that is refused leaves an
    // existing file as it was.
    std::string problem = x::check_graph(g);
    if (!problem.empty()) raise(kErrWrongValue, c.name + ": " + problem);
    std::string text = format == Format::Dot ? x::write_dot(g) : x::write_graphml(g);
    char err[512];
    if (vembra_safe_write(path.c_str(), text.data(), text.size(), err, sizeof err) != 0)
        raise(kErrFile, c.name + ": " + err);
    return {};
}

Value string_row(const std::vector<std::string> &texts) {
    Value v = string_matrix(1, std::int64_t(texts.size()));
    v.strs = texts;
    return v;
}

// Takes the list by value and hands it back, so a caller either moves it through or keeps its own
// unchanged. It replaces existing fields only: a name the list does not have leaves it as it is.
Value set_field(Value g, const char *name, Value v) {
    if (size_t k = item_of(g, name)) g.items[k] = std::move(v);
    return g;
}

// The typed list of m6show_vemg for g, made by vemg_list itself so both
// stay one format.
Value list_of_graph(Interpreter &in, const x::Graph &g) {
    size_t n = g.node_count(), m = g.arc_count();
    Value ij = real_matrix(2, std::int64_t(m)), w = real_matrix(1, std::int64_t(m));
    // Column k of the 2 by m matrix is one arc. Storage goes by column, so its tail is at 2k and
    // its head at 2k + 1; the coordinates below are laid out in the same way.
    for (size_t k = 0; k < m; ++k) ij.re[2 * k] = g.tail[k], ij.re[2 * k + 1] = g.head[k], w.re[k] = g.weight[k];
    Value xy = real_matrix(2, std::int64_t(n));
    bool placed = false;
    for (size_t k = 0; k < n; ++k) {
        // A node needs both coordinates to count as placed. If only some nodes are, the others are
        // put at (0, 0); if none is, an empty matrix is passed instead.
        bool has = !std::isnan(g.x[k]) && !std::isnan(g.y[k]);
        placed = placed || has;
        xy.re[2 * k] = has ? g.x[k] : 0, xy.re[2 * k + 1] = has ? g.y[k] : 0;
    }
    // Builds by hand the call a script would make, asking for one result.
    CallContext call;
    call.name = "vemg_list";
    call.nargout = 1;
    call.args = {ij, w, real_scalar(double(n)), n ? string_row(g.node_names) : empty_matrix(),
                 placed ? xy : empty_matrix()};
    Value list = find_builtin("vemg_list")->fn(in, call).at(0);
    // These are not among the arguments passed to vemg_list, so they are written into the finished
    // list.
    list = set_field(std::move(list), "name", string_scalar(g.name));
    list = set_field(std::move(list), "directed", real_scalar(g.directed ? 1 : 0));
    // Without arcs the fields stay as vemg_list made them, instead of becoming rows of no strings.
    if (m) {
        list = set_field(std::move(list), "edge_name", string_row(g.arc_names));
        list = set_field(std::move(list), "edge_label", string_row(g.arc_labels));
    }
    return list;
}

// The n x n sparse max-plus matrix of the graph: A(i, j) the largest
// weight of the arcs j -> i (both ways for an undirected graph).
Value matrix_of_graph(const x::Graph &g) {
    std::vector<std::tuple<int, int, double>> entries; // row, column, weight
    for (size_t k = 0; k < g.arc_count(); ++k) {
        entries.emplace_back(g.head[k], g.tail[k], g.weight[k]);
        // An undirected arc is entered in both directions, but a loop from a node to itself only
        // once, as its two entries would be the same.
        if (!g.directed && g.head[k] != g.tail[k]) entries.emplace_back(g.tail[k], g.head[k], g.weight[k]);
    }
    // Sorting by row, then column, gives the order sparse storage needs and brings parallel arcs
    // next to each other.
    std::sort(entries.begin(), entries.end());
    Value a;
    a.kind = Kind::Sparse;
    a.type = 261;
    a.rows = a.cols = int(g.node_count());
    a.row_count.assign(g.node_count(), 0);
    for (size_t k = 0; k < entries.size(); ++k) {
        auto [i, j, w] = entries[k];
        // Parallel arcs become one entry: two arcs 1 -> 2 of weights 3 and 5 give A(2, 1) = 5. Max
        // is the addition of this algebra. The row count must not grow here, or it would no longer
        // agree with the stored columns.
        if (k > 0 && std::get<0>(entries[k - 1]) == i && std::get<1>(entries[k - 1]) == j) {
            a.re.back() = std::max(a.re.back(), w);
            continue;
        }
        // The counter, the column and the value must be added together; readers find a row only by
        // summing the counts before it.
        a.row_count[size_t(i) - 1]++;
        a.col_index.push_back(j);
        a.re.push_back(w);
    }
    return a;
}

// [g, A] = graph_import(path)
std::vector<Value> bi_graph_import(Interpreter &in, CallContext &c) {
    want_args(c, 1, 1);
    want_outputs(c, 2);
    need_files(in, c);
    std::string path = arg_string(c.args[0], c.name, 1);
    Format format = format_of(c, path);
    char *data = nullptr;
    size_t len = 0;
    char err[512];
    if (vembra_read_file(path.c_str(), read_limit, &data, &len, err, sizeof err) != 0)
        raise(kErrFile, c.name + ": " + err);
    // Copied with its length, so zero bytes do not cut the text short; the reader's buffer is then
    // freed at once, before parsing can raise an error.
    std::string text(data, len);
    std::free(data);
    x::Graph g;
    std::string error;
    bool ok = format == Format::Dot ? x::read_dot(text, g, error) : x::read_graphml(text, g, error);
    if (!ok) raise(kErrFile, c.name + ": " + path + ": " + error);
    // A file can be well formed and still describe a graph that does not hold together, so it
    // passes the same check as an export before any value is built from it.
    std::string problem = x::check_graph(g);
    if (!problem.empty()) raise(kErrFile, c.name + ": " + path + ": " + problem);
    std::vector<Value> out;
    out.push_back(list_of_graph(in, g));
    // The matrix is built only when the call asks for a second result.
    if (c.nargout > 1) out.push_back(matrix_of_graph(g));
    return out;
}

// graph_layout(g [, engine]): g with its nodes placed by the layout
// engine in the square [40, 960] the graph window shows.
std::vector<Value> bi_graph_layout(Interpreter &, CallContext &c) {
    want_args(c, 1, 2);
    want_outputs(c, 1);
    if (c.args[0].kind != Kind::TList) raise_arg_type(c.name, 1, "graph list (vemg_list)");
    // Converting the list first checks the arc ends, so the layout engine gets only node numbers
    // from 1 to n. The old positions are not passed on.
    x::Graph g = graph_of_list(c, c.args[0]);
    std::string engine = c.args.size() == 2 ? arg_string(c.args[1], c.name, 2) : "dot";
    size_t n = g.node_count();
    std::vector<double> xs(n), ys(n);
    char err[512];
    if (vembra_graph_layout(int(n), int(g.arc_count()), g.tail.data(), g.head.data(), engine.c_str(), 40, 40, 960,
                            960, xs.data(), ys.data(), err, sizeof err) != 0)
        raise(kErrWrongValue, c.name + ": " + err);
    Value xv = real_matrix(1, std::int64_t(n)), yv = real_matrix(1, std::int64_t(n));
    // Positions are rounded to whole numbers, for example 123.6 to 124.
    for (size_t k = 0; k < n; ++k) xv.re[k] = std::round(xs[k]), yv.re[k] = std::round(ys[k]);
    // Works on a copy of the argument, so the caller's list keeps its old positions and all other
    // fields are carried over.
    Value out = set_field(c.args[0], "node_x", xv);
    return one(set_field(std::move(out), "node_y", yv));
}

const Builtin table[] = {
    {"graph_export", bi_graph_export,
     "graph_export(g, path): writes a graph list or a max-plus matrix (arc j -> i of weight A(i, j)) "
     "as Graphviz DOT (.dot, .gv) or GraphML (.graphml, .xml)"},
    {"graph_import", bi_graph_import,
     "[g, A] = graph_import(path): reads a DOT or GraphML file into a graph list for m6show_vemg "
     "and its sparse max-plus matrix"},
    {"graph_layout", bi_graph_layout,
     "graph_layout(g [, engine]): g with its nodes placed by Graphviz's dot engine (engine \"dot\", the "
     "default) in the square 40..960 the graph window shows"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *exchange_builtins() { return table; }

} // namespace vembra::lang
