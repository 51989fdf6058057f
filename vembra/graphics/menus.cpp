// menus.cpp -- menu bar, window name and information line, closing a
// window, the registered handlers and the events that reach them.
#include "host/vembra_graphics.h"

#include "vembra/graphics/front_end.h"
#include "vembra/graphics/windows.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

using namespace vembra::graphics;

namespace {

constexpr std::size_t max_buttons = 64;
constexpr std::size_t max_items = 64;

// One set of handlers serves every window; each call passes the window number or, for command, a
// text that contains it. A null entry means none is registered, so callers test before the call.
// No lock guards these pointers, unlike the event queue.
struct Handlers {
    vemg_redraw_handler redraw = nullptr;
    vemg_click_handler click = nullptr;
    vemg_command_handler command = nullptr;
    vemg_deletegwin_handler closed = nullptr;
} handlers;

// Stored labels and the labels looked up by the C services both pass through here, so an over-long
// label is cut the same way on both sides and still matches. The C-string callers pass length 0;
// the calls with a trailing underscore pass the length they were given.
std::string text_arg(const char *s, long length) {
    return cut_utf8(text_argument(s, length), VEMBRA_MAX_TEXT);
}

MenuButton *find_button(Window &w, const std::string &label) {
    for (MenuButton &b : w.menus)
        if (b.label == label)
            return &b;
    return nullptr;
}

// Item 0 switches the button as a whole, 1 and up switch one entry: item 3 sets item_enabled[2].
// The two flags are independent, and deliver_menu wants both on. An unknown window, label or item
// changes nothing and sends no notification.
void enable(const int *window, const char *label, const int *item, long label_length, bool on) {
    if (!window || !item)
        return;
    Window *w = find_window(*window);
    if (!w)
        return;
    MenuButton *b = find_button(*w, text_arg(label, label_length));
    if (!b)
        return;
    if (*item == 0)
        b->enabled = on;
    else if (*item >= 1 && std::size_t(*item) <= b->items.size())
        b->item_enabled[std::size_t(*item) - 1] = on;
    else
        return;
    window_changed(*w);
}

// Guards events alone, since post_event may come from any thread. It is never held while a handler
// runs.
std::mutex event_mutex;
std::deque<Event> events;

} // namespace

namespace vembra::graphics {

// Command "file", window 3 and item 2 give execstr(file_3(2)); a plain button gives
// execstr(file_3(0)).
std::string menu_command(const std::string &command_name, int window, int item) {
    return "execstr(" + command_name + "_" + std::to_string(window) + "(" + std::to_string(item) +
           "))";
}

int deliver_click(int window, int x, int y, int code) {
    if (!find_window(window) || !handlers.click)
        return 0;
    return handlers.click(window, x, y, code);
}

int deliver_menu(int window, const std::string &label, int item, std::string &error) {
    Window *w = find_window(window);
    if (!w) {
        error = "no window " + std::to_string(window);
        return -1;
    }
    MenuButton *b = find_button(*w, label);
    if (!b) {
        error = "window " + std::to_string(window) + " has no button \"" + label + "\"";
        return -1;
    }
    // Item 0 is valid only for a button without items. With two items, 1 and 2 pass while 0 and 3
    // are refused. The range check must come before the next test, which indexes item_enabled by
    // item - 1.
    if (item < 0 || std::size_t(item) > b->items.size() || (item == 0 && !b->items.empty())) {
        error = "button \"" + label + "\" has no item " + std::to_string(item);
        return -1;
    }
    if (!b->enabled || (item > 0 && !b->item_enabled[std::size_t(item) - 1])) {
        error = "item " + std::to_string(item) + " of \"" + label + "\" is disabled";
        return -1;
    }
    // With no command handler a valid pick still counts as delivered and returns 0, not -1.
    if (!handlers.command)
        return 0;
    std::string text = menu_command(b->command, window, item);
    // The handler gets a writable, null-terminated copy that lives only for the length of the
    // call. Neither the window nor the button is touched afterwards, so the command may change or
    // delete them.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return handlers.command(buffer.data());
}

void deliver_close(int window) {
    Window *w = find_window(window);
    if (!w || w->closing)
        return; // a handler that closes its window again is not re-entered
    // Set before the handler runs, so a nested close of this window returns at the test above and
    // the outer call does the removal.
    w->closing = true;
    // The handler may still read the window (its last state); remove after.
    if (handlers.closed)
        handlers.closed(window);
    // Removes by number, not through w, which is not used again once the handler has run.
    remove_window(window);
}

void post_event(Event e) {
    std::lock_guard<std::mutex> lock(event_mutex);
    events.push_back(std::move(e));
}

int run_pending_events() {
    int ran = 0;
    // Runs until the queue is empty, so events posted by a handler during the loop are run and
    // counted in this same call.
    for (;;) {
        Event e;
        {
            // The lock covers only taking the event out. A handler that calls post_event would
            // otherwise block on a mutex its own thread holds.
            std::lock_guard<std::mutex> lock(event_mutex);
            if (events.empty())
                return ran;
            e = std::move(events.front());
            events.pop_front();
        }
        std::string error;
        switch (e.kind) {
        case Event::Click: deliver_click(e.window, e.x, e.y, e.code); break;
        case Event::Menu:
            // A queued pick has no caller waiting for its result, so the reason goes to the front
            // end as a note. A command handler that returns a negative number leaves error empty,
            // and an empty note is sent.
            if (deliver_menu(e.window, e.label, e.item, error) < 0)
                front_end().note(error);
            break;
        case Event::Close: deliver_close(e.window); break;
        }
        ++ran;
    }
}

} // namespace vembra::graphics

