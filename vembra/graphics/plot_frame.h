// plot_frame.h -- a chart drawn in a host window through the window
// services: a framed plotting area with ticked, labelled axes, a title and
// a legend column on the right.  The window's user coordinates are set to
// its pixels (y upward), so texts and ticks keep their sizes whatever the
// data's range; data go through x() and y().
#pragma once

#include <string>
#include <vector>

namespace vembra::graphics {

struct PlotAxes {
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1; // data range, widened to ticks
    std::string title, xlabel, ylabel;
    bool legend = false;      // room for a legend column on the right
    bool integer_x = false;   // x ticks on whole numbers only
    // Y ticks at these positions with these labels instead of numbers.
    std::vector<double> ytick_at;
    std::vector<std::string> ytick_text;
};

class PlotFrame {
  public:
    // Selects window `window` (created when new), clears it and draws the
    // frame, grid, ticks, labels and title.
    PlotFrame(int window, const PlotAxes &axes);

    double x(double data_x) const { return left_ + (data_x - xmin_) * sx_; }
    double y(double data_y) const { return bottom_ + (data_y - ymin_) * sy_; }
    double left() const { return left_; }
    double right() const { return right_; }
    double bottom() const { return bottom_; }
    double top() const { return top_; }

    // One legend row: a short line (or a filled box) in the colour, then
    // the text.  Rows that do not fit are left out.
    void legend_entry(int colour, const std::string &text, bool box = false);

  private:
    void axes(const PlotAxes &a);
    double left_ = 0, right_ = 0, bottom_ = 0, top_ = 0;
    double xmin_ = 0, ymin_ = 0, sx_ = 1, sy_ = 1;
    int legend_rows_ = 0;
};

// Drawing state and shapes in the current window, user coordinates.
void plot_set(const char *key, int value);
void plot_polyline(const std::vector<double> &xs, const std::vector<double> &ys);
void plot_rect(double x0, double y0, double x1, double y1, bool filled);
void plot_dot(double x, double y, double radius);
// Text with its box's left, centre or right edge at x (align -1, 0, 1)
// and its middle at y when centred_y, else its base line at y.
void plot_text(const std::string &text, double x, double y, int align, bool centred_y, int font);
double plot_text_width(const std::string &text, int font);

// Tick positions from lo to hi, about `count` of them, at 1, 2 or 5
// times a power of ten; lo and hi are widened to whole steps.
std::vector<double> nice_ticks(double &lo, double &hi, int count, bool integers);
std::string tick_label(double v, double step);

// The colours of successive series: well apart on white.
int series_colour(std::size_t k);

} // namespace vembra::graphics
