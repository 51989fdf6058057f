// drawing.cpp -- dr_ and dr1_, the scale (Nsetscale2d_, echelle2d_), the
// zoom rectangle and the driver name.
#include "host/vembra_graphics.h"

#include "vembra/graphics/front_end.h"
#include "vembra/graphics/render.h"
#include "vembra/graphics/windows.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace vembra::graphics;

namespace {

// Carries out drawing commands on the current window. dr_ forwards to dr1_, and run() picks the
// service by command name: xset changes window settings, while the shape commands fill a Drawing
// and pass it to add_drawing. make_scale derives the user-to-pixel mapping from area size, view
// rectangle, margins and frame; Nsetscale2d_ sets these inputs and a new wdim recomputes the
// mapping. Text boxes, echelle2d_ and the zoom request then read that scale, so they depend on the
// last one set.
constexpr int max_area_side = 4096; // pixels of wdim and wpdim

bool finite(const double *v, int n) {
    for (int k = 0; k < n; ++k)
        if (!std::isfinite(v[k]))
            return false;
    return true;
}

// The mapping of frame f = {xmin, ymin, xmax, ymax} into the part r of a
// drawing area of size wdim, with margins m.
bool make_scale(const int wdim[2], const double r[4], const double m[4], const double f[4],
                Scale &s) {
    // An empty or reversed frame is refused, as the divisions below need positive spans.
    if (!finite(f, 4) || !(f[2] > f[0]) || !(f[3] > f[1]))
        return false;
    double W = wdim[0], H = wdim[1];
    // Margins are fractions of the part r, not of the whole area. With W 600, r the full area and
    // side margins of 0.1 each, width is 480; a frame from 0 to 10 then gives sx 48 and px0 60.
    double width = W * r[2] * (1 - m[0] - m[1]), height = H * r[3] * (1 - m[2] - m[3]);
    double sx = width / (f[2] - f[0]), sy = height / (f[3] - f[1]);
    // Finite frame limits are not enough: a span that overflows to infinity makes the factor 0,
    // and a tiny span can make it infinite.
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy))
        return false;
    s.xmin = f[0], s.ymin = f[1], s.xmax = f[2], s.ymax = f[3];
    s.px0 = W * (r[0] + r[2] * m[0]);
    // Pixel y grows downward, so py0 is the lower edge, where ymin lies. With H 400, the full area
    // and m[3] of 0.125 it is 350.
    s.py0 = H * (r[1] + r[3] * (1 - m[3]));
    s.sx = sx, s.sy = sy;
    return true;
}

// Keeps the frame, view rectangle and margins and fits them to the new wdim. If no valid mapping
// results, the old scale stays.
void rescale(Window &w) {
    Scale s = w.list.scale();
    const double f[4] = {s.xmin, s.ymin, s.xmax, s.ymax};
    if (make_scale(w.wdim, w.view_rect, w.margins, f, s))
        w.list.set_scale(s);
}

int set_sizes(int *target, const int *i1, const int *i2) {
    // Both sizes are checked before either is stored, so a refused pair leaves the target
    // unchanged.
    if (!i1 || !i2 || *i1 < 1 || *i2 < 1 || *i1 > max_area_side || *i2 > max_area_side)
        return -1;
    target[0] = *i1, target[1] = *i2;
    return 0;
}

int xset(const std::string &key, int *i1, int *i2) {
    if (key == "window")
        return i1 && select_window(*i1) ? 0 : -1;
    Window &w = current_window();
    if (key == "font") {
        // The size index comes in i2; i1 is not looked at for this key.
        if (!i2 || *i2 < 0 || *i2 > 5)
            return -1;
        w.font = *i2;
        return 0;
    }
    if (key == "pattern") {
        if (!i1)
            return -1;
        w.colour = *i1;
        return 0;
    }
    if (key == "thickness") {
        if (!i1 || *i1 < 0)
            return -1;
        // Too large a thickness is capped, not refused: 5000 becomes 1000.
        w.thickness = *i1 > 1000 ? 1000 : *i1;
        return 0;
    }
    if (key == "alufunction") {
        // Only the values of RasterOp pass, so the cast below gives a named operation.
        if (!i1 || (*i1 != 0 && *i1 != 3 && *i1 != 6))
            return -1;
        w.op = RasterOp(*i1);
        return 0;
    }
    if (key == "clipgrf") {
        // Works on a copy and goes through set_scale, because drawings refer to their scale by
        // index: those already made keep the one without this clip flag.
        Scale s = w.list.scale();
        s.clip = true;
        w.list.set_scale(s);
        return 0;
    }
    if (key == "wdim") {
        if (set_sizes(w.wdim, i1, i2) != 0)
            return -1;
        // The pixel factors and origin depend on wdim and must be recomputed before the change is
        // announced. wpdim does not enter the mapping, so its branch needs no rescale.
        rescale(w);
        window_changed(w);
        return 0;
    }
    if (key == "wpdim") {
        if (set_sizes(w.wpdim, i1, i2) != 0)
            return -1;
        window_changed(w);
        return 0;
    }
    if (key == "wresize") {
        if (!i1)
            return -1;
        w.resizes = *i1 != 0;
        return 0;
    }
    return -1;
}