extern "C" void delbtn_(int *window, const char *label, long label_length) try {
    if (!window)
        return;
    Window *w = find_window(*window);
    if (!w)
        return;
    std::string l = text_arg(label, label_length);
    for (auto it = w->menus.begin(); it != w->menus.end(); ++it)
        if (it->label == l) {
            // Erasing invalidates the iterator, so the loop must end here. One match is enough,
            // because AddMenu replaces a button of the same label instead of adding a second.
            w->menus.erase(it);
            window_changed(*w);
            return;
        }
} catch (...) {
    service_failed();
}

extern "C" void AddMenu(int *window, const char *label, char **items, int count, int,
                        const char *command_name, int *error) try {
    // Stays 1 unless the button is stored, so a missing window, an empty label or a broken limit
    // all report failure through error.
    int failed = 1;
    Window *w = window ? open_window(*window) : nullptr;
    std::string l = text_arg(label, 0);
    if (w && !l.empty() && w->menus.size() < max_buttons && count >= 0 &&
        std::size_t(count) <= max_items) {
        MenuButton b;
        b.label = l;
        b.command = text_arg(command_name, 0);
        if (b.command.empty())
            b.command = l;
        // A null entry ends the list early: count 3 with "A", "B", null gives two items. The flags
        // are therefore sized from b.items, not from count, which keeps both vectors the same
        // length.
        for (int k = 0; items && k < count && items[k]; ++k)
            b.items.push_back(text_arg(items[k], 0));
        b.item_enabled.assign(b.items.size(), true);
        // A known label is replaced in place, keeping its position in the bar but losing its old
        // items and their enabled state.
        if (MenuButton *old = find_button(*w, l))
            *old = std::move(b);
        else
            w->menus.push_back(std::move(b));
        window_changed(*w);
        failed = 0;
    }
    if (error)
        *error = failed;
} catch (...) {
    service_failed();
    if (error)
        *error = 1;
}

extern "C" void setmen_(int *window, const char *label, int *, int *, int *item, int *,
                        long label_length) try {
    enable(window, label, item, label_length, true);
} catch (...) {
    service_failed();
}

extern "C" void unsmen_(int *window, const char *label, int *, int *, int *item, int *,
                        long label_length) try {
    enable(window, label, item, label_length, false);
} catch (...) {
    service_failed();
}

extern "C" void wininfo(const char *text) try {
    Window &w = current_window();
    w.info = text_arg(text, 0);
    window_changed(w);
} catch (...) {
    service_failed();
}

extern "C" void Setpopupname(const char *text) try {
    Window &w = current_window();
    w.name = text_arg(text, 0);
    window_changed(w);
} catch (...) {
    service_failed();
}

// Takes the same path as a close by the user, so the registered close handler runs here too.
extern "C" void deletewin_(int *window) try {
    if (window)
        deliver_close(*window);
} catch (...) {
    service_failed();
}

extern "C" int vemg_replay(int window) try {
    // A redraw handler that asks for a redraw would recurse without end.
    static int depth = 0;
    // The depth is shared by all windows: while window 1 is being redrawn, a replay of window 2 is
    // refused as well.
    Window *w = find_window(window);
    if (!w || depth > 0)
        return -1;
    // The old drawing is cleared before the handler draws again. Without a redraw handler the
    // window is left cleared and the result is still 0.
    clear_window(*w);
    if (handlers.redraw) {
        ++depth;
        handlers.redraw(window);
        --depth;
    }
    return 0;
} catch (...) {
    service_failed();
    return -1;
}

extern "C" void set_vemg_handler(vemg_redraw_handler h) { handlers.redraw = h; }
extern "C" void set_vemg_click_handler(vemg_click_handler h) { handlers.click = h; }
extern "C" void set_vemg_command_handler(vemg_command_handler h) { handlers.command = h; }
extern "C" void set_vemg_deletegwin_handler(vemg_deletegwin_handler h) { handlers.closed = h; }
extern "C" void reset_vemg_handler(void) { handlers.redraw = nullptr; }
extern "C" void reset_vemg_click_handler(void) { handlers.click = nullptr; }
extern "C" void reset_vemg_command_handler(void) { handlers.command = nullptr; }
extern "C" void reset_vemg_deletegwin_handler(void) { handlers.closed = nullptr; }
