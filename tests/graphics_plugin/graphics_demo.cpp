// graphics_demo.cpp -- a plug-in built only for the tests: a small window
// that uses the host's graphics services the way the graph window does
// (menus, handlers, every dialog, exclusive-or marks, copy, print,
// export), so scripts can drive the scripted front end end to end.
//
// gd_open(win) opens the window; gd_draw(n) draws n crossing lines (a
// picture as large as wanted).  Each dialog's outcome goes to the
// window's information line, where gui_state(win).info reads it.
#include "host/libvembra.h"
#include "host/vembra_graphics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Number of true entries in opened. The two change together, in gd_open and closed, because the
// count reaching zero decides when the handlers are removed.
int open_windows = 0;
bool opened[VEMBRA_MAX_WINDOWS];

void set(const char *key, int a, int b = 0) {
    dr1_("xset", key, &a, &b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr, 0, 0);
}
void line(double x0, double y0, double x1, double y1) {
    double x[2] = {x0, x1}, y[2] = {y0, y1};
    int n = 2, close = 0;
    dr1_("xlines", "xv", &n, &close, nullptr, nullptr, nullptr, nullptr, x, y, nullptr, nullptr, 0,
         0);
}
void shape(const char *command, double x, double y, double w, double h) {
    int a1 = 0, a2 = 23040;
    dr1_(command, "xv", &a1, &a2, nullptr, nullptr, nullptr, nullptr, &x, &y, &w, &h, 0, 0);
}
void text(const char *s, double x, double y) {
    int flag = 0;
    double angle = 0;
    dr1_("xstring", s, &flag, nullptr, nullptr, nullptr, nullptr, nullptr, &x, &y, &angle, nullptr,
         0, 0);
}
void info(const std::string &s) { wininfo(s.c_str()); }

// Repaints the whole picture. The drawing calls carry no window number, so the window is selected
// first, and each pattern or thickness stays in force until the next set, which makes the order of
// these lines matter.
int redraw(int window) {
    set("window", window);
    set("pattern", 2);
    set("thickness", 2);
    shape("xarc", 20, 180, 60, 60);
    set("pattern", 5);
    shape("xfarc", 120, 180, 60, 60);
    set("pattern", 3);
    shape("xfrect", 220, 180, 60, 60);
    set("pattern", 1);
    set("thickness", 1);
    // The last point repeats the first, so the outline through (20,40), (150,100) and (280,40)
    // comes back to its start.
    double x[4] = {20, 150, 280, 20}, y[4] = {40, 100, 40, 40};
    int n = 4, close = 1;
    dr1_("xlines", "xv", &n, &close, nullptr, nullptr, nullptr, nullptr, x, y, nullptr, nullptr, 0,
         0);
    set("font", 2, 3);
    text("demo window", 100, 10);
    return window;
}

// A cross in exclusive or where the user pressed: pressing again at the
// same place removes it.
int click(int window, int px, int py, int code) {
    set("window", window);
    // The press arrives in pixels; "i2f" turns px, py into the window's own coordinates in x, y,
    // which is what line expects.
    double x = 0, y = 0;
    int one = 1;
    echelle2d_(&x, &y, &px, &py, &one, &one, "i2f", 3);
    // Other codes are reported below but leave no mark. The drawing mode is put back to 3
    // afterwards, or later drawing would also be done in exclusive or.
    if (code == 0) {
        set("alufunction", 6);
        line(x - 5, y - 5, x + 5, y + 5);
        line(x - 5, y + 5, x + 5, y - 5);
        set("alufunction", 3);
    }
    // The casts drop the fraction toward zero, so 99.6 is reported as 99.
    info("click " + std::to_string(int(x)) + " " + std::to_string(int(y)) + " " +
         std::to_string(code));
    return 1;
}

// The question travels in the global VembraDialog, which must be filled before DialogWindow is
// called. The reply comes back in dialog_str and is read only when the call reports success.
void ask_name() {
    const char *buttons[] = {"OK", "Cancel"};
    VembraDialog = {"Node name", "n1", const_cast<char **>(buttons), 2};
    info(DialogWindow() ? std::string("name ") + dialog_str : "name cancelled");
}

void ask_fields() {
    const char *labels[] = {"time", "length"};
    // Heap copies, because the dialog is given the array to write to and the strings in it are
    // released with free below. The information line is built before that release.
    char *values[] = {strdup("1"), strdup("2")};
    VemMDialog = {"Arc values", const_cast<char **>(labels), values, 2, 0};
    int ok = mDialogWindow();
    info(ok ? std::string("fields ") + values[0] + " " + values[1] : "fields cancelled");
    std::free(values[0]);
    std::free(values[1]);
}

