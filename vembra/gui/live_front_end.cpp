// live_front_end.cpp -- the host's changes as messages for the page, and
// dialogs as panels whose answers come back from it.
//
// Drawings go out in pixels (the scale they were made with applied), so
// the page needs no scales; only the current one travels, for the zoom
// rectangle.
#include "vembra/gui/live_impl.h"

#include "host/libvembra.h"
#include "vembra/graphics/render.h"
#include "vembra/graphics/windows.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace vembra::gui {

using nlohmann::json;
namespace g = vembra::graphics;

namespace {

constexpr double pixel_limit = 1e5; // as the renderer: far points are clamped

std::string dump(const json &j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

void number(std::string &out, double v) {
    v = std::max(-pixel_limit, std::min(pixel_limit, v));
    v = std::round(v * 100) / 100;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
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

std::string colour_text(int index) {
    double rgb[3];
    g::colour_rgb(index, rgb);
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", int(rgb[0] * 255 + .5), int(rgb[1] * 255 + .5),
                  int(rgb[2] * 255 + .5));
    return buf;
}

// {"id", "s" shape, "op", "c" colour, "t" width, "x", "y" pixels; boxes:
// x, y, w, h; arcs "a1", "a2" in 1/64 degree; texts "f" pixels, "txt";
// "clip" [x y w h] when the frame clips}.  Empty when nothing can show.
std::string drawing_json(const g::Window &w, std::uint64_t id, const g::Drawing &d) {
    const auto &scales = w.list.scales();
    if (d.scale < 0 || std::size_t(d.scale) >= scales.size())
        return {};
    const g::Scale &s = scales[std::size_t(d.scale)];
    for (double v : d.x)
        if (!std::isfinite(v))
            return {};
    for (double v : d.y)
        if (!std::isfinite(v))
            return {};
    auto px = [&](double x) { return s.px0 + (x - s.xmin) * s.sx; };
    auto py = [&](double y) { return s.py0 - (y - s.ymin) * s.sy; };
    std::string out = "{\"id\":" + std::to_string(id) + ",\"s\":\"" + shape_name(d.shape) +
                      "\",\"op\":\"" +
                      (d.op == g::RasterOp::Xor ? "xor" : d.op == g::RasterOp::Clear ? "clear" : "copy") +
                      "\",\"c\":\"" + colour_text(d.colour) + "\",\"t\":" + std::to_string(std::max(1, d.thickness));
    bool box = d.shape == g::Shape::Arc || d.shape == g::Shape::FilledArc || d.shape == g::Shape::FilledRect;
    if (box) {
        if (d.x.size() < 2 || d.y.size() < 2)
            return {};
        out += ",\"x\":[";
        number(out, px(d.x[0]));
        out += "],\"y\":[";
        number(out, py(d.y[0]));
        out += "],\"w\":";
        number(out, d.x[1] * s.sx);
        out += ",\"h\":";
        number(out, d.y[1] * s.sy);
        if (d.shape != g::Shape::FilledRect)
            out += ",\"a1\":" + std::to_string(d.angle1) + ",\"a2\":" + std::to_string(d.angle2);
    } else {
        std::size_t n = d.shape == g::Shape::Text ? std::min<std::size_t>(1, d.x.size()) : d.x.size();
        n = std::min(n, d.y.size());
        out += ",\"x\":[";
        for (std::size_t k = 0; k < n; ++k) {
            if (k)
                out += ',';
            number(out, px(d.x[k]));
        }
        out += "],\"y\":[";
        for (std::size_t k = 0; k < n; ++k) {
            if (k)
                out += ',';
            number(out, py(d.y[k]));
        }
        out += "]";
        if (d.closed)
            out += ",\"cl\":1";
    }
    if (d.shape == g::Shape::Text)
        out += ",\"f\":" + std::to_string(g::font_pixels(d.font)) + ",\"txt\":" + dump(d.text);
    if (s.clip) {
        out += ",\"clip\":[";
        number(out, px(s.xmin));
        out += ',';
        number(out, py(s.ymax));
        out += ',';
        number(out, (s.xmax - s.xmin) * s.sx);
        out += ',';
        number(out, (s.ymax - s.ymin) * s.sy);
        out += ']';
    }
    return out + "}";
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
    std::string j = drawing_json(*w, id, d);
    if (j.empty())
        return;
    live_.state.add_drawing(window, id, j);
    live_.state.publish("{\"k\":\"add\",\"w\":" + std::to_string(window) + ",\"d\":" + j + "}");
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
        live_.serve_pending();
    }
    {
        std::lock_guard<std::mutex> lock(live_.answer_mutex);
        live_.dialog_id = 0;
        live_.answer.reset();
    }
    live_.state.set_dialog("");
    live_.state.publish("{\"k\":\"dialog_done\",\"id\":" + std::to_string(id) + "}");
    if (interrupted)
        vembra_request_interrupt();
    return answer;
}

} // namespace vembra::gui
