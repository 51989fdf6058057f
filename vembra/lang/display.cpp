// display.cpp -- aligned matrix display in column blocks.
#include "display.h"

#include "host/libvembra.h"
#include "vembra/core/host_call.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace vembra::lang {

namespace {

// Turns values into console text. display_named and display_plain hand lists and max-plus values
// to print_item, which writes to the console as it goes and recurses through list_body; other
// values become one string in format_body, which lays out dense ones with format_matrix. The text
// of each number comes from format_number and format_complex. The display words in iop_ are read
// again at each call, so a changed setting applies to the next value shown.
int digits() {
    int maxc = iop_.display_maxc;
    return std::clamp(maxc - 2, 1, 17);
}

// The clamp comes before format_matrix converts the length to size_t, where a negative setting
// would turn into a huge one.
int line_length() { return std::clamp(iop_.line_length, 20, 100000); }

// Needs at least one element; format_body deals with empty and identity-shaped values first.
// Elements are stored by columns, so (i, j) is cell[j * rows + i].
std::string format_matrix(const Value &v) {
    // The text of every element, then the column widths.
    std::vector<std::string> cell(size_t(v.numel()));
    for (std::int64_t k = 0; k < v.numel(); ++k) {
        switch (v.kind) {
        case Kind::Bool: cell[size_t(k)] = v.bools[size_t(k)] ? "T" : "F"; break;
        case Kind::String: cell[size_t(k)] = v.strs[size_t(k)]; break;
        default:
            cell[size_t(k)] = v.complex ? format_complex(v.re[size_t(k)], v.im[size_t(k)])
                                        : format_number(v.re[size_t(k)]);
        }
    }
    std::vector<size_t> width(size_t(v.cols), 1);
    for (int j = 0; j < v.cols; ++j)
        for (int i = 0; i < v.rows; ++i) width[size_t(j)] = std::max(width[size_t(j)], cell[size_t(j) * v.rows + i].size());
    bool left = v.kind == Kind::String; // strings read left-aligned
    std::string out;
    int first = 0;
    const size_t room = size_t(line_length());
    while (first < v.cols) {
        // As many columns as fit in one line (at least one).
        int last = first;
        // Each column costs its width plus three blanks. With a line of 80 and widths of 5, a
        // column takes 8 and ten columns fill the line exactly.
        size_t used = width[size_t(first)] + 3;
        while (last + 1 < v.cols && used + width[size_t(last) + 1] + 3 <= room) {
            ++last;
            used += width[size_t(last)] + 3;
        }
        // Only a matrix split into several blocks gets column captions, numbered from 1.
        if (first > 0 || last + 1 < v.cols) {
            out += "\n         column " + std::to_string(first + 1);
            if (last > first) out += " to " + std::to_string(last + 1);
            out += "\n\n";
        }
        for (int i = 0; i < v.rows; ++i) {
            std::string line;
            for (int j = first; j <= last; ++j) {
                const std::string &c = cell[size_t(j) * v.rows + i];
                // The width is the largest cell size of the column, so this difference cannot wrap
                // below zero.
                std::string pad(width[size_t(j)] - c.size(), ' ');
                line += "   ";
                line += left ? c + pad : pad + c;
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out += line + "\n";
        }
        first = last + 1;
    }
    return out;
}

std::string heading(const std::string &name) { return " " + name + "  =\n\n"; }

void print_item(const std::string &name, const Value &v);

// Writes the items itself, because a max-plus item is printed directly by its plug-in and text
// returned for later would come out after it. Only the "()" of an empty list is left to the
// caller.
std::string list_body(const std::string &name, const Value &v) {
    std::string out;
    if (v.items.empty()) return "    ()\n";
    for (size_t k = 0; k < v.items.size(); ++k) {
        std::string sub = name + "(" + std::to_string(k + 1) + ")";
        // Item 0 of such a list holds the names: with names "struct", "a", item 1 of s is headed
        // s.a, while item 0 keeps s(1).
        if (v.kind == Kind::TList && k > 0 && !v.items.empty() && v.items[0].kind == Kind::String &&
            k < v.items[0].strs.size())
            sub = name + "." + v.items[0].strs[k];
        console_write(out);
        out.clear();
        console_write("\n       " + sub + (v.items[k].is_maxplus() ? "\n" : "\n\n"));
        print_item(sub, v.items[k]);
    }
    return out;
}

void print_item(const std::string &name, const Value &v) {
    if (v.is_maxplus()) {
        call_algebra_function(39, {v}, 1);
        return;
    }
    if (v.kind == Kind::List || v.kind == Kind::TList) {
        console_write(list_body(name, v));
        return;
    }
    console_write(format_body(v));
}

} // namespace

// Zero is caught before either number form, so negative zero also shows as "0".
std::string format_number(double x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "Inf" : "-Inf";
    if (x == 0) return "0";
    char buf[64];
    if (iop_.display_mode != 1) {
        // One digit stands before the point, hence one less after it: 8 digits show 1234.5 as
        // 1.2345000e+03.
        std::snprintf(buf, sizeof buf, "%.*e", std::max(0, digits() - 1), x);
        return buf;
    }
    // Whole numbers below 1e15 are written in full even beyond the digit setting: 123456789012
    // does not become 1.2345679e+11.
    if (x == std::floor(x) && std::abs(x) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", x);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.*g", digits(), x);
    return buf;
}

std::string format_complex(double re, double im) {
    std::string i = format_number(std::abs(im));
    if (std::isnan(im)) i = "NaN";
    // Only a positive zero real part is dropped; a negative zero gives "0+2i".
    if (re == 0 && !std::signbit(re)) return (im < 0 ? "-" : "") + i + "i";
    return format_number(re) + (im < 0 ? "-" : "+") + i + "i";
}

std::string format_body(const Value &v) {
    switch (v.kind) {
    case Kind::Matrix:
    case Kind::Bool:
    case Kind::String:
        if (v.rows == -1 && v.cols == -1 && !v.re.empty())
            return "    eye * " + format_number(v.re[0]) + "\n";
        if (v.numel() == 0 || v.rows < 0) return "    []\n";
        return format_matrix(v);
    case Kind::Sparse: {
        // Sparse values show their stored entries as (row, column) value.
        std::string out = "   (" + std::to_string(v.rows) + ", " + std::to_string(v.cols) + ") sparse matrix\n\n";
        // A boolean sparse matrix (type 6) has no values: its entries are true.
        const bool boolean = v.type == 6;
        // e runs through all stored entries in row order while row_count tells how many belong to
        // each row: counts 2, 0, 1 put entries 0 and 1 in row 1 and entry 2 in row 3. Columns are
        // stored from 1 and printed unchanged.
        size_t e = 0;
        for (int i = 0; i < v.rows && i < int(v.row_count.size()); ++i)
            for (int c = 0; c < v.row_count[size_t(i)] && e < v.col_index.size() && (boolean || e < v.re.size());
                 ++c, ++e)
                out += "   (" + std::to_string(i + 1) + ", " + std::to_string(v.col_index[e]) + ")    " +
                       (boolean                        ? std::string("T")
                        : v.complex && e < v.im.size() ? format_complex(v.re[e], v.im[e])
                                                       : format_number(v.re[e])) +
                       "\n";
        return out;
    }
    case Kind::List:
    case Kind::TList:
        return v.items.empty() ? "    ()\n" : "    list of " + std::to_string(v.items.size()) + "\n";
    }
    return "";
}

void display_named(const std::string &name, const Value &v) {
    // A negative display_lines silences only this named display; display_plain does not look at
    // it.
    if (iop_.display_lines < 0) return;
    // The max-plus display opens with a blank line of its own.
    std::string head = heading(name);
    if (v.is_maxplus()) head.pop_back();
    console_write(head);
    print_item(name, v);
    console_write("\n");
}

void display_plain(const Value &v) {
    if (v.kind == Kind::List || v.kind == Kind::TList || v.is_maxplus()) {
        // With an empty name the items of a list are headed "(1)", "(2)" and so on.
        print_item("", v);
        return;
    }
    console_write(format_body(v));
}

} // namespace vembra::lang
