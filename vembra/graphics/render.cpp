// render.cpp -- a window's display list drawn with cairo into PNG, SVG or
// PDF bytes.  One renderer serves xexport, copy, print and export.
//
// cairo stops drawing for good once a context errs (a singular matrix from
// a zero-sized ellipse, invalid UTF-8 text), so every drawing is checked
// before it reaches cairo: non-finite coordinates skip it, far ones are
// clamped, degenerate ellipses are skipped and texts are made valid UTF-8.
#include "vembra/graphics/render.h"

#include "vembra/graphics/clip.h"

#include "host/vembra_graphics.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

namespace vembra::graphics {

namespace {

// Pixel coordinates reach cairo within this: far beyond any drawing area,
// well inside what its rasteriser holds.
constexpr double pixel_limit = 1e5;
// Before clipping, coordinates are bounded so that no difference of two
// overflows.
constexpr double far_limit = 1e300;
constexpr double pi = 3.14159265358979323846;
// A clear-mode drawing reaches this many pixels beyond its shape on every
// side: an anti-aliased edge of the same shape touches pixels whose
// centres lie up to 0.71 pixel outside it.
constexpr double erase_margin = 1;
const char *const font_family = "DejaVu Sans";

struct Rgb {
    double r, g, b;
};

const Rgb colour_map[VEMBRA_COLOURS] = {
    {0, 0, 0},          {0, 0, 1},          {0, 1, 0},          {0, 1, 1},
    {1, 0, 0},          {1, 0, 1},          {1, 1, 0},          {1, 1, 1},
    {0, 0, .56},        {0, 0, .69},        {0, 0, .82},        {.53, .81, 1},
    {0, .56, 0},        {0, .69, 0},        {0, .82, 0},        {0, .56, .56},
    {0, .69, .69},      {0, .82, .82},      {.56, 0, 0},        {.69, 0, 0},
    {.82, 0, 0},        {.56, 0, .56},      {.69, 0, .69},      {.82, 0, .82},
    {.5, .19, 0},       {.63, .25, 0},      {.75, .38, 0},      {1, .5, .5},
    {1, .63, .63},      {1, .75, .75},      {1, .88, .88},      {1, .84, 0},
};

Rgb colour(int index) {
    if (index < 1 || index > VEMBRA_COLOURS)
        return colour_map[0];
    return colour_map[index - 1];
}

// Invalid UTF-8 bytes become '?', so cairo accepts every text.
std::string valid_utf8(const std::string &s) {
    std::string out;
    out.reserve(s.size());
    std::size_t k = 0;
    while (k < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[k]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && k + len <= s.size() && c != 0;
        for (std::size_t j = 1; ok && j < len; ++j)
            ok = (static_cast<unsigned char>(s[k + j]) & 0xC0) == 0x80;
        if (ok && len > 1) {
            // overlong forms, surrogates and values past U+10FFFF
            unsigned v = c & (0xFF >> (len + 1));
            for (std::size_t j = 1; j < len; ++j)
                v = v << 6 | (static_cast<unsigned char>(s[k + j]) & 0x3F);
            const unsigned least[5] = {0, 0, 0x80, 0x800, 0x10000};
            ok = v >= least[len] && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF);
        }
        if (ok) {
            out.append(s, k, len);
            k += len;
        } else {
            out += '?';
            ++k;
        }
    }
    return out;
}

double clamp(double v) { return std::max(-pixel_limit, std::min(pixel_limit, v)); }
double far(double v) { return std::max(-far_limit, std::min(far_limit, v)); }

class Painter {
  public:
    Painter(cairo_t *cr, const Window &w) : cr_(cr), w_(w) {
        cairo_select_font_face(cr_, font_family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    }

    void paint(const Drawing &d) {
        const auto &scales = w_.list.scales();
        if (d.scale < 0 || std::size_t(d.scale) >= scales.size())
            return;
        s_ = &scales[std::size_t(d.scale)];
        for (double v : d.x)
            if (!std::isfinite(v))
                return;
        for (double v : d.y)
            if (!std::isfinite(v))
                return;
        clip_to(s_->clip ? s_ : nullptr);
        if (d.colour != colour_) { // each new source is a new cairo pattern
            colour_ = d.colour;
            Rgb c = colour(d.colour);
            cairo_set_source_rgb(cr_, c.r, c.g, c.b);
        }
        erase_ = d.op == RasterOp::Clear;
        if (erase_ != aliased_) {
            aliased_ = erase_;
            cairo_set_antialias(cr_, erase_ ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_DEFAULT);
        }
        cairo_set_line_width(cr_, std::max(1, d.thickness) + (erase_ ? 2 * erase_margin : 0));
        switch (d.shape) {
        case Shape::Lines: polyline(d, false); break;
        case Shape::Area: polyline(d, true); break;
        case Shape::Arc:
        case Shape::FilledArc: arc(d); break;
        case Shape::FilledRect: rect(d); break;
        case Shape::Text: text(d); break;
        }
    }

  private:
    // Changes the clip only when a drawing's frame differs from the last.
    void clip_to(const Scale *s) {
        if (s == clip_ || (s && clip_ && *s == *clip_))
            return;
        cairo_reset_clip(cr_);
        clip_ = s;
        if (!s)
            return;
        cairo_rectangle(cr_, px(s->xmin), py(s->ymax), clamp((s->xmax - s->xmin) * s->sx),
                        clamp((s->ymax - s->ymin) * s->sy));
        cairo_clip(cr_);
    }

    double px(double x) const { return clamp(s_->px0 + (x - s_->xmin) * s_->sx); }
    double py(double y) const { return clamp(s_->py0 - (y - s_->ymin) * s_->sy); }

    // Lines and polygons go through the clipper: far points keep their
    // direction instead of being clamped.
    void polyline(const Drawing &d, bool filled) {
        std::vector<Point> pts(d.x.size());
        for (std::size_t k = 0; k < pts.size(); ++k)
            pts[k] = {far(s_->px0 + (d.x[k] - s_->xmin) * s_->sx),
                      far(s_->py0 - (d.y[k] - s_->ymin) * s_->sy)};
        if (filled) {
            std::vector<Point> poly = clip_polygon(pts, pixel_limit);
            for (std::size_t k = 0; k < poly.size(); ++k)
                (k ? cairo_line_to : cairo_move_to)(cr_, poly[k].x, poly[k].y);
            cairo_close_path(cr_);
            fill();
            return;
        }
        for (const std::vector<Point> &piece : clip_polyline(pts, d.closed, pixel_limit)) {
            for (std::size_t k = 0; k < piece.size(); ++k)
                (k ? cairo_line_to : cairo_move_to)(cr_, piece[k].x, piece[k].y);
            if (piece.size() == 1) // a single point shows as a dot
                cairo_rel_line_to(cr_, 0, 0);
            if (d.closed && piece.size() == pts.size() + 1)
                cairo_close_path(cr_); // whole: a true join at the first point
        }
        cairo_stroke(cr_);
    }

    bool box(const Drawing &d, double &x, double &y, double &w, double &h) const {
        if (d.x.size() < 2 || d.y.size() < 2)
            return false;
        x = px(d.x[0]), y = py(d.y[0]);
        w = clamp(d.x[1] * s_->sx), h = clamp(d.y[1] * s_->sy);
        return w > 0 && h > 0;
    }

    void arc(const Drawing &d) {
        double x, y, w, h;
        if (!box(d, x, y, w, h) || w < 1e-3 || h < 1e-3)
            return;
        double start = -d.angle1 / 64.0 * pi / 180, extent = -d.angle2 / 64.0 * pi / 180;
        bool filled = d.shape == Shape::FilledArc;
        // a circle needs no change of matrix; an ellipse is a scaled circle
        bool ellipse = w != h;
        double r = w / 2;
        if (ellipse) {
            cairo_save(cr_);
            cairo_translate(cr_, x + w / 2, y + h / 2);
            cairo_scale(cr_, w / 2, h / 2);
            x = y = -1, r = 1;
        }
        double cx = x + r, cy = y + r;
        if (filled && std::fabs(extent) < 2 * pi)
            cairo_move_to(cr_, cx, cy);
        else
            cairo_new_sub_path(cr_);
        if (extent < 0)
            cairo_arc_negative(cr_, cx, cy, r, start, start + extent);
        else
            cairo_arc(cr_, cx, cy, r, start, start + extent);
        if (ellipse)
            cairo_restore(cr_); // stroke with the unscaled pen
        if (filled) {
            cairo_close_path(cr_);
            fill();
        } else {
            cairo_stroke(cr_);
        }
    }

    void rect(const Drawing &d) {
        double x, y, w, h;
        if (!box(d, x, y, w, h))
            return;
        cairo_rectangle(cr_, x, y, w, h);
        fill();
    }

    void text(const Drawing &d) {
        if (d.x.empty() || d.y.empty() || d.text.empty())
            return;
        std::string t = valid_utf8(d.text);
        int size = font_pixels(d.font);
        if (size != font_size_) { // a new size costs a font lookup
            font_size_ = size;
            cairo_set_font_size(cr_, size);
            cairo_font_extents_t fe;
            cairo_font_extents(cr_, &fe);
            descent_ = fe.descent;
        }
        const double x = px(d.x[0]), y = py(d.y[0]) - descent_;
        cairo_move_to(cr_, x, y);
        cairo_show_text(cr_, t.c_str());
        if (!erase_)
            return;
        // Glyphs shown are placed by the font's hinting, a text path is
        // not (up to half a pixel off): the clear form paints both, the
        // path's outline that much wider.
        cairo_move_to(cr_, x, y);
        cairo_text_path(cr_, t.c_str());
        fill(erase_margin + 0.5);
    }

    // A clear-mode fill also strokes its outline, so that it covers the
    // anti-aliased edge the same shape left when drawn in copy mode.
    void fill(double margin = erase_margin) {
        if (!erase_) {
            cairo_fill(cr_);
            return;
        }
        cairo_fill_preserve(cr_);
        cairo_set_line_width(cr_, 2 * margin); // each drawing sets its own
        cairo_stroke(cr_);
    }

    cairo_t *cr_;
    const Window &w_;
    const Scale *s_ = nullptr;
    const Scale *clip_ = nullptr;
    int font_size_ = 0;
    double descent_ = 0;
    int colour_ = std::numeric_limits<int>::min(); // none set yet
    bool erase_ = false;   // the drawing at hand is in clear mode
    bool aliased_ = false; // anti-aliasing is off
};

// Called from inside cairo: memory running out is cairo's own failure,
// never an exception through its frames.
cairo_status_t append(void *closure, const unsigned char *data, unsigned int length) {
    try {
        static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
        return CAIRO_STATUS_SUCCESS;
    } catch (const std::bad_alloc &) {
        return CAIRO_STATUS_NO_MEMORY;
    }
}

void fonts_in_use();

struct Context {
    cairo_t *cr;
    ~Context() { cairo_destroy(cr); } // also when a drawing runs out of memory
};

void paint_all(cairo_surface_t *surface, const Window &w) {
    fonts_in_use();
    Context c{cairo_create(surface)};
    Rgb bg = colour(VEMBRA_BACKGROUND);
    cairo_set_source_rgb(c.cr, bg.r, bg.g, bg.b);
    cairo_paint(c.cr);
    Painter p(c.cr, w);
    w.list.each([&](const Drawing &d) { p.paint(d); });
}

// The context that measures texts, made on first use.  At exit it goes,
// and with it cairo's and fontconfig's caches, so that a leak checker
// sees only what was really lost.
cairo_t *measurer = nullptr;

void release_fonts() {
    if (measurer) {
        cairo_destroy(measurer); // and its surface
        measurer = nullptr;
    }
    cairo_debug_reset_static_data();
    FcFini();
}

void fonts_in_use() {
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(release_fonts);
    }
}

} // namespace

