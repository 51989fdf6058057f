// windows.cpp -- the table of windows and the current window.
#include "vembra/graphics/windows.h"

#include "host/vembra_graphics.h"
#include "vembra/graphics/front_end.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>

namespace vembra::graphics {

namespace {

// Keeps the graphics windows in a map by number, together with the current number, and carries
// changes to them. Windows are made on demand: selecting one or asking for the current one goes
// through open_window(). A change is made in the window or its display list first, then told to
// the front end by number. The last functions help the C services with failures and text
// arguments.
struct Windows {
    std::map<int, std::unique_ptr<Window>> by_number;
    int current = 0;
};

Windows &windows() {
    static Windows w;
    return w;
}

const char *const host_buttons[] = {"&File", "2D &Zoom", "3D &Rot.", "&UnZoom"};

} // namespace

Window *find_window(int n) {
    auto &t = windows().by_number;
    auto it = t.find(n);
    return it == t.end() ? nullptr : it->second.get();
}

Window *open_window(int n) {
    if (n < 0 || n >= VEMBRA_MAX_WINDOWS)
        return nullptr;
    if (Window *w = find_window(n))
        return w;
    auto w = std::make_unique<Window>();
    w->number = n;
    w->name = "Graphic window number " + std::to_string(n);
    for (const char *label : host_buttons)
        w->menus.push_back(MenuButton{label, label, {}, {}, true});
    // Taken before the move, which leaves w empty. The window is in the table before the front end
    // hears of it, so it can be looked up by number.
    Window *raw = w.get();
    windows().by_number.emplace(n, std::move(w));
    window_changed(*raw);
    return raw;
}

// The dereference relies on current being a valid number: it starts at 0, and select_window()
// changes it only after open_window() succeeds.
Window &current_window() { return *open_window(windows().current); }

int current_window_number() { return windows().current; }

bool select_window(int n) {
    if (!open_window(n))
        return false;
    windows().current = n;
    return true;
}

void remove_window(int n) {
    // An unknown number is ignored without a notice. The current number is left alone, so removing
    // the current window lets current_window() make a fresh one.
    if (windows().by_number.erase(n))
        front_end().window_closed(n);
}

std::vector<int> window_numbers() {
    std::vector<int> out;
    for (auto &kv : windows().by_number)
        out.push_back(kv.first);
    return out;
}

void remove_all_windows() {
    windows().by_number.clear();
    windows().current = 0;
}

void add_drawing(Window &w, Drawing d) {
    // Clear mode paints in the background colour. These assignments replace whatever state the
    // caller put into d.
    d.colour = w.op == RasterOp::Clear ? VEMBRA_BACKGROUND : w.colour;
    d.thickness = w.thickness;
    d.font = w.font;
    d.op = w.op;
    d.scale = w.list.scale_index();
    bool removed = false;
    std::uint64_t id = w.list.draw(d, removed);
    if (removed)
        front_end().drawing_removed(w.number, id);
    else
        front_end().drawing_added(w.number, id, d);
}

void clear_window(Window &w) {
    w.list.clear();
    front_end().window_cleared(w.number);
}

void window_changed(Window &w) { front_end().window_changed(w.number); }

void service_failed() noexcept {
    try {
        // Rethrows the exception being handled to sort it by type; outside a handler this would
        // end the program.
        throw;
    } catch (const std::bad_alloc &) {
        std::fputs("Running out of memory\n", stderr);
    } catch (...) {
        std::fputs("A graphics service failed\n", stderr);
    }
}

std::string text_argument(const char *s, long length) {
    if (!s)
        return {};
    std::size_t n = std::strlen(s);
    // Zero or a negative length sets no limit, and a length past the terminator has no effect:
    // "window" with 3 gives "win", with 20 the whole word.
    if (length > 0 && std::size_t(length) < n)
        n = std::size_t(length);
    return std::string(s, n);
}

std::string cut_utf8(const std::string &text, std::size_t max) {
    if (text.size() <= max)
        return text;
    // text[end] is the first byte dropped; if it continues a character, that character goes
    // entirely. For bytes 61 C3 A9 and max 2, end moves back to 1.
    std::size_t end = max;
    // back over continuation bytes to the start of the cut character
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace vembra::graphics
