// builtins_text.cpp -- text and output: disp mprintf sprintf string typeof
// type.
#include "builtins.h"

#include "display.h"

#include <cmath>
#include <cstdio>

namespace vembra::lang {

namespace {

// One element of the data of mprintf: a number or a string.
struct Item {
    // Selects the valid member: text when true, num when false. The other one holds a filler, 0 or
    // an empty string.
    bool is_text;
    double num;
    std::string text;
};

// Lays the arguments from index from on end to end as one list, so the format sees elements and
// not matrices. Matrices are stored by columns: [1 2; 3 4] yields 1, 3, 2, 4. An empty matrix adds
// nothing. Callers pass from = 1 to step over the format itself.
std::vector<Item> flatten(const std::vector<Value> &args, size_t from, const std::string &fname) {
    std::vector<Item> items;
    for (size_t a = from; a < args.size(); ++a) {
        const Value &v = args[a];
        if (is_string(v)) {
            for (auto &s : v.strs) items.push_back({true, 0, s});
        } else if (is_numeric(v) && !v.complex) {
            // A boolean passes is_numeric but keeps its elements in bools, so the loop reads re
            // from the converted value, not from v.
            Value n = to_numeric(v, "mprintf");
            for (double x : n.re) items.push_back({false, x, ""});
        } else {
            // a counts from 0 over all the arguments, the format included, so a + 1 is the
            // position the user typed.
            raise_arg_type(fname, int(a) + 1, "a real matrix or strings");
        }
    }
    return items;
}

// Resolves backslash escapes in one pass from left to right, so an escaped backslash followed by n
// stays a backslash and an n and does not become a newline. Unknown escapes keep their backslash.
// It is applied to the format alone; string data is printed as given.
std::string unescape(const std::string &s) {
    std::string out;
    for (size_t k = 0; k < s.size(); ++k) {
        // A backslash in the last position has nothing to escape and is copied as it is; the test
        // also keeps s[++k] below within the string.
        if (s[k] != '\\' || k + 1 == s.size()) {
            out.push_back(s[k]);
            continue;
        }
        char c = s[++k];
        switch (c) {
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'r': out.push_back('\r'); break;
        case '\\': out.push_back('\\'); break;
        default: out.push_back('\\'); out.push_back(c);
        }
    }
    return out;
}

// Formats the items with the C-style format, repeating the format while
// items remain.  Every conversion is checked and rebuilt here: the user's
// format never reaches the C library as is.
std::string format_items(const std::string &fmt0, const std::vector<Item> &items, const std::string &fname) {
    const std::string fmt = unescape(fmt0);
    std::string out;
    // Index of the next item, carried over from pass to pass. With "%d %d\n" and the items 1, 2, 3
    // the first pass takes two items; the second prints 3 and the space, then stops at its second
    // %d, giving "1 2\n3 " without a final newline.
    size_t used = 0;
    bool first_pass = true;
    while (true) {
        size_t consumed_this_pass = 0;
        bool stop = false;
        for (size_t k = 0; k < fmt.size() && !stop; ++k) {
            if (fmt[k] != '%') {
                out.push_back(fmt[k]);
                continue;
            }
            if (k + 1 < fmt.size() && fmt[k + 1] == '%') {
                out.push_back('%');
                ++k;
                continue;
            }
            // %[flags][width][.precision]conversion
            size_t q = k + 1;
            std::string pattern = "%";
            while (q < fmt.size() && std::string("-+ 0#").find(fmt[q]) != std::string::npos) pattern.push_back(fmt[q++]);
            // A precision of -1 means none was given, which differs from 0: %f then keeps the C
            // default, while %.0f prints no decimals.
            int width = 0, prec = -1;
            // Every digit is part of the number; past 100000 it only
            // stays large, so a long width is refused as too wide.
            auto digits = [&](int &x) {
                // The value grows only while below 100000, so it ends at 999999 at most and cannot
                // overflow an int.
                for (; q < fmt.size() && std::isdigit((unsigned char)fmt[q]); ++q)
                    if (x < 100000) x = x * 10 + (fmt[q] - '0');
            };
            digits(width);
            if (q < fmt.size() && fmt[q] == '.') {
                // A point without digits counts as precision 0, as in C.
                prec = 0;
                ++q;
                digits(prec);
            }
            while (q < fmt.size() && (fmt[q] == 'l' || fmt[q] == 'h')) ++q; // length modifiers mean nothing here
            // The syntax checks come before the test for remaining items, so a malformed
            // conversion is refused even when there is no data for it.
            if (q >= fmt.size()) raise(kErrWrongValue, fname + ": incomplete format at the end");
            char conv = fmt[q];
            if (std::string("diuoxXfFeEgGcs").find(conv) == std::string::npos)
                raise(kErrWrongValue, fname + ": unknown conversion '%" + std::string(1, conv) + "' in the format");
            if (width > 1000 || prec > 1000) raise(kErrWrongValue, fname + ": field width or precision above 1000");
            // Leaves k on the conversion letter; the loop's own increment then moves past it, also
            // on the continue paths below.
            k = q;
            if (used >= items.size()) {
                if (!first_pass || !items.empty()) {
                    stop = true;
                    break;
                }
                continue; // no data at all: the conversion prints nothing
            }
            const Item &it = items[used++];
            ++consumed_this_pass;
            if (width > 0) pattern += std::to_string(width);
            if (prec >= 0) pattern += "." + std::to_string(prec);
            // The largest double has 309 digits before the point, so 400 bytes beyond width and
            // precision hold the sign, the point and those digits even for %f.
            std::vector<char> buf(size_t(width) + size_t(std::max(prec, 0)) + 400);
            // Strings are cut and padded by hand and not through buf, so their length is not bound
            // by its size. Precision and width count bytes.
            if (conv == 's') {
                std::string text = it.is_text ? it.text : format_number(it.num);
                if (prec >= 0 && size_t(prec) < text.size()) text.resize(size_t(prec));
                if (text.size() < size_t(width)) {
                    std::string pad(size_t(width) - text.size(), ' ');
                    text = pattern.find('-') != std::string::npos ? text + pad : pad + text;
                }
                out += text;
                continue;
            }
            if (it.is_text) raise(kErrWrongValue, fname + ": a string given for the numeric conversion %" + std::string(1, conv));
            double x = it.num;
            int n = 0;
            if (conv == 'c') {
                // The character is the code modulo 256, computed in doubles so
                // that a code past the int range is not an undefined cast.
                if (!std::isfinite(x)) raise(kErrWrongValue, fname + ": %c needs a finite character code");
                // fmod keeps the sign of its first operand, hence the correction below: 321 gives
                // 65, while -1 gives -1 and then 255.
                double code = std::fmod(std::trunc(x), 256.0);
                if (code < 0) code += 256.0;
                n = std::snprintf(buf.data(), buf.size(), (pattern + "c").c_str(), int(code));
            } else if (std::string("diuoxX").find(conv) != std::string::npos) {
                // The bound 9e18 lies under 2^63 (about 9.22e18), so the casts to long long below
                // are defined. Infinities and NaN also take this branch.
                if (!std::isfinite(x) || x != std::floor(x) || std::abs(x) > 9e18) {
                    // A non-integer under an integer conversion is shown as it is.
                    std::string t = format_number(x);
                    n = std::snprintf(buf.data(), buf.size(), (pattern + "s").c_str(), t.c_str());
                } else if (conv == 'd' || conv == 'i') {
                    n = std::snprintf(buf.data(), buf.size(), (pattern + "lld").c_str(), (long long)x);
                } else {
                    // The cast goes through long long because converting a negative double
                    // straight to an unsigned type is undefined. -1 under %x prints as sixteen f
                    // digits.
                    n = std::snprintf(buf.data(), buf.size(), (pattern + "ll" + conv).c_str(), (unsigned long long)(long long)x);
                }
            } else {
                n = std::snprintf(buf.data(), buf.size(), (pattern + conv).c_str(), x);
            }
            // snprintf returns the length the full text would have, so it is capped at what buf
            // can hold. Appending by length also keeps the zero byte that %c writes for code 0.
            if (n > 0) out.append(buf.data(), std::min(size_t(n), buf.size() - 1));
            if (out.size() > size_t(max_elements())) raise(kErrNoRoom, fname + ": output too long");
        }
        first_pass = false;
        // A pass that took no item would repeat forever: a format without conversions is printed
        // once, whatever data follows it.
        if (stop || used >= items.size() || consumed_this_pass == 0) break;
    }
    return out;
}

std::vector<Value> bi_disp(Interpreter &, CallContext &c) {
    if (c.args.empty()) raise_arg_count(c.name, "at least 1");
    for (auto &a : c.args) display_plain(a);
    return {};
}

// The whole text is built before the write, so an error in the format or the data leaves nothing
// half printed.
std::vector<Value> bi_mprintf(Interpreter &, CallContext &c) {
    if (c.args.empty()) raise_arg_count(c.name, "at least 1");
    std::string fmt = arg_string(c.args[0], c.name, 1);
    console_write(format_items(fmt, flatten(c.args, 1, c.name), c.name));
    return {};
}

// Repeated passes of the format end up in one string; newlines in it do not split the result into
// rows.
std::vector<Value> bi_sprintf(Interpreter &, CallContext &c) {
    if (c.args.empty()) raise_arg_count(c.name, "at least 1");
    std::string fmt = arg_string(c.args[0], c.name, 1);
    return one(string_scalar(format_items(fmt, flatten(c.args, 1, c.name), c.name)));
}

// string(A): the elements of A as text, in the display's number form.
std::vector<Value> bi_string(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    const Value &a = c.args[0];
    if (is_string(a)) return one(a);
    if (!is_numeric(a)) raise_arg_type(c.name, 1, "a matrix, boolean or string");
    Value r = string_matrix(a.rows, a.cols);
    for (std::int64_t k = 0; k < a.numel(); ++k) {
        // Booleans are tested first because their elements live in bools, not in re.
        if (a.kind == Kind::Bool) r.strs[size_t(k)] = a.bools[size_t(k)] ? "T" : "F";
        else if (a.complex) r.strs[size_t(k)] = format_complex(a.re[size_t(k)], a.im[size_t(k)]);
        else r.strs[size_t(k)] = format_number(a.re[size_t(k)]);
    }
    // An empty matrix gives one empty string, a 1 x 1 value, instead of a string matrix without
    // elements.
    if (a.numel() == 0) return one(string_scalar(""));
    return one(r);
}

std::vector<Value> bi_typeof(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    const Value &a = c.args[0];
    std::string t;
    // The max-plus types must be tested before the kind: they share Kind::Matrix and Kind::Sparse
    // with ordinary matrices and would otherwise be reported as "constant" or "sparse".
    if (a.type == 257) t = "maxplus";
    else if (a.type == 261) t = "mpsparse";
    else switch (a.kind) {
        case Kind::Matrix: t = "constant"; break;
        case Kind::Bool: t = "boolean"; break;
        case Kind::String: t = "string"; break;
        case Kind::Sparse: t = a.type == 6 ? "boolean sparse" : "sparse"; break;
        case Kind::List: t = "list"; break;
        case Kind::TList:
            // A typed list is known by its type name, the first of its names.
            t = !a.items.empty() && is_string(a.items[0]) && !a.items[0].strs.empty() ? a.items[0].strs[0] : "tlist";
            break;
        }
    return one(string_scalar(t));
}

std::vector<Value> bi_type(Interpreter &, CallContext &c) {
    want_args(c, 1, 1);
    return one(real_scalar(double(c.args[0].type)));
}

// The null entry marks the end, since text_builtins() hands out a bare pointer without a count.
// New entries go before it.
const Builtin kTable[] = {
    {"disp", bi_disp, "disp(a, ...): shows each value without its name"},
    {"mprintf", bi_mprintf, "mprintf(format, a, ...): C-style formatted output over the elements"},
    {"sprintf", bi_sprintf, "sprintf(format, a, ...): the same, returned as a string"},
    {"string", bi_string, "string(A): numbers as strings"},
    {"typeof", bi_typeof, "typeof(A): \"constant\", \"boolean\", \"string\", \"list\", \"maxplus\", ..."},
    {"type", bi_type, "type(A): the host type number (1, 4, 10, 15, 16, 257, ...)"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *text_builtins() { return kTable; }

} // namespace vembra::lang