int polyline(Shape shape, const int *count, const int *close, const double *x, const double *y) {
    if (!count || *count < 0 || *count > VEMBRA_MAX_POLY_POINTS || (*count > 0 && (!x || !y)))
        return -1;
    // No points is a success that adds nothing, and the arrays may then be null.
    if (*count == 0)
        return 0;
    Drawing d;
    d.shape = shape;
    // For areas the close argument is ignored. The flag takes part in comparing drawings, so a
    // stray value there cannot keep two equal XOR areas from cancelling.
    d.closed = shape == Shape::Lines && close && *close != 0;
    d.x.assign(x, x + *count);
    d.y.assign(y, y + *count);
    add_drawing(current_window(), std::move(d));
    return 0;
}

int box_shape(Shape shape, const int *a1, const int *a2, const double *d1, const double *d2,
              const double *d3, const double *d4) {
    if (!d1 || !d2 || !d3 || !d4)
        return -1;
    Drawing d;
    d.shape = shape;
    d.angle1 = a1 ? *a1 : 0;
    // Angles are in 1/64 degree, so the default of 23040 is the full 360 degrees.
    d.angle2 = a2 ? *a2 : 23040;
    // The list holds position and size, not two corners: x and width in d.x, upper y and height in
    // d.y.
    d.x = {*d1, *d3};
    d.y = {*d2, *d4};
    add_drawing(current_window(), std::move(d));
    return 0;
}

// Box of text drawn with its lower-left corner at (x, y): x, upper y,
// width, height in user coordinates.
int text_box(const std::string &text, const double *x, const double *y, double *box) {
    if (!x || !y || !box)
        return -1;
    Window &w = current_window();
    double width = 0, height = 0, descent = 0;
    text_size(w.font, text, width, height, descent);
    const Scale &s = w.list.scale();
    box[0] = *x;
    // Pixels become user units by dividing by the scale: 60 pixels at sx 2 are 30 units. The
    // caller's box needs room for four doubles.
    box[2] = width / s.sx;
    box[3] = height / s.sy;
    box[1] = *y + box[3];
    return 0;
}

int text(const std::string &text, const double *x, const double *y) {
    if (!x || !y)
        return -1;
    Drawing d;
    d.shape = Shape::Text;
    d.x = {*x};
    d.y = {*y};
    d.text = cut_utf8(text, VEMBRA_MAX_TEXT);
    add_drawing(current_window(), std::move(d));
    return 0;
}

int run(const char *command_c, const char *key_c, int *i1, int *i2, double *d1, double *d2,
        double *d3, double *d4, long command_length, long key_length) {
    std::string command = text_argument(command_c, command_length);
    std::string key = text_argument(key_c, key_length);
    if (command == "xget") {
        if (key != "window" || !i2)
            return -1;
        *i2 = current_window_number();
        return 0;
    }
    if (command == "xset")
        return xset(key, i1, i2);
    if (command == "xclear") {
        clear_window(current_window());
        return 0;
    }
    if (command == "xlines")
        return polyline(Shape::Lines, i1, i2, d1, d2);
    if (command == "xarea")
        return polyline(Shape::Area, i1, i2, d1, d2);
    if (command == "xarc" || command == "xfarc")
        return box_shape(command == "xarc" ? Shape::Arc : Shape::FilledArc, i1, i2, d1, d2, d3,
                         d4);
    if (command == "xfrect")
        return box_shape(Shape::FilledRect, nullptr, nullptr, d1, d2, d3, d4);
    // For the two string commands key carries the text itself, not the name of a setting.
    if (command == "xstringl")
        return text_box(key, d1, d2, d3);
    if (command == "xstring")
        return text(key, d1, d2);
    return -1;
}

// Holds only "Rec" or "X11", since SetDriver_ ignores other names; GetDriver1 therefore writes
// exactly 4 bytes, terminator included.
std::string driver = "Rec";

} // namespace

// dr_ and dr1_ are one service under two names.
extern "C" int dr_(const char *command, const char *key, int *i1, int *i2, int *i3, int *i4,
                   int *i5, int *i6, double *d1, double *d2, double *d3, double *d4,
                   long command_length, long key_length) {
    return dr1_(command, key, i1, i2, i3, i4, i5, i6, d1, d2, d3, d4, command_length, key_length);
}