void ask_choose() {
    const char *items[] = {"name", "label", "demand"};
    const char *buttons[] = {"cancel"};
    // Used as an index into items only after a successful answer, so the -1 set here is never
    // looked up.
    int chosen = -1;
    int ok = ExposeChooseWindow("Node Display", const_cast<char **>(items), 3,
                                const_cast<char **>(buttons), 1, &chosen);
    info(ok ? std::string("chose ") + items[chosen] : "choose cancelled");
}

void ask_colour() {
    // No argument tells how many entries the row has; the null pointer ends it. The outcome is
    // reported as the number in choice, not the colour's name, and a negative result means
    // cancelled.
    const char *row[] = {"colour", "black", "blue", "green", "cyan", "red", nullptr};
    int choice = 1;
    int r = VemChoice("Choose a color", const_cast<char **>(row), &choice, 1);
    info(r < 0 ? "colour cancelled" : "colour " + std::to_string(choice));
}

void ask_file() {
    // Starts as null so that the free at the end does nothing if no path was stored. The path is
    // read only when the call succeeded and error is below 1.
    char *path = nullptr;
    int error = 0;
    int ok = GetFileWindow("*.graph", &path, ".", 0, &error, "Load a graph");
    info(ok && error < 1 ? std::string("file ") + path : "file cancelled");
    std::free(path);
}

void ask_zoom() {
    double r[4];
    zoom_get_rectangle(r);
    char buf[128];
    std::snprintf(buf, sizeof buf, "zoom %g %g %g %g", r[0], r[1], r[2], r[3]);
    info(buf);
}

void ask_yes_no() {
    const char *buttons[] = {"Yes", "No"};
    VembraMessage = {"Really?", const_cast<char **>(buttons), 2};
    info("answer " + std::to_string(ExposeMessageWindow()));
}

// Handles a menu command given as text and returns 1 when it was acted on, 0 otherwise.
// "execstr(Demo_0(4)" splits into Demo, window 0 and item 4, which runs ask_colour. The button
// name ends at the first underscore, and the 63 leaves room for the terminating NUL.
int command(char *text) {
    char button[64];
    int window = 0, item = 0;
    if (std::sscanf(text, "execstr(%63[^_]_%d(%d)", button, &window, &item) != 3)
        return 0;
    set("window", window);
    std::string b = button;
    if (b == "Redraw")
        return vemg_replay(window) == 0;
    if (b != "Demo")
        return 0;
    // Item numbers count from 1 in the order of the items array in gd_open, so 6 is Zoom.
    // Reordering the menu means renumbering these cases.
    switch (item) {
    case 1: ask_name(); break;
    case 2: ask_fields(); break;
    case 3: ask_choose(); break;
    case 4: ask_colour(); break;
    case 5: ask_file(); break;
    case 6: ask_zoom(); break;
    case 7: info(vemg_h_copyclip(window) == 0 ? "copied" : "copy failed"); break;
    case 8: info(vemg_print(window) == 0 ? "printed" : "print failed"); break;
    case 9: info(vemg_export(window) == 0 ? "exported" : "export failed"); break;
    case 10: ask_yes_no(); break;
    case 11: deletewin_(&window); break;
    default: return 0;
    }
    return 1;
}

// Does the bookkeeping for a closed window. The range test guards the array index, and the opened
// test keeps foreign windows and repeated calls from lowering the count. With two windows open,
// the first close leaves the handlers in place and the second removes them.
int closed(int window) {
    if (window < 0 || window >= VEMBRA_MAX_WINDOWS || !opened[window])
        return 0;
    opened[window] = false;
    if (--open_windows == 0) {
        reset_vemg_handler();
        reset_vemg_click_handler();
        reset_vemg_deletegwin_handler();
        reset_vemg_command_handler();
    }
    return 0;
}

// Reads argument k into out, or reports an error and returns false with out untouched. The comma
// expression raises the error first and then yields false. A 1 x 1 value is required; its integer
// is fetched from position l.
bool int_arg(char *fname, int k, int &out) {
    int m, n, l;
    if (!getrhsvar_(&k, const_cast<char *>("i"), &m, &n, &l, 1))
        return false;
    if (m * n != 1)
        return Vemerror(999, "%s: argument %d must be one integer", fname, k), false;
    out = istk(l);
    return true;
}

