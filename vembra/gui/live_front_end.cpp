// live_front_end.cpp -- the host's changes as messages for the page, and
// dialogs as panels whose answers come back from it.
//
// Drawings go out in pixels (the scale they were made with applied), so
// the page needs no scales; only the current one travels, for the zoom
// rectangle.
#include "vembra/gui/live_impl.h"

#include "host/libvembra.h"
#include "host/vembra_graphics.h"
#include "vembra/graphics/render.h"
#include "vembra/graphics/windows.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>

namespace vembra::gui {

using nlohmann::json;
namespace g = vembra::graphics;

namespace {

// Turns changes the host reports into an update of the mirror in LiveState, from which a snapshot
// is made, and a message in the change log. The mirror is updated first; the other way round, a
// snapshot taken in between would carry a number past the message and yet lack the change. A new
// drawing goes in as one step, add_drawing doing both under one lock, while notes and texts are
// only logged. ask publishes a dialog the same way and then waits, running queued work meanwhile,
// until an answer or an interrupt comes.
constexpr double pixel_limit = 1e5; // as the renderer: far points are clamped

std::string dump(const json &j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Pixels to 1/100, written as integers: a redraw writes hundreds of
// thousands of them, and a double's shortest form costs several times more.
void number(std::string &out, double v) {
    v = std::max(-pixel_limit, std::min(pixel_limit, v));
    // Example: -3.056 becomes -306, written as -3.06; 7.5 becomes 750, written as 7.5 without the
    // last zero. Taking the sign off after rounding means -0.004 comes out as 0, not -0.
    long long hundredths = std::llround(v * 100);
    if (hundredths < 0) {
        out += '-';
        hundredths = -hundredths;
    }
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, hundredths / 100);
    out.append(buf, r.ptr);
    if (int rest = int(hundredths % 100)) {
        out += '.';
        out += char('0' + rest / 10);
        if (rest % 10)
            out += char('0' + rest % 10);
    }
}

const char *shape_name(g::Shape s) {
    switch (s) {
    case g::Shape::Lines: return "lines";
    case g::Shape::Area: return "area";
    case g::Shape::Arc: return "arc";
    case g::Shape::FilledArc: return "farc";
    case g::Shape::FilledRect: return "frect";
    case g::Shape::Text: return "text";
    }
    return "lines";
}

const char *colour_text(int index) {
    // #rrggbb of every index, made once; index 0 stands for any other
    static const auto texts = [] {
        std::array<std::array<char, 8>, VEMBRA_COLOURS + 1> t{};
        for (int k = 0; k <= VEMBRA_COLOURS; ++k) {
            double rgb[3];
            g::colour_rgb(k, rgb);
            // Adding .5 rounds instead of cutting: 0.5 gives 128, written 80. Eight bytes hold the
            // #, six digits and the closing NUL.
            std::snprintf(t[std::size_t(k)].data(), 8, "#%02x%02x%02x", int(rgb[0] * 255 + .5),
                          int(rgb[1] * 255 + .5), int(rgb[2] * 255 + .5));
        }
        return t;
    }();
    return texts[index >= 1 && index <= VEMBRA_COLOURS ? std::size_t(index) : 0].data();
}

void integer(std::string &out, long long v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Appends a drawing's JSON object after its "id" (from the comma on):
// "s" shape, "op", "c" colour, "t" width, "x", "y" pixels; boxes: x, y,
// w, h; arcs "a1", "a2" in 1/64 degree; texts "f" pixels, "txt"; "clip"
// [x y w h] when the frame clips.  false (out as it was) when nothing can
// show.
bool drawing_json(std::string &out, const g::Window &w, const g::Drawing &d) {
    const auto &scales = w.list.scales();
    // An unusable scale, a coordinate that is not finite or a box without its size is refused
    // before out is touched; number() would otherwise clamp an infinite coordinate and draw it far
    // off.
    if (d.scale < 0 || std::size_t(d.scale) >= scales.size())
        return false;
    const g::Scale &s = scales[std::size_t(d.scale)];
    for (double v : d.x)
        if (!std::isfinite(v))
            return false;
    for (double v : d.y)
        if (!std::isfinite(v))
            return false;
    bool box = d.shape == g::Shape::Arc || d.shape == g::Shape::FilledArc || d.shape == g::Shape::FilledRect;
    if (box && (d.x.size() < 2 || d.y.size() < 2))
        return false;
    // User y grows upwards and pixel y downwards, hence the minus. With px0 50, py0 300, xmin and
    // ymin 0 and both factors 10, the point (2, 5) lands at pixel (70, 250).
    auto px = [&](double x) { return s.px0 + (x - s.xmin) * s.sx; };
    auto py = [&](double y) { return s.py0 - (y - s.ymin) * s.sy; };
    // A coordinate takes at most ten characters with its comma, as in -99999.99, so 16 for each
    // leaves room and long curves do not grow the string step by step.
    out.reserve(out.size() + 120 + 16 * (d.x.size() + d.y.size()) + d.text.size());
    out += ",\"s\":\"";
    out += shape_name(d.shape);
    out += "\",\"op\":\"";
    out += d.op == g::RasterOp::Xor ? "xor" : d.op == g::RasterOp::Clear ? "clear" : "copy";
    out += "\",\"c\":\"";
    out += colour_text(d.colour);
    out += "\",\"t\":";
    integer(out, std::max(1, d.thickness));
    auto points = [&](const char *key, const std::vector<double> &v, std::size_t n, auto map) {
        out += key;
        for (std::size_t k = 0; k < n; ++k) {
            if (k)
                out += ',';
            number(out, map(v[k]));
        }
        out += ']';
    };
    if (box) {
        // In a box the first x and y are a corner and the second its width and height, so the
        // latter are scaled but not shifted: with a factor of 10 a width of 3 is 30 pixels
        // wherever the box stands.
        points(",\"x\":[", d.x, 1, px);
        points(",\"y\":[", d.y, 1, py);
        out += ",\"w\":";
        number(out, d.x[1] * s.sx);
        out += ",\"h\":";
        number(out, d.y[1] * s.sy);
        if (d.shape != g::Shape::FilledRect) {
            out += ",\"a1\":";
            integer(out, d.angle1);
            out += ",\"a2\":";
            integer(out, d.angle2);
        }
    } else {
        // A text is placed by its first point alone. The second min keeps to the shorter list when
        // x and y differ in length.
        std::size_t n = d.shape == g::Shape::Text ? std::min<std::size_t>(1, d.x.size()) : d.x.size();
        n = std::min(n, d.y.size());
        points(",\"x\":[", d.x, n, px);
        points(",\"y\":[", d.y, n, py);
        if (d.closed)
            out += ",\"cl\":1";
    }
    if (d.shape == g::Shape::Text) {
        out += ",\"f\":";
        integer(out, g::font_pixels(d.font));
        out += ",\"txt\":";
        out += dump(d.text);
    }
    if (s.clip) {
        out += ",\"clip\":[";
        // The clip box starts at its top left corner, which is xmin with ymax because y is
        // flipped: with the numbers above, xmax 20 and ymax 10 give [50,200,200,100].
        number(out, px(s.xmin));
        out += ',';
        number(out, py(s.ymax));
        out += ',';
        number(out, (s.xmax - s.xmin) * s.sx);
        out += ',';
        number(out, (s.ymax - s.ymin) * s.sy);
        out += ']';
    }
    out += '}';
    return true;
}

json window_meta(const g::Window &w) {
    json menus = json::array();
    for (const g::MenuButton &b : w.menus) {
        json on = json::array();
        for (bool e : b.item_enabled)
            on.push_back(e);
        menus.push_back({{"label", b.label}, {"enabled", b.enabled}, {"items", b.items}, {"on", on}});
    }
    const g::Scale &s = w.list.scale();
    return {{"w", w.number},
            {"name", w.name},
            {"info", w.info},
            {"wdim", {w.wdim[0], w.wdim[1]}},
            {"scale", {s.xmin, s.ymin, s.px0, s.py0, s.sx, s.sy}},
            {"menus", menus}};
}

const char *dialog_kind(g::DialogKind k) {
    switch (k) {
    case g::DialogKind::Message: return "message";
    case g::DialogKind::Text: return "text";
    case g::DialogKind::Fields: return "fields";
    case g::DialogKind::Choose: return "choose";
    case g::DialogKind::Choice: return "choice";
    case g::DialogKind::File: return "file";
    case g::DialogKind::Zoom: return "zoom";
    }
    return "message";
}

} // namespace

// add_drawing and clear_window create a missing mirror with an empty meta, which would leave a
// hole in the snapshot's JSON; the window's meta is therefore set first.
void LiveFrontEnd::ensure_window(int window) {
    if (!live_.state.has_window(window))
        window_changed(window);
}

void LiveFrontEnd::window_changed(int window) {
    const g::Window *w = g::find_window(window);
    if (!w)
        return;
    std::string meta = dump(window_meta(*w));
    live_.state.set_window(window, meta);
    live_.state.publish("{\"k\":\"win\",\"meta\":" + meta + "}");
}

void LiveFrontEnd::drawing_added(int window, std::uint64_t id, const g::Drawing &d) {
    const g::Window *w = g::find_window(window);
    if (!w)
        return;
    ensure_window(window);
    std::string tail;
    // A drawing that cannot show is neither mirrored nor sent; when it is removed later the erase
    // finds nothing.
    if (drawing_json(tail, *w, d))
        live_.state.add_drawing(window, id, std::move(tail));
}

void LiveFrontEnd::drawing_removed(int window, std::uint64_t id) {
    live_.state.remove_drawing(window, id);
    live_.state.publish("{\"k\":\"del\",\"w\":" + std::to_string(window) + ",\"id\":" + std::to_string(id) + "}");
}

void LiveFrontEnd::window_cleared(int window) {
    ensure_window(window);
    live_.state.clear_window(window);
    live_.state.publish("{\"k\":\"clear\",\"w\":" + std::to_string(window) + "}");
}

void LiveFrontEnd::window_closed(int window) {
    live_.state.close_window(window);
    live_.state.publish("{\"k\":\"close\",\"w\":" + std::to_string(window) + "}");
}

void LiveFrontEnd::note(const std::string &text) {
    live_.state.publish(dump({{"k", "note"}, {"text", text}}));
}

void LiveFrontEnd::show_text(const std::string &title, const std::string &text) {
    live_.state.publish(dump({{"k", "text"}, {"title", title}, {"text", text}}));
}

void LiveFrontEnd::publish_all() {
    for (int n : g::window_numbers()) {
        window_changed(n);
        const g::Window *w = g::find_window(n);
        w->list.each_with_id([&](std::uint64_t id, const g::Drawing &d) { drawing_added(n, id, d); });
    }
}

g::DialogAnswer LiveFrontEnd::ask(const g::DialogRequest &r) {
    std::uint64_t id;
    {
        std::lock_guard<std::mutex> lock(live_.answer_mutex);
        if (live_.dialog_id != 0) // a dialog asked from an event run while one waits
            return g::DialogAnswer{};
        // Counts from 1, as 0 stands for no dialog, and no number is used twice, so a late answer
        // to an earlier dialog does not match.
        static std::uint64_t next_id = 1;
        id = live_.dialog_id = next_id++;
        live_.answer.reset();
    }
    std::string dir = r.kind == g::DialogKind::File ? chooser_start(live_.root, r.directory) : "";
    json j = {{"id", id},       {"kind", dialog_kind(r.kind)}, {"w", r.window},
              {"title", r.title}, {"default", r.default_text}, {"buttons", r.buttons},
              {"labels", r.labels}, {"values", r.values},      {"items", r.items},
              {"pre", r.preselected}, {"mask", r.mask},         {"dir", dir},
              {"frame", {r.frame[0], r.frame[1], r.frame[2], r.frame[3]}}};
    std::string text = dump(j);
    live_.state.set_dialog(text);
    live_.state.publish("{\"k\":\"dialog\",\"dialog\":" + text + "}");

    g::DialogAnswer answer;
    bool interrupted = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(live_.answer_mutex);
            // The wait is cut to 5 ms so that interrupts and queued work get their turn. An answer
            // is looked for first, so it wins over an interrupt of the same round.
            live_.answer_ready.wait_for(lock, std::chrono::milliseconds(5), [&] { return live_.answer.has_value(); });
            if (live_.answer) {
                answer = std::move(*live_.answer);
                break;
            }
        }
        // Ctrl-C at the terminal cancels the dialog and stops the statement.
        if (vembra_take_interrupt()) {
            interrupted = true;
            break;
        }
        // Called without answer_mutex, since an event run here may itself ask and take that mutex;
        // that inner dialog gets an empty answer at once.
        live_.serve_pending();
    }
    {
        std::lock_guard<std::mutex> lock(live_.answer_mutex);
        // From here give_answer refuses this id, so nothing is left over for the next dialog.
        live_.dialog_id = 0;
        live_.answer.reset();
    }
    live_.state.set_dialog("");
    live_.state.publish("{\"k\":\"dialog_done\",\"id\":" + std::to_string(id) + "}");
    // Raised again only after the panel is closed, for the statement to see; the answer returned
    // is then an empty one.
    if (interrupted)
        vembra_request_interrupt();
    return answer;
}

} // namespace vembra::gui
