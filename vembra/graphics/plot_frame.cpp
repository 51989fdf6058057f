// plot_frame.cpp -- the framed, ticked chart of plot_frame.h.
#include "vembra/graphics/plot_frame.h"

#include "host/vembra_graphics.h"
#include "vembra/graphics/render.h"
#include "vembra/graphics/windows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vembra::graphics {

namespace {

// Draws a chart by turning data ranges into pixel positions and passing lines, rectangles and
// texts to the window services. The PlotFrame constructor selects and clears the window, fixes the
// plot's edges from the window size and label widths, then lets axes() choose ticks, set the
// data-to-pixel factors and draw. Data drawn later must go through x() and y() of that frame. The
// shape functions use the current window and its last set pattern and thickness, so state is set
// before each shape.
constexpr int tick_font = 1;  // 10 points
constexpr int label_font = 2; // 12 points
constexpr int title_font = 3; // 14 points
constexpr int grid_colour = 31; // a pale pink-grey that stays behind the data
constexpr double tick_length = 5;

void line(double x0, double y0, double x1, double y1) { plot_polyline({x0, x1}, {y0, y1}); }

} // namespace

void plot_set(const char *key, int value) {
    int a = value, b = 0;
    dr1_("xset", key, &a, &b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0);
}

void plot_polyline(const std::vector<double> &xs, const std::vector<double> &ys) {
    // The services take a bounded number of points per call; consecutive
    // pieces share their end point so the line stays whole.
    const size_t most = VEMBRA_MAX_POLY_POINTS;
    // Stepping by most - 1 repeats the joint: with most = 5, nine points go out as 0..4 and 4..8.
    // Fewer than two points draw nothing. Only xs is measured, so ys must be at least as long.
    for (size_t start = 0; start + 1 < xs.size(); start += most - 1) {
        size_t count = std::min(most, xs.size() - start);
        int n = int(count), close = 0;
        dr1_("xlines", "xv", &n, &close, nullptr, nullptr, nullptr, nullptr, const_cast<double *>(&xs[start]),
             const_cast<double *>(&ys[start]), nullptr, nullptr, 0, 0);
    }
}

void plot_rect(double x0, double y0, double x1, double y1, bool filled) {
    if (filled) {
        // The service gets the upper left corner and a size; y runs upward, so the top is the
        // larger y. The two corners may come in either order.
        double x = std::min(x0, x1), yt = std::max(y0, y1), w = std::fabs(x1 - x0), h = std::fabs(y1 - y0);
        dr1_("xfrect", "v", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &x, &yt, &w, &h, 0, 0);
        return;
    }
    double xs[5] = {x0, x1, x1, x0, x0}, ys[5] = {y0, y0, y1, y1, y0};
    int n = 5, close = 0;
    dr1_("xlines", "xv", &n, &close, nullptr, nullptr, nullptr, nullptr, xs, ys, nullptr, nullptr, 0, 0);
}

void plot_dot(double x, double y, double radius) {
    // Angles are in 64ths of a degree, as the arc painter in render.cpp reads them: 23040 / 64 =
    // 360, a full circle.
    int a1 = 0, a2 = 23040;
    double bx = x - radius, by = y + radius, d = 2 * radius;
    dr1_("xfarc", "xv", &a1, &a2, nullptr, nullptr, nullptr, nullptr, &bx, &by, &d, &d, 0, 0);
}

double plot_text_width(const std::string &text, int font) {
    double w = 0, h = 0, descent = 0;
    text_size(font, text, w, h, descent);
    return w;
}

void plot_text(const std::string &text, double x, double y, int align, bool centred_y, int font) {
    double w = 0, h = 0, descent = 0;
    text_size(font, text, w, h, descent);
    double tx = align < 0 ? x : align == 0 ? x - w / 2 : x - w;
    double ty = centred_y ? y - h / 2 + descent : y;
    int family = 2, size = font;
    // Selects the size text_size() measured with, so that the width used for tx holds for the
    // drawn string.
    dr_("xset", "font", &family, &size, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0);
    int flag = 0;
    double angle = 0;
    dr1_("xstring", text.c_str(), &flag, nullptr, nullptr, nullptr, nullptr, nullptr, &tx, &ty, &angle, nullptr, 0, 0);
}

std::vector<double> nice_ticks(double &lo, double &hi, int count, bool integers) {
    // Equal bounds would make raw zero and its logarithm infinite, so they are spread first:
    // 50..50 becomes 45..55, and 0..0 becomes -1..1.
    if (!(hi > lo)) {
        double pad = std::max(1.0, std::fabs(lo) * 0.1);
        lo -= pad;
        hi += pad;
    }
    double raw = (hi - lo) / std::max(1, count);
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    // Takes the first round step not below raw. For 0..12 and count 5, raw is 2.4 and power 1, so
    // the step is 5 and the ticks are 0, 5, 10, 15.
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * power >= raw) {
            step = f * power;
            break;
        }
    if (integers) step = std::max(1.0, std::round(step));
    // A bound on a step stays (0.3 / 0.1 is 2.9999...).
    lo = std::floor(lo / step + 1e-9) * step;
    hi = std::ceil(hi / step - 1e-9) * step;
    std::vector<double> ticks;
    for (int k = 0;; ++k) {
        // Each tick is computed from lo, so rounding errors do not add up; the bound on k ends the
        // loop in any case.
        double t = lo + k * step;
        if (t > hi + step * 1e-9 || k > 1000) break;
        // A tiny negative remainder would be labelled "-0.0", so values near zero become exactly
        // zero.
        ticks.push_back(std::fabs(t) < step * 1e-9 ? 0.0 : t);
    }
    return ticks;
}

