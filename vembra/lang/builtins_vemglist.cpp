// builtins_vemglist.cpp -- vemg_list: the typed list that m6show_vemg
// takes, built from an arc list, so a graph computed here (and, say, the
// optimal policy of Howard on it) can be shown in a graph window:
//
//   g = vemg_list(ij, w, n);                 // arcs ij(:, k), weights w
//   m6show_vemg(g, "g", size(ij, 2), 0, 0, 0, 1, 1);
//   show_arcs(policy_arcs);
#include "builtins.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace vembra::lang {

namespace {

const char *const field_names[] = {
    "vemgraph",        "name",          "directed",           "node_number",         "tail",
    "head",            "node_name",     "node_type",          "node_x",              "node_y",
    "node_color",      "node_diam",     "node_border",        "node_font_size",      "node_demand",
    "edge_name",       "edge_color",    "edge_width",         "edge_hi_width",       "edge_font_size",
    "edge_length",     "edge_cost",     "edge_min_cap",       "edge_max_cap",        "edge_q_weight",
    "edge_q_orig",     "edge_weight",   "default_node_diam",  "default_node_border", "default_edge_width",
    "default_edge_hi_width", "default_font_size", "node_label", "edge_label"};
constexpr int field_count = sizeof field_names / sizeof field_names[0];
static_assert(field_count == 34, "m6show_vemg reads items 3 to 34");

// The largest graph the window takes (its readers refuse more).
constexpr std::int64_t most_objects = 10000000;

Value row(const std::vector<double> &values) {
    Value v = real_matrix(1, std::int64_t(values.size()));
    v.re.assign(values.begin(), values.end());
    return v;
}

Value filled_row(std::int64_t count, double value) { return row(std::vector<double>(size_t(count), value)); }

Value string_row(const std::vector<std::string> &texts) {
    Value v = string_matrix(1, std::int64_t(texts.size()));
    v.strs = texts;
    return v;
}

std::string number_text(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", x);
    return text;
}

std::vector<std::string> numbered(std::int64_t count) {
    std::vector<std::string> names;
    for (std::int64_t k = 1; k <= count; ++k) names.push_back(std::to_string(k));
    return names;
}

// vemg_list(ij, w, n [, names [, xy]]): nodes 1..n named names (default
// their numbers) at the columns of the 2 x n xy (default all at 0, 0,
// which the window places on a grid); arc k from ij(1, k) to ij(2, k)
// with time w(k), named k and labelled with its weight.
std::vector<Value> bi_vemg_list(Interpreter &, CallContext &c) {
    want_args(c, 3, 5);
    want_outputs(c, 1);
    const std::string &f = c.name;
    Value ij = to_numeric(c.args[0], "vemg_list");
    Value w = to_numeric(c.args[1], "vemg_list");
    std::int64_t n = arg_int(c.args[2], f, 3, 0, most_objects);
    std::int64_t m = is_empty(ij) ? 0 : ij.cols;
    if (m > 0 && ij.rows != 2) raise(kErrWrongValue, f + ": the arc list must have 2 rows, not " + shape_of(ij));
    if (m > most_objects) raise(kErrWrongValue, f + ": too many arcs");
    if (ij.complex || w.complex) raise(kErrArgType, f + ": arcs and weights must be real");
    if (w.numel() != m)
        raise(kErrWrongValue, f + ": " + std::to_string(m) + " arcs but " + std::to_string(w.numel()) + " weights");
    std::vector<double> tails, heads, weights(w.re.begin(), w.re.end());
    for (std::int64_t k = 0; k < m; ++k) {
        for (int end = 0; end < 2; ++end) {
            double v = ij.re[size_t(2 * k + end)];
            if (!(v >= 1 && v <= double(n) && v == std::floor(v)))
                raise(kErrWrongValue, f + ": arc " + std::to_string(k + 1) + " has the end " + format_index(v) +
                                          ", not a node from 1 to " + std::to_string(n));
            (end == 0 ? tails : heads).push_back(v);
        }
    }
    std::vector<std::string> names = numbered(n);
    if (c.args.size() >= 4 && !is_empty(c.args[3])) {
        if (!is_string(c.args[3]) || c.args[3].numel() != n)
            raise(kErrWrongValue, f + ": argument 4 must hold " + std::to_string(n) + " node names");
        names = c.args[3].strs;
    }
    std::vector<double> xs(size_t(n), 0.0), ys(size_t(n), 0.0);
    if (c.args.size() == 5 && !is_empty(c.args[4])) {
        Value xy = to_numeric(c.args[4], "vemg_list");
        if (xy.rows != 2 || xy.cols != n || xy.complex)
            raise(kErrWrongValue, f + ": argument 5 must be 2 x " + std::to_string(n) + ", not " + shape_of(xy));
        for (std::int64_t k = 0; k < n; ++k) {
            double x = xy.re[size_t(2 * k)], y = xy.re[size_t(2 * k + 1)];
            if (!(std::fabs(x) <= 1e8 && std::fabs(y) <= 1e8))
                raise(kErrWrongValue, f + ": node " + std::to_string(k + 1) + " lies too far away");
            xs[size_t(k)] = std::trunc(x);
            ys[size_t(k)] = std::trunc(y);
        }
    }
    std::vector<std::string> arc_labels;
    for (double x : weights) arc_labels.push_back(number_text(x));

    Value field_row = string_matrix(1, field_count);
    for (int k = 0; k < field_count; ++k) field_row.strs[size_t(k)] = field_names[k];
    std::vector<Value> items;
    items.push_back(field_row);
    items.push_back(string_scalar("graph"));
    items.push_back(real_scalar(1));          // directed
    items.push_back(real_scalar(double(n)));  // node_number
    items.push_back(row(tails));
    items.push_back(row(heads));
    items.push_back(string_row(names));
    items.push_back(filled_row(n, 0));        // node_type
    items.push_back(row(xs));
    items.push_back(row(ys));
    items.push_back(filled_row(n, 1));        // node_color: black
    for (int k = 0; k < 3; ++k) items.push_back(filled_row(n, 0)); // diameter, border, font: defaults
    items.push_back(filled_row(n, 0));        // node_demand
    items.push_back(string_row(numbered(m)));
    items.push_back(filled_row(m, 1));        // edge_color
    for (int k = 0; k < 3; ++k) items.push_back(filled_row(m, 0)); // widths, font: defaults
    items.push_back(filled_row(m, 0));        // edge_length
    items.push_back(row(weights));            // edge_cost: the time shown as "time"
    for (int k = 0; k < 5; ++k) items.push_back(filled_row(m, 0)); // min cap .. weight
    for (double d : {20.0, 2.0, 1.0, 3.0, 12.0}) items.push_back(real_scalar(d));
    items.push_back(string_row(names));       // node_label
    items.push_back(string_row(arc_labels));  // edge_label
    return one(tlist_value(std::move(items)));
}

const Builtin table[] = {
    {"vemg_list", bi_vemg_list,
     "vemg_list(ij, w, n [, names [, xy]]): the typed list of a graph for m6show_vemg"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *vemglist_builtins() { return table; }

} // namespace vembra::lang
