// The host drawing commands behind draw_host.h, the driver switch and the
// zoom rectangle.
#include "window/draw.h"
#include "window/draw_host.h"
#include "host/vembra_graphics.h"

#include <cstring>

namespace {

// Wraps the host's string-keyed graphics commands in typed calls, with set1, set2 and polygon
// holding the argument layouts that several of them share. Colour, thickness and font are state
// kept by the host, so callers set them before they draw. DriverSwitch relies on vemg_driverX11 to
// save the driver's name and change to "X11", and puts the saved name back when its scope ends.
void set1(const char *key, int value) {
    dr1_("xset", key, &value, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr, 0, 0);
}

void set2(const char *key, int a, int b) {
    dr1_("xset", key, &a, &b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0);
}

void polygon(const char *command, int count, const double *x, const double *y, int closed) {
    // An empty point list draws nothing and does not reach the host.
    if (count < 1)
        return;
    dr1_(command, "xv", &count, &closed, nullptr, nullptr, nullptr, nullptr, const_cast<double *>(x),
         const_cast<double *>(y), nullptr, nullptr, 0, 0);
}

} // namespace

namespace draw_host {

int current_window() {
    // The result is window 0 if the host writes no answer.
    int window = 0;
    dr_("xget", "window", nullptr, &window, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, 0, 0);
    return window;
}

void select_window(int window) {
    dr_("xset", "window", &window, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, 0, 0);
}

void clear() {
    dr_("xclear", "v", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, 0, 0);
}

void pattern(int colour) { set1("pattern", colour); }
void thickness(int width) { set1("thickness", width); }
void alufunction(int operation) { set1("alufunction", operation); }

void font(int index) {
    int family = 2;
    dr_("xset", "font", &family, &index, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, 0, 0);
}

void scale(double xmin, double ymin, double xmax, double ymax) {
    double margins[4] = {0, 0, 0, 0};
    double frame[4] = {xmin, ymin, xmax, ymax};
    Nsetscale2d_(nullptr, margins, frame, "nn", 0);
}

void clip() {
    dr1_("xset", "clipgrf", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr, 0, 0);
}

void window_sizes(const int wdim[2], const int wpdim[2]) {
    set1("wresize", 0);
    set2("wpdim", wpdim[0], wpdim[1]);
    set2("wdim", wdim[0], wdim[1]);
}

void lines(int count, const double *x, const double *y, bool closed) {
    polygon("xlines", count, x, y, closed ? 1 : 0);
}

void area(int count, const double *x, const double *y) { polygon("xarea", count, x, y, 1); }

void circle(double x, double upper_y, double diameter, bool filled) {
    int start = 0, extent = 23040;
    // Equal width and height make the host's arc a circle; they are separate variables because the
    // call takes an address for each.
    double w = diameter, h = diameter;
    dr1_(filled ? "xfarc" : "xarc", "xv", &start, &extent, nullptr, nullptr, nullptr, nullptr, &x, &upper_y,
         &w, &h, 0, 0);
}

void filled_rect(double x, double upper_y, double width, double height) {
    dr1_("xfrect", "v", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &x, &upper_y, &width, &height,
         0, 0);
}

void text_box(const char *text, double x, double y, double box[4]) {
    // The box is preset to zero size at (x, y), which is what the caller sees if the host does not
    // fill it in.
    box[0] = x, box[1] = y, box[2] = 0, box[3] = 0;
    dr1_("xstringl", text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &x, &y, box, nullptr, 0, 0);
}

void text(const char *text, double x, double y) {
    int flag = 0;
    double angle = 0;
    dr1_("xstring", text, &flag, nullptr, nullptr, nullptr, nullptr, nullptr, &x, &y, &angle, nullptr, 0, 0);
}

// The order of the members matters: saved_ is cleared first and then filled while switched_ is
// initialised. Declared the other way round, the clearing would wipe the saved name.
DriverSwitch::DriverSwitch() : saved_{}, switched_(vemg_driverX11(saved_)) {}

DriverSwitch::~DriverSwitch() {
    // Switches may nest: an inner one that finds "X11" current has switched_ at 0 and restores
    // nothing, leaving that to the outer one.
    if (switched_)
        SetDriver_(saved_, 0);
}

} // namespace draw_host

extern "C" int vemg_driverX11(char *name) {
    char current[VEMBRA_DRIVER_NAME_SIZE] = {};
    GetDriver1(current);
    // Forces an end to the string even if the driver's name fills the whole array.
    current[sizeof current - 1] = '\0';
    // Copies the full array, not just the string, so name must have room for
    // VEMBRA_DRIVER_NAME_SIZE bytes; saved_ has to keep up if that size grows. The name is
    // delivered even when 0 is returned.
    if (name)
        std::memcpy(name, current, sizeof current);
    if (current[0] != 'R')
        return 0;
    SetDriver_("X11", 0);
    return 1;
}

extern "C" void graph_zoom_get_rectangle(double rect[4]) {
    // Lives until the function returns, so the rectangle is picked entirely under the switched
    // driver.
    draw_host::DriverSwitch driver;
    zoom_get_rectangle(rect);
}