int gd_open(char *fname, unsigned long) {
    int lo = 1, hi = 1;
    int win;
    if (!checkrhs_(fname, &lo, &hi, std::strlen(fname)) || !int_arg(fname, 1, win))
        return 0;
    // Must come before anything else uses win, since it later indexes opened.
    if (win < 0 || win >= VEMBRA_MAX_WINDOWS)
        return Vemerror(999, "%s: bad window number %d", fname, win);
    set("window", win);
    for (const char *host : {"&File", "2D &Zoom", "3D &Rot.", "&UnZoom"})
        delbtn_(&win, host, 0);
    // Order and length are both relied on: command switches on the position, and the count 11 is
    // passed to AddMenu separately.
    const char *items[] = {"Name",  "Fields", "Choose", "Colour", "File",  "Zoom",
                           "Copy",  "Print",  "Export", "Yes/No", "Quit"};
    int err = 0;
    AddMenu(&win, "Demo", const_cast<char **>(items), 11, 0, "Demo", &err);
    AddMenu(&win, "Redraw", nullptr, 0, 0, "Redraw", &err);
    // Counted from 1, this is the Zoom entry, the same number that command tests.
    int zoom = 6;
    unsmen_(&win, "Demo", nullptr, nullptr, &zoom, nullptr, 0);
    set("wresize", 0);
    set("wpdim", 300, 200);
    set("wdim", 300, 200);
    // The frame matches the 300 by 200 size set above, so the coordinates used in redraw span the
    // whole window.
    double zero[4] = {0, 0, 0, 0}, frame[4] = {0, 0, 300, 200};
    Nsetscale2d_(nullptr, zero, frame, "nn", 0);
    set("clipgrf", 0);
    Setpopupname(("demo " + std::to_string(win)).c_str());
    info("ready");
    // Opening a window that is already open must not count it again, or open_windows could not
    // return to zero and the handlers would stay installed.
    if (!opened[win]) {
        opened[win] = true;
        ++open_windows;
    }
    // One set of handlers serves every demo window, so setting them again on a later open is
    // harmless. They are in place before the replay, because gd_open draws none of the picture
    // itself.
    set_vemg_handler(redraw);
    set_vemg_click_handler(click);
    set_vemg_command_handler(command);
    set_vemg_deletegwin_handler(closed);
    vemg_replay(win);
    output_variable(1) = 0;
    putlhsvar_();
    return 0;
}

// gd_draw(n): n lines across the current window, then a few texts.
int gd_draw(char *fname, unsigned long) {
    int lo = 1, hi = 1, n;
    if (!checkrhs_(fname, &lo, &hi, std::strlen(fname)) || !int_arg(fname, 1, n))
        return 0;
    // Start and end both wrap at the 300 width: k = 10 runs from x = 10 to 70, and k = 50 from 50
    // to 350 % 300 = 50, a vertical line. Zero or a negative n draws nothing.
    for (int k = 0; k < n; ++k)
        line(k % 300, 0, (k * 7) % 300, 200);
    output_variable(1) = 0;
    putlhsvar_();
    return 0;
}

struct Row {
    const char *name;
    vembra_row_function function;
};
// Position gives the function number, starting at 1, and must agree with the numbers in
// table_rows.
const Row rows[] = {{"gd_open", gd_open}, {"gd_draw", gd_draw}};
constexpr int row_count = int(sizeof rows / sizeof rows[0]);

} // namespace

// Entry point for both functions: the number in com_ selects the row, is checked against
// row_count, and the row's function is then run through vem_gateway.
extern "C" int graphics_demo_(void) {
    const int k = com_.function_number;
    if (k < 1 || k > row_count)
        return cerro("graphics_demo: no such row");
    char name[32];
    // A local writable copy, as the row functions take their name as char * while rows holds
    // literals.
    std::snprintf(name, sizeof name, "%s", rows[k - 1].name);
    vem_gateway(name, rows[k - 1].function);
    return 0;
}

namespace {
// Pairs each name with the number that graphics_demo_ looks up in rows; null entries end this list
// and the one below.
const vembra_table_row table_rows[] = {{"gd_open", 1}, {"gd_draw", 2}, {nullptr, 0}};
const vembra_table tables[] = {{"graphics_demo_", graphics_demo_, table_rows},
                               {nullptr, nullptr, nullptr}};
} // namespace

// The extern "C" form keeps the symbol's name plain and gives it external linkage, which a const
// object at namespace scope would otherwise lack.
extern "C" const vembra_plugin_desc vembra_plugin = {"graphics_demo", tables};