std::string tick_label(double v, double step) {
    // Just enough decimals to tell neighbouring ticks apart: step 0.05 gives ceil(1.30) = 2, step
    // 0.5 gives 1. The 1e-9 keeps a step of 0.1 from rounding up to two.
    int decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::min(decimals, 12), v);
    return text;
}

int series_colour(std::size_t k) {
    // blue, red, green, magenta, orange, dark cyan, dark red, navy, gold
    static const int colours[] = {2, 5, 14, 6, 27, 17, 20, 10, 32, 23, 13, 25};
    return colours[k % (sizeof colours / sizeof colours[0])];
}

PlotFrame::PlotFrame(int window, const PlotAxes &a) {
    int n = window;
    dr_("xset", "window", &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0);
    dr_("xclear", "v", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0);
    const Window &w = current_window();
    double width = w.wdim[0], height = w.wdim[1];
    double frame[4] = {0, 0, width, height}, margins[4] = {0, 0, 0, 0};
    Nsetscale2d_(nullptr, margins, frame, "nn", 2);
    plot_set("alufunction", 3);

    double legend_room = a.legend ? std::min(130.0, width * 0.25) : 0;
    double ylabel_room = 0;
    for (const std::string &t : a.ytick_text) ylabel_room = std::max(ylabel_room, plot_text_width(t, tick_font));
    // Room for the widest given label plus 30 pixels, at least 62, but never more than 40% of the
    // window.
    left_ = std::min(width * 0.4, std::max(62.0, ylabel_room + 30));
    // The plot stays at least 10 pixels wide even in a tiny window, which keeps sx_ from becoming
    // zero or negative.
    right_ = std::max(left_ + 10, width - 16 - legend_room);
    bottom_ = 48;
    top_ = std::max(bottom_ + 10, height - (a.title.empty() ? 16.0 : 36.0));
    axes(a);
}

void PlotFrame::axes(const PlotAxes &a) {
    double xlo = a.xmin, xhi = a.xmax, ylo = a.ymin, yhi = a.ymax;
    std::vector<double> xt = nice_ticks(xlo, xhi, std::max(2, int((right_ - left_) / 70)), a.integer_x);
    // Across, the frame ends with the data (a run of 12 steps is not drawn
    // out to 15); the ticks outside go.
    if (a.xmax > a.xmin) {
        // Undoes the widening by nice_ticks(). Equal bounds keep the padded range instead, since
        // sx_ divides by xhi - xlo.
        xlo = a.xmin, xhi = a.xmax;
        double slack = (xhi - xlo) * 1e-9;
        std::erase_if(xt, [&](double t) { return t < xlo - slack || t > xhi + slack; });
    }
    std::vector<double> yt;
    // With given tick positions the range is not widened, so ymin and ymax must differ, and
    // ytick_text needs a label for each position.
    if (a.ytick_at.empty()) yt = nice_ticks(ylo, yhi, std::max(2, int((top_ - bottom_) / 45)), false);
    xmin_ = xlo;
    ymin_ = ylo;
    sx_ = (right_ - left_) / (xhi - xlo);
    sy_ = (top_ - bottom_) / (yhi - ylo);
    const std::vector<double> &ys = a.ytick_at.empty() ? yt : a.ytick_at;

    plot_set("thickness", 1);
    // The grid goes first, so that the frame and tick marks are drawn over it.
    plot_set("pattern", grid_colour);
    for (double t : xt) line(x(t), bottom_, x(t), top_);
    for (double t : ys) line(left_, y(t), right_, y(t));
    plot_set("pattern", 1);
    plot_rect(left_, bottom_, right_, top_, false);
    double xstep = xt.size() > 1 ? xt[1] - xt[0] : 1, ystep = yt.size() > 1 ? yt[1] - yt[0] : 1;
    for (double t : xt) {
        line(x(t), bottom_, x(t), bottom_ - tick_length);
        plot_text(tick_label(t, xstep), x(t), bottom_ - tick_length - 12, 0, false, tick_font);
    }
    for (size_t k = 0; k < ys.size(); ++k) {
        double t = ys[k];
        line(left_, y(t), left_ - tick_length, y(t));
        std::string label = a.ytick_at.empty() ? tick_label(t, ystep) : a.ytick_text[k];
        plot_text(label, left_ - tick_length - 3, y(t), 1, true, tick_font);
    }
    if (!a.xlabel.empty()) plot_text(a.xlabel, (left_ + right_) / 2, 8, 0, false, label_font);
    if (!a.ylabel.empty()) plot_text(a.ylabel, 6, top_ + 14, -1, false, label_font);
    if (!a.title.empty()) plot_text(a.title, (left_ + right_) / 2, top_ + 14, 0, false, title_font);
}

void PlotFrame::legend_entry(int colour, const std::string &text, bool box) {
    // Rows are 18 pixels apart. With top_ = 364 and bottom_ = 48 the first sits at 354 and the
    // eighteenth at 48; later calls return before changing any state.
    double row_y = top_ - 10 - 18.0 * legend_rows_;
    if (row_y < bottom_) return;
    ++legend_rows_;
    double x0 = right_ + 12;
    plot_set("pattern", colour);
    if (box) {
        plot_rect(x0, row_y - 5, x0 + 20, row_y + 5, true);
    } else {
        plot_set("thickness", 2);
        line(x0, row_y, x0 + 20, row_y);
        plot_set("thickness", 1);
    }
    plot_set("pattern", 1);
    plot_text(text, x0 + 26, row_y, -1, true, tick_font);
}

} // namespace vembra::graphics