int font_pixels(int font) { return font_points[std::max(0, std::min(5, font))]; }

void colour_rgb(int index, double rgb[3]) {
    Rgb c = colour(index);
    rgb[0] = c.r, rgb[1] = c.g, rgb[2] = c.b;
}

bool format_of_path(const std::string &path, PictureFormat &format) {
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return false;
    std::string suffix = path.substr(dot + 1);
    for (char &c : suffix)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (suffix == "png")
        format = PictureFormat::Png;
    else if (suffix == "svg")
        format = PictureFormat::Svg;
    else if (suffix == "pdf")
        format = PictureFormat::Pdf;
    else
        return false;
    return true;
}

bool render_window(const Window &w, PictureFormat format, std::string &out, std::string &error) {
    out.clear();
    double width = w.wdim[0], height = w.wdim[1];
    cairo_surface_t *surface = nullptr;
    switch (format) {
    case PictureFormat::Png:
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w.wdim[0], w.wdim[1]);
        break;
    case PictureFormat::Svg:
        surface = cairo_svg_surface_create_for_stream(append, &out, width, height);
        break;
    case PictureFormat::Pdf:
        surface = cairo_pdf_surface_create_for_stream(append, &out, width, height);
        break;
    }
    cairo_status_t status = CAIRO_STATUS_NO_MEMORY;
    try {
        paint_all(surface, w);
        if (format == PictureFormat::Png && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
            cairo_surface_write_to_png_stream(surface, append, &out);
        cairo_surface_finish(surface);
        status = cairo_surface_status(surface);
    } catch (const std::bad_alloc &) {
        // status stays "out of memory"
    }
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = std::string("drawing failed: ") + cairo_status_to_string(status);
        out.clear();
        return false;
    }
    return true;
}

void text_size(int font, const std::string &text, double &width, double &height,
               double &descent) {
    fonts_in_use();
    if (!measurer) {
        cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        measurer = cairo_create(surface);
        cairo_surface_destroy(surface); // the context keeps it
        cairo_select_font_face(measurer, font_family, CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
    }
    cairo_t *cr = measurer;
    std::string t = valid_utf8(text);
    cairo_set_font_size(cr, font_pixels(font));
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_text_extents_t te;
    cairo_text_extents(cr, t.c_str(), &te);
    width = te.x_advance;
    height = fe.ascent + fe.descent;
    descent = fe.descent;
}

} // namespace vembra::graphics
