// builtins_gui.cpp -- the scripted front end of the graphics windows:
// gui_click gui_menu gui_close gui_answer gui_messages gui_state gui_drawn
// xexport xwindows clipboard.  A script plays the user: it clicks, picks
// menu items, closes windows and queues the answers of the dialogs to come.
#include "builtins.h"

#include "host/vembra_graphics.h"
#include "vembra/graphics/front_end.h"
#include "vembra/graphics/output.h"
#include "vembra/graphics/render.h"
#include "vembra/graphics/windows.h"

#include <cmath>
#include <cstdio>

namespace vembra::lang {

namespace g = vembra::graphics;

namespace {

int window_arg(const CallContext &c, int pos) {
    return int(arg_int(c.args[size_t(pos) - 1], c.name, pos, 0, VEMBRA_MAX_WINDOWS - 1));
}

g::Window &existing_window(const CallContext &c, int pos) {
    int n = window_arg(c, pos);
    g::Window *w = g::find_window(n);
    if (!w) throw VemError(kErrWrongValue, c.name + ": there is no window " + std::to_string(n));
    return *w;
}

// Writing files (xexport, a file answer that a save or an export uses) is
// refused where the interpreter allows no files.
void need_files(const Interpreter &in, const CallContext &c) {
    if (!in.files_allowed()) throw VemError(kErrFile, c.name + ": files are not available here");
}

int int_arg(const CallContext &c, int pos) {
    return int(arg_int(c.args[size_t(pos) - 1], c.name, pos, -0x7fffffff, 0x7fffffff));
}

Value string_column(const std::vector<std::string> &lines) {
    if (lines.empty()) return empty_matrix();
    Value v = string_matrix(std::int64_t(lines.size()), 1);
    v.strs = lines;
    return v;
}

Value string_row(const std::vector<std::string> &items) {
    if (items.empty()) return empty_matrix();
    Value v = string_matrix(1, std::int64_t(items.size()));
    v.strs = items;
    return v;
}

Value number_row(const std::vector<int> &numbers) {
    if (numbers.empty()) return empty_matrix();
    Value v = real_matrix(1, std::int64_t(numbers.size()));
    for (size_t k = 0; k < numbers.size(); ++k) v.re[k] = numbers[k];
    return v;
}

Value bool_row(const std::vector<bool> &flags) {
    if (flags.empty()) return empty_matrix();
    Value v = bool_matrix(1, std::int64_t(flags.size()));
    for (size_t k = 0; k < flags.size(); ++k) v.bools[k] = flags[k] ? 1 : 0;
    return v;
}

// gui_click(win, px, py, code): the mouse handler's result.
std::vector<Value> bi_gui_click(Interpreter &, CallContext &c) {
    want_args(c, 4, 4);
    g::Window &w = existing_window(c, 1);
    return one(real_scalar(g::deliver_click(w.number, int_arg(c, 2), int_arg(c, 3), int_arg(c, 4))));
}

// gui_menu(win, "Graph", 3): item 3 of "Graph" (0 for a plain button).
std::vector<Value> bi_gui_menu(Interpreter &, CallContext &c) {
    want_args(c, 2, 3);
    int win = window_arg(c, 1);
    std::string label = arg_string(c.args[1], c.name, 2);
    int item = c.args.size() == 3 ? int(arg_int(c.args[2], c.name, 3, 0, 0x7fffffff)) : 0;
    std::string error;
    int r = g::deliver_menu(win, label, item, error);
    if (r < 0) throw VemError(kErrWrongValue, c.name + ": " + error);
    return one(real_scalar(r));
}

std::vector<Value> bi_gui_close(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    g::deliver_close(existing_window(c, 1).number);
    return {};
}

// gui_answer(kind, value): queues the answer of a coming dialog.
//   "button", n     the n-th button (1 is OK / Yes)
//   "text", s       OK with the text s
//   "fields", S     OK with the strings of S, one per field
//   "item", n       the n-th item of a chooser
//   "file", path    the file chooser's path
//   "rect", [x0 y0 x1 y1]  the zoom rectangle
//   "cancel"        closes the dialog without an answer
std::vector<Value> bi_gui_answer(Interpreter &in, CallContext &c) {
    want_args(c, 1, 2);
    std::string kind = arg_string(c.args[0], c.name, 1);
    g::DialogAnswer a;
    auto need_value = [&] {
        if (c.args.size() != 2) throw VemError(kErrInputCount, c.name + ": \"" + kind + "\" needs a value");
    };
    if (kind == "cancel") {
        if (c.args.size() != 1) throw VemError(kErrInputCount, c.name + ": \"cancel\" takes no value");
    } else if (kind == "button" || kind == "item") {
        need_value();
        int n = int(arg_int(c.args[1], c.name, 2, 1, 0x7fffffff));
        a.kind = kind == "button" ? g::AnswerKind::Button : g::AnswerKind::Item;
        (kind == "button" ? a.button : a.item) = n;
    } else if (kind == "text" || kind == "file") {
        need_value();
        std::string s = arg_string(c.args[1], c.name, 2);
        if (s.size() > g::message_limit)
            throw VemError(kErrWrongValue, c.name + ": the answer is longer than " +
                                               std::to_string(g::message_limit) + " bytes");
        if (kind == "file") need_files(in, c);
        if (kind == "file" && (s.empty() || s.find('\0') != std::string::npos))
            throw VemError(kErrWrongValue, c.name + ": a file answer needs a path");
        a.kind = kind == "text" ? g::AnswerKind::Text : g::AnswerKind::File;
        (kind == "text" ? a.text : a.path) = s;
    } else if (kind == "fields") {
        need_value();
        const Value &v = c.args[1];
        if (v.kind != Kind::String && !is_empty(v))
            throw VemError(kErrArgType, c.name + ": argument 2 must be a string matrix");
        a.kind = g::AnswerKind::Fields;
        for (const std::string &s : v.strs) a.fields.push_back(g::cut_utf8(s, g::message_limit));
    } else if (kind == "rect") {
        need_value();
        Value v = to_numeric(c.args[1], c.name.c_str());
        if (v.numel() != 4 || v.complex)
            throw VemError(kErrWrongValue, c.name + ": a rectangle is [xmin ymin xmax ymax]");
        a.kind = g::AnswerKind::Rect;
        for (int k = 0; k < 4; ++k) a.rect[k] = v.re[size_t(k)];
    } else {
        throw VemError(kErrWrongValue, c.name + ": unknown answer kind \"" + kind + "\"");
    }
    if (!g::scripted_front_end().queue(std::move(a)))
        throw VemError(kErrWrongValue, c.name + ": more than " + std::to_string(g::answer_queue_limit) +
                                           " answers queued");
    return {};
}

// gui_messages(): the texts of the dialogs and notes so far, one per row;
// gui_messages("clear") returns them and starts afresh.
std::vector<Value> bi_gui_messages(Interpreter &, CallContext &c) {
    want_args(c, 0, 1);
    bool clear = false;
    if (c.args.size() == 1) {
        if (arg_string(c.args[0], c.name, 1) != "clear")
            throw VemError(kErrWrongValue, c.name + ": the only option is \"clear\"");
        clear = true;
    }
    g::ScriptedFrontEnd &fe = g::scripted_front_end();
    Value v = string_column(fe.messages());
    if (clear) fe.clear_messages();
    return one(v);
}

std::vector<int> enabled_items(const g::MenuButton &b) {
    std::vector<int> out;
    if (!b.enabled) return out;
    for (size_t k = 0; k < b.items.size(); ++k)
        if (b.item_enabled[k]) out.push_back(int(k) + 1);
    return out;
}

// gui_state(win): tlist with name, info, buttons, button_enabled, items
// (a list of string rows) and enabled (a list of boolean rows);
// gui_state(win, label): the enabled item numbers of that button.
std::vector<Value> bi_gui_state(Interpreter &, CallContext &c) {
    want_args(c, 1, 2);
    g::Window &w = existing_window(c, 1);
    if (c.args.size() == 2) {
        std::string label = arg_string(c.args[1], c.name, 2);
        for (const g::MenuButton &b : w.menus) {
            if (b.label != label) continue;
            return one(number_row(enabled_items(b)));
        }
        throw VemError(kErrWrongValue, c.name + ": window " + std::to_string(w.number) +
                                           " has no button \"" + label + "\"");
    }
    std::vector<std::string> labels;
    std::vector<bool> button_on;
    std::vector<Value> items, enabled;
    for (const g::MenuButton &b : w.menus) {
        labels.push_back(b.label);
        button_on.push_back(b.enabled);
        items.push_back(string_row(b.items));
        enabled.push_back(bool_row(b.item_enabled));
    }
    Value names = string_row({"state", "name", "info", "buttons", "button_enabled", "items", "enabled"});
    return one(tlist_value({names, string_scalar(w.name), string_scalar(w.info), string_row(labels),
                            bool_row(button_on), list_value(std::move(items)),
                            list_value(std::move(enabled))}));
}

std::string number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// One line per drawing: "<shape> colour=<c> width=<t> <op> : <numbers>",
// texts "text colour=<c> font=<f> <op> : x y : <text>".
std::string describe(const g::Drawing &d) {
    static const char *const shapes[] = {"lines", "area", "arc", "farc", "frect", "text"};
    std::string s = d.shape == g::Shape::Lines && d.closed ? "polygon" : shapes[int(d.shape)];
    s += " colour=" + std::to_string(d.colour);
    s += d.shape == g::Shape::Text ? " font=" + std::to_string(d.font) : " width=" + std::to_string(d.thickness);
    s += d.op == g::RasterOp::Xor ? " xor" : d.op == g::RasterOp::Clear ? " clear" : " copy";
    if (d.shape == g::Shape::Arc || d.shape == g::Shape::FilledArc)
        s += " angles=" + std::to_string(d.angle1) + "," + std::to_string(d.angle2);
    s += " :";
    if (d.shape == g::Shape::Lines || d.shape == g::Shape::Area || d.shape == g::Shape::Text) {
        for (size_t k = 0; k < d.x.size(); ++k) s += " " + number(d.x[k]) + " " + number(d.y[k]);
    } else if (d.x.size() == 2 && d.y.size() == 2) {
        s += " " + number(d.x[0]) + " " + number(d.y[0]) + " " + number(d.x[1]) + " " + number(d.y[1]);
    }
    if (d.shape == g::Shape::Text) s += " : " + d.text;
    return s;
}

// gui_drawn(win): what the window shows, one drawing per row, in order.
std::vector<Value> bi_gui_drawn(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    const g::Window &w = existing_window(c, 1);
    check_size(std::int64_t(w.list.size()), 1);
    std::vector<std::string> lines;
    lines.reserve(w.list.size());
    w.list.each([&](const g::Drawing &d) { lines.push_back(describe(d)); });
    return one(string_column(lines));
}

// xexport(win, path): the window's picture as .svg, .png or .pdf.
std::vector<Value> bi_xexport(Interpreter &in, CallContext &c) {
    need_files(in, c);
    want_args(c, 2, 2);
    const g::Window &w = existing_window(c, 1);
    std::string path = arg_string(c.args[1], c.name, 2);
    g::PictureFormat format;
    if (!g::format_of_path(path, format))
        throw VemError(kErrWrongValue, c.name + ": the file name must end in .svg, .png or .pdf");
    std::string error;
    if (!g::export_window(w.number, path, error)) throw VemError(kErrFile, c.name + ": " + error);
    return {};
}

std::vector<Value> bi_xwindows(Interpreter &, CallContext &c) {
    want_args(c, 0, 0);
    return one(number_row(g::window_numbers()));
}

// clipboard(): the SVG text copied last; clipboard("png"): the PNG bytes.
std::vector<Value> bi_clipboard(Interpreter &, CallContext &c) {
    want_args(c, 0, 1);
    std::string what = c.args.empty() ? "svg" : arg_string(c.args[0], c.name, 1);
    const g::Clipboard &b = g::clipboard();
    if (what == "svg") return one(string_scalar(b.svg));
    if (what != "png") throw VemError(kErrWrongValue, c.name + ": \"svg\" or \"png\" expected");
    if (b.png.empty()) return one(empty_matrix());
    Value v = real_matrix(1, std::int64_t(b.png.size()));
    for (size_t k = 0; k < b.png.size(); ++k) v.re[k] = static_cast<unsigned char>(b.png[k]);
    return one(v);
}

const Builtin table[] = {
    {"gui_click", bi_gui_click, "gui_click(win, px, py, code): a mouse event to the window's handler"},
    {"gui_menu", bi_gui_menu, "gui_menu(win, button, item): picks a menu item (0: a plain button)"},
    {"gui_close", bi_gui_close, "gui_close(win): closes the window as its user would"},
    {"gui_answer", bi_gui_answer, "gui_answer(kind, value): queues a dialog answer (button text fields item file rect cancel)"},
    {"gui_messages", bi_gui_messages, "gui_messages([\"clear\"]): the texts of the dialogs and notes so far"},
    {"gui_state", bi_gui_state, "gui_state(win [, button]): menu bar, name and info line; or a button's enabled items"},
    {"gui_drawn", bi_gui_drawn, "gui_drawn(win): the window's drawings, one line each"},
    {"xexport", bi_xexport, "xexport(win, path): writes the window as .svg, .png or .pdf"},
    {"xwindows", bi_xwindows, "xwindows(): the numbers of the open windows"},
    {"clipboard", bi_clipboard, "clipboard([\"png\"]): the picture copied last (SVG text or PNG bytes)"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *gui_builtins() { return table; }

} // namespace vembra::lang
