// windows.h -- the host's graphics windows: numbering, the current window,
// drawing state, menu bar, name, information line and display list.
//
// Everything here runs on the interpreter thread.  The C services of
// host/vembra_graphics.h and the builtins of the scripted front end are
// written on these functions.
#pragma once

#include "vembra/graphics/display_list.h"

#include <string>
#include <vector>

namespace vembra::graphics {

struct MenuButton {
    std::string label;
    std::string command; // the name used in the command text
    std::vector<std::string> items;
    std::vector<bool> item_enabled;
    bool enabled = true;
};

struct Window {
    int number = 0;
    int wdim[2] = {600, 400};  // drawing area in pixels
    int wpdim[2] = {600, 400}; // window size in pixels
    int colour = 1;
    int thickness = 1;
    int font = 1; // size index 0..5
    RasterOp op = RasterOp::Copy;
    // Where the frame goes: the part of the drawing area (fractions x, y,
    // width, height) and margins inside it (left, right, top, bottom).
    double view_rect[4] = {0, 0, 1, 1};
    double margins[4] = {0, 0, 0, 0};
    bool resizes = true; // "wresize"
    bool closing = false; // its window-closed handler is running
    std::string name;
    std::string info;
    std::vector<MenuButton> menus;
    DisplayList list;
};

// Font sizes in points (and pixels) by index.
constexpr int font_points[6] = {8, 10, 12, 14, 18, 24};

// The window numbered n, or nullptr.
Window *find_window(int n);
// The window numbered n, created with the host's buttons when new; nullptr
// when n is outside 0 .. VEMBRA_MAX_WINDOWS - 1.
Window *open_window(int n);
// The current window, created when it does not exist yet.
Window &current_window();
int current_window_number();
bool select_window(int n); // opens it; false for a bad number
// Removes the window (no handler is called here).
void remove_window(int n);
std::vector<int> window_numbers();
// Removes every window and resets the current number to 0 (tests).
void remove_all_windows();

// Adds a drawing to w's list with w's state, telling the front end.
void add_drawing(Window &w, Drawing d);
void clear_window(Window &w);
// The window's scale changed, name, information line or menu changed.
void window_changed(Window &w);

// The end of a C service whose body threw (memory running out, in the
// end): says so on stderr.  Called in the service's catch-all handler,
// which then returns the service's documented failure, so no exception
// crosses the C boundary.
void service_failed() noexcept;

// A text argument of a C service: NULL is "", a positive length limits
// it further (the trailing lengths of the routines ending in '_').
std::string text_argument(const char *s, long length);

// Cuts text to at most max bytes at a whole UTF-8 character.
std::string cut_utf8(const std::string &text, std::size_t max);

} // namespace vembra::graphics
