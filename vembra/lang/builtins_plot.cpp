// builtins_plot.cpp -- pictures of max-plus trajectories in a host window:
//
//   X = mpsim(A, x0, K);      // column k+1 holds x(k)
//   lambda = mpplot(X);       // x_i(k) - k*lambda against k
//   mpgantt(X, d);            // event k of row i busy from x_i(k) for d(i)
//
// Both draw through the host's window services, so xexport writes the
// picture and the live window shows it.  Entries -Inf (epsilon) are
// events that never happen: lines break there and no bar is drawn.
#include "builtins.h"

#include "host/vembra_graphics.h"
#include "vembra/graphics/plot_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vembra::lang {

namespace {

namespace g = vembra::graphics;

constexpr double eps = -std::numeric_limits<double>::infinity();
// Rows named in a legend; more rows are drawn but summed up in one line.
constexpr std::size_t legend_rows = 12;
// Points of a line drawn with a dot each; longer lines are plain.
constexpr std::int64_t dotted_points = 60;
// The most a picture holds (each point or bar stays in the window's list
// for redraws and exports); beyond, a part of X is to be drawn.
constexpr std::int64_t most_points = 4000000;
constexpr std::int64_t most_bars = 200000;

void check_count(const CallContext &c, std::int64_t count, std::int64_t most, const char *what) {
    if (count > most)
        raise(kErrWrongValue, c.name + ": " + std::to_string(count) + " " + what + " are more than a picture holds (" +
                                  std::to_string(most) + "); draw a part of X");
}

// Event times of argument `pos`: a real or max-plus matrix, full or
// sparse (unstored entries are epsilon), column-major.
struct Events {
    std::int64_t rows = 0, cols = 0;
    std::vector<double> t;
    double at(std::int64_t i, std::int64_t k) const { return t[size_t(k * rows + i)]; }
};

Events events_arg(const CallContext &c, int pos) {
    const Value &v = c.args[size_t(pos) - 1];
    Events e;
    if (v.kind == Kind::Sparse && v.type == 261) {
        e.rows = v.rows, e.cols = v.cols;
        check_size(e.rows, e.cols);
        e.t.assign(size_t(e.rows * e.cols), eps);
        size_t at = 0;
        for (std::int64_t i = 0; i < e.rows; ++i)
            for (int n = 0; n < v.row_count[size_t(i)]; ++n, ++at)
                e.t[size_t((v.col_index[at] - 1) * e.rows + i)] = v.re[at];
    } else if (v.kind == Kind::Matrix && v.type == 257 && !v.is_identity_shaped()) {
        e.rows = v.rows, e.cols = v.cols, e.t.assign(v.re.begin(), v.re.end());
    } else if (is_numeric(v) && !v.is_identity_shaped()) {
        Value n = to_numeric(v, c.name.c_str());
        if (n.complex) raise_arg_type(c.name, pos, "real matrix");
        e.rows = n.rows, e.cols = n.cols, e.t.assign(n.re.begin(), n.re.end());
    } else {
        raise_arg_type(c.name, pos, "real or max-plus matrix");
    }
    if (e.t.empty()) raise(kErrWrongValue, c.name + ": argument " + std::to_string(pos) + " holds no events");
    for (size_t k = 0; k < e.t.size(); ++k)
        if (std::isnan(e.t[k]) || e.t[k] == -eps)
            raise(kErrWrongValue, c.name + ": entry " + std::to_string(k + 1) + " of argument " +
                                      std::to_string(pos) + " is not a time (NaN or +Inf)");
    return e;
}

// The window of argument `pos` when given, else the current one.
int window_arg(const CallContext &c, int pos) {
    if (c.args.size() >= size_t(pos))
        return int(arg_int(c.args[size_t(pos) - 1], c.name, pos, 0, VEMBRA_MAX_WINDOWS - 1));
    int current = 0;
    dr_("xget", "window", nullptr, &current, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, 0, 0);
    return current;
}

std::string number_text(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", x);
    return text;
}

// The growth rate the trajectory settles to, read off its last columns:
// the largest (x_i(K) - x_i(K-h)) / h over the rows where both are
// events, with h = max(1, floor(K/2)) -- half the run, so a periodic
// regime of period up to K/2 is averaged over at least one period.
// 0 when X has one column or no row has both events.
double estimated_rate(const Events &e) {
    std::int64_t last = e.cols - 1;
    if (last < 1) return 0;
    std::int64_t h = std::max<std::int64_t>(1, last / 2);
    double best = eps;
    for (std::int64_t i = 0; i < e.rows; ++i) {
        double a = e.at(i, last), b = e.at(i, last - h);
        if (a > eps && b > eps) best = std::max(best, (a - b) / double(h));
    }
    return best > eps ? best : 0;
}

// mpplot(X [, lambda [, win]]): draws x_i(k) - k*lambda against k = 0, 1,
// ... for every row i of X; returns the lambda used.
std::vector<Value> bi_mpplot(Interpreter &, CallContext &c) {
    want_args(c, 1, 3);
    want_outputs(c, 1);
    Events e = events_arg(c, 1);
    double lambda = 0;
    bool given = c.args.size() >= 2 && !is_empty(c.args[1]);
    if (given) {
        lambda = arg_scalar(c.args[1], c.name, 2);
        if (!std::isfinite(lambda)) raise(kErrWrongValue, c.name + ": lambda must be a finite number");
    } else {
        lambda = estimated_rate(e);
    }
    int window = window_arg(c, 3);

    g::PlotAxes axes;
    axes.xmin = 0;
    axes.xmax = double(std::max<std::int64_t>(1, e.cols - 1));
    axes.integer_x = true;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    std::int64_t points = 0;
    for (std::int64_t i = 0; i < e.rows; ++i)
        for (std::int64_t k = 0; k < e.cols; ++k)
            if (e.at(i, k) > eps) {
                double v = e.at(i, k) - double(k) * lambda;
                lo = std::min(lo, v), hi = std::max(hi, v);
                ++points;
            }
    check_count(c, points, most_points, "points");
    if (!(lo <= hi)) lo = hi = 0; // no event at all: an empty chart
    axes.ymin = lo, axes.ymax = hi;
    axes.title = std::string(given ? "λ = " : "λ ≈ ") + number_text(lambda);
    axes.xlabel = "k";
    axes.ylabel = "x(k) − k·λ";
    axes.legend = true;
    g::PlotFrame frame(window, axes);

    bool dots = e.cols <= dotted_points;
    for (std::int64_t i = 0; i < e.rows; ++i) {
        int colour = g::series_colour(size_t(i));
        g::plot_set("pattern", colour);
        g::plot_set("thickness", 2);
        std::vector<double> xs, ys;
        auto flush = [&] {
            if (xs.size() == 1 && !dots) g::plot_dot(xs[0], ys[0], 2);
            g::plot_polyline(xs, ys);
            xs.clear(), ys.clear();
        };
        for (std::int64_t k = 0; k < e.cols; ++k) {
            double t = e.at(i, k);
            if (t == eps) {
                flush();
                continue;
            }
            double px = frame.x(double(k)), py = frame.y(t - double(k) * lambda);
            xs.push_back(px), ys.push_back(py);
            if (dots) g::plot_dot(px, py, 3);
        }
        flush();
        if (size_t(i) < legend_rows) frame.legend_entry(colour, "x" + std::to_string(i + 1));
    }
    if (size_t(e.rows) > legend_rows)
        frame.legend_entry(1, "… " + std::to_string(e.rows) + " rows");
    g::plot_set("thickness", 1);
    g::plot_set("pattern", 1);
    wininfo(("mpplot: " + std::to_string(e.rows) + " rows, k = 0.." + std::to_string(e.cols - 1) +
             ", lambda " + number_text(lambda)).c_str());
    return one(real_scalar(lambda));
}

// Durations of mpgantt: a scalar for every row or one per row, finite and
// not negative.
std::vector<double> durations_arg(const CallContext &c, std::int64_t rows) {
    Value d = to_numeric(c.args[1], c.name.c_str());
    if (d.complex || (d.numel() != 1 && d.numel() != rows))
        raise(kErrWrongValue, c.name + ": the durations must be one number or " + std::to_string(rows));
    std::vector<double> out(size_t(rows), d.re[0]);
    if (d.numel() == rows) out.assign(d.re.begin(), d.re.end());
    for (double x : out)
        if (!(x >= 0 && std::isfinite(x)))
            raise(kErrWrongValue, c.name + ": a duration must be finite and not negative");
    return out;
}

// mpgantt(X [, d [, win]]): one row of bars per row of X.  With d, event
// k of row i is a bar from x_i(k) to x_i(k) + d(i); without, the bars run
// from each event to the row's next one (the last event is a mark).
std::vector<Value> bi_mpgantt(Interpreter &, CallContext &c) {
    want_args(c, 1, 3);
    want_outputs(c, 0);
    Events e = events_arg(c, 1);
    bool timed = c.args.size() >= 2 && !is_empty(c.args[1]);
    std::vector<double> d = timed ? durations_arg(c, e.rows) : std::vector<double>();
    int window = window_arg(c, 3);

    // Bars of row i: [start, end) in time, numbered by their event k.
    struct Bar {
        double start, end;
        std::int64_t k;
    };
    std::vector<std::vector<Bar>> bars(size_t(e.rows));
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (std::int64_t i = 0; i < e.rows; ++i)
        for (std::int64_t k = 0; k < e.cols; ++k) {
            double t = e.at(i, k);
            if (t == eps) continue;
            double end = t;
            if (timed) {
                end = t + d[size_t(i)];
            } else {
                for (std::int64_t n = k + 1; n < e.cols; ++n)
                    if (e.at(i, n) > eps) {
                        end = std::max(t, e.at(i, n));
                        break;
                    }
            }
            bars[size_t(i)].push_back({t, end, k});
            lo = std::min(lo, t), hi = std::max(hi, end);
        }
    std::int64_t bar_count = 0;
    for (const auto &row : bars) bar_count += std::int64_t(row.size());
    check_count(c, bar_count, most_bars, "bars");
    if (!(lo <= hi)) lo = hi = 0;

    g::PlotAxes axes;
    axes.xmin = lo, axes.xmax = hi;
    axes.ymin = 0, axes.ymax = double(e.rows);
    for (std::int64_t i = 0; i < e.rows; ++i) {
        // Row 1 on top, as a chart of tasks is read.
        axes.ytick_at.push_back(double(e.rows - i) - 0.5);
        axes.ytick_text.push_back(e.rows <= 24 || i % ((e.rows + 19) / 20) == 0 ? "x" + std::to_string(i + 1) : "");
    }
    axes.title = timed ? "event times and durations" : "event times";
    axes.xlabel = "time";
    g::PlotFrame frame(window, axes);

    for (std::int64_t i = 0; i < e.rows; ++i) {
        double y0 = frame.y(double(e.rows - i) - 0.85), y1 = frame.y(double(e.rows - i) - 0.15);
        int colour = g::series_colour(size_t(i));
        for (const Bar &b : bars[size_t(i)]) {
            double x0 = frame.x(b.start), x1 = frame.x(b.end);
            if (x1 - x0 < 1) { // an instant: a mark
                g::plot_set("pattern", colour);
                g::plot_set("thickness", 2);
                g::plot_polyline({x0, x0}, {y0, y1});
                continue;
            }
            // Alternate shades so neighbouring bars of one row stay apart.
            bool pale = !timed && b.k % 2 == 1;
            g::plot_set("pattern", pale ? 12 : colour);
            g::plot_rect(x0, y0, x1, y1, true);
            g::plot_set("pattern", 1);
            g::plot_set("thickness", 1);
            if (y1 - y0 >= 6) g::plot_rect(x0, y0, x1, y1, false); // thin lanes: colour only
            std::string label = std::to_string(b.k);
            if (g::plot_text_width(label, 0) + 4 < x1 - x0 && y1 - y0 >= 10) {
                g::plot_set("pattern", pale ? 1 : 8);
                g::plot_text(label, (x0 + x1) / 2, (y0 + y1) / 2, 0, true, 0);
            }
        }
    }
    g::plot_set("thickness", 1);
    g::plot_set("pattern", 1);
    wininfo(("mpgantt: " + std::to_string(e.rows) + " rows, time " + number_text(lo) + " to " + number_text(hi))
                .c_str());
    return {};
}

const Builtin table[] = {
    {"mpplot", bi_mpplot,
     "mpplot(X [, lambda [, win]]): draws x_i(k) - k*lambda against k (column k+1 of X is x(k)); "
     "returns lambda, estimated from the last half of the columns when not given"},
    {"mpgantt", bi_mpgantt,
     "mpgantt(X [, d [, win]]): a Gantt chart of the event times X (row i, event k at X(i, k+1)), "
     "bars of durations d or up to the next event"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *plot_builtins() { return table; }

} // namespace vembra::lang