extern "C" int dr1_(const char *command, const char *key, int *i1, int *i2, int *, int *, int *,
                    int *, double *d1, double *d2, double *d3, double *d4, long command_length,
                    long key_length) try {
    return run(command, key, i1, i2, d1, d2, d3, d4, command_length, key_length);
} catch (...) {
    service_failed();
    return -1;
}

extern "C" void Nsetscale2d_(double *window_rect, double *margins, double *frame, const char *,
                             long) try {
    if (!frame)
        return;
    Window &w = current_window();
    // A null rectangle or null margins mean the whole area and no margins, not the values of the
    // previous call.
    double rect[4] = {0, 0, 1, 1}, marg[4] = {0, 0, 0, 0};
    if (window_rect) {
        if (!finite(window_rect, 4) || window_rect[0] < 0 || window_rect[1] < 0 ||
            !(window_rect[2] > 0) || !(window_rect[3] > 0) || window_rect[0] + window_rect[2] > 1 ||
            window_rect[1] + window_rect[3] > 1)
            return;
        std::memcpy(rect, window_rect, sizeof rect);
    }
    if (margins) {
        if (!finite(margins, 4))
            return;
        for (int k = 0; k < 4; ++k)
            if (margins[k] < 0 || margins[k] >= 1)
                return;
        // Opposite margins must leave some space: 0.5 and 0.5 are refused because the width or
        // height would be 0.
        if (margins[0] + margins[1] >= 1 || margins[2] + margins[3] >= 1)
            return;
        std::memcpy(marg, margins, sizeof marg);
    }
    // Starts from the current scale because make_scale does not set clip, so the flag carries
    // over.
    Scale s = w.list.scale();
    if (!make_scale(w.wdim, rect, marg, frame, s))
        return; // a bad frame changes nothing
    // Stored only after the scale proved valid; rescale() reads both when wdim changes later.
    std::memcpy(w.view_rect, rect, sizeof rect);
    std::memcpy(w.margins, marg, sizeof marg);
    w.list.set_scale(s);
    window_changed(w);
} catch (...) {
    service_failed();
}

extern "C" void echelle2d_(double *x, double *y, int *px, int *py, int *n1, int *n2,
                           const char *direction, long direction_length) try {
    if (!x || !y || !px || !py || !n1 || !n2 || *n1 < 0 || *n2 < 0)
        return;
    // Multiplied as long long, since 50000 by 50000 is already beyond a 32-bit int.
    long long n = (long long)*n1 * *n2;
    std::string dir = text_argument(direction, direction_length);
    const Scale &s = current_window().list.scale();
    for (long long k = 0; k < n; ++k) {
        if (dir == "i2f") {
            // The inverse of the f2i branch, apart from rounding. With the default scale, pixel y
            // 100 gives 0 + (400 - 100) / 1 = 300.
            x[k] = s.xmin + (px[k] - s.px0) / s.sx;
            y[k] = s.ymin + (s.py0 - py[k]) / s.sy;
        } else if (dir == "f2i") {
            auto pixel = [](double v) {
                // NaN gives pixel 0, and values beyond the int range are clamped before rounding,
                // because lround has no defined result for a number that does not fit.
                if (!(v == v))
                    return 0;
                double lim = std::numeric_limits<int>::max();
                return int(std::lround(v > lim ? lim : v < -lim ? -lim : v));
            };
            px[k] = pixel(s.px0 + (x[k] - s.xmin) * s.sx);
            py[k] = pixel(s.py0 - (y[k] - s.ymin) * s.sy);
        } else {
            return;
        }
    }
} catch (...) {
    service_failed();
}

extern "C" void zoom_get_rectangle(double rect[4]) try {
    if (!rect)
        return;
    Window &w = current_window();
    const Scale &s = w.list.scale();
    DialogRequest r;
    r.kind = DialogKind::Zoom;
    r.window = w.number;
    r.title = "Zoom: drag a rectangle";
    r.frame[0] = s.xmin, r.frame[1] = s.ymin, r.frame[2] = s.xmax, r.frame[3] = s.ymax;
    DialogAnswer a = front_end().ask(r);
    // The current frame is the fallback, so a cancelled, empty or reversed rectangle leaves the
    // caller with the view it already has.
    const double *got = r.frame;
    if (a.kind == AnswerKind::Rect && finite(a.rect, 4) && a.rect[2] > a.rect[0] &&
        a.rect[3] > a.rect[1])
        got = a.rect;
    std::memcpy(rect, got, 4 * sizeof(double));
} catch (...) {
    service_failed();
}

extern "C" void GetDriver1(char *name) {
    if (name)
        std::memcpy(name, driver.c_str(), driver.size() + 1);
}

extern "C" void SetDriver_(const char *name, long name_length) try {
    std::string n = text_argument(name, name_length);
    if (n == "Rec" || n == "X11")
        driver = n;
} catch (...) {
    service_failed();
}
