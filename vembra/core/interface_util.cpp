// interface_util.cpp -- reading call variables with a type letter and
// creating new ones (see interface_util.h).
#include "vembra/core/interface_util.h"

#include "host/libvembra.h"
#include "vembra/core/arena.h"
#include "vembra/core/call_state.h"

#include <cmath>
#include <cstring>

namespace vembra::iface {

using detail::call_state;
using detail::fail_check;

namespace {

// Number of stored elements for a header's sizes. The special shapes -1 by -1 and -3 by -1 hold 1
// and 3 elements; any other negative size gives -1, which callers must treat as malformed.
std::int64_t element_count(int rows, int cols) {
    if (rows == -1 && cols == -1)
        return 1;
    if (rows == -3 && cols == -1)
        return 3;
    if (rows < 0 || cols < 0)
        return -1;
    return std::int64_t(rows) * cols;
}

// Arena indices start at 1 and the last double used is first + count - 1. With a size of 100, two
// doubles from 99 fit and three do not.
bool doubles_fit(std::int64_t first, std::int64_t count) {
    return first >= 1 && count >= 0 && first + count - 1 <= std::int64_t(stack_.size);
}

// Returns fail_check's int; the bool functions below compare it with 0 to turn it into their own
// result.
int bad_header(int k) {
    return fail_check(999, function_name() + ": " + arg_label(k) + " is malformed on the stack");
}

// Undoes an earlier "i" reading of the value at il, so it can be read
// as doubles again.
void restore_view_at(int il) {
    // Views are looked up by header position, not by variable number, because several items of one
    // list can each have a view under the same number.
    auto &views = call_state().int_views;
    for (std::size_t v = 0; v < views.size(); ++v) {
        if (views[v].il != il)
            continue;
        const detail::IntView view = views[v];
        // Backward, because double e covers the room of integers 2e and 2e + 1: going up, writing
        // double 0 would destroy integer 1 before it was read.
        for (int e = view.count - 1; e >= 0; --e)
            stk(sadr(il + 4) + e) = double(istk(il + 4 + e));
        // The saved type word comes back rather than a fixed one, so the value regains the kind of
        // matrix it was. The complex word is 0 because views are made only of real data.
        istk(il) = view.type_word;
        istk(il + 3) = 0;
        views.erase(views.begin() + std::ptrdiff_t(v));
        return;
    }
}

// A value read earlier as "i" is first turned back into doubles, which ends the use of the integer
// index handed out for it. The lr returned counts doubles.
int read_doubles(int il, const std::string &label, int *m, int *n, int *lr) {
    if (istk(il) == VEMBRA_T_INT)
        restore_view_at(il);
    const int t = istk(il);
    if (!is_full_type(t))
        return fail_check(53, function_name() + ": " + label + " must be a real matrix");
    if (istk(il + 3) != 0)
        return fail_check(52, function_name() + ": " + label + " must be a real matrix, not a complex one");
    *m = istk(il + 1);
    *n = istk(il + 2);
    *lr = sadr(il + 4);
    return 1;
}

// Narrows the doubles to int32 where they lie and records a view so that it can be undone. A value
// already held as int32 is returned as it is, with no second view, which keeps one view for each
// header. The lr returned counts 32-bit words.
int read_ints(int k, int il, const std::string &label, int *m, int *n, int *lr) {
    const int t = istk(il);
    if (t == VEMBRA_T_INT) {
        *m = istk(il + 1);
        *n = istk(il + 2);
        *lr = il + 4;
        return 1;
    }
    if (!is_full_type(t))
        return fail_check(53, function_name() + ": " + label + " must be a real matrix");
    if (istk(il + 3) != 0)
        return fail_check(52, function_name() + ": " + label + " must be a real matrix, not a complex one");
    const std::int64_t count = element_count(istk(il + 1), istk(il + 2));
    const int d = sadr(il + 4);
    if (count < 0 || !doubles_fit(d, count))
        return fail_check(999, function_name() + ": " + label + " is malformed on the stack");
    // Check every value before converting any, so a refusal leaves the
    // variable as it was.
    for (std::int64_t e = 0; e < count; ++e) {
        const double x = stk(d + int(e));
        // The bounds are those of the truncated value: 2147483647.5 passes and becomes 2147483647,
        // while 2147483648 is refused. Fractions are accepted and cut toward zero, so 2.7 becomes
        // 2 and reads as 2 after the view is restored. NaN and both infinities fail the finite
        // test.
        if (!std::isfinite(x) || x <= -2147483649.0 || x >= 2147483648.0)
            return fail_check(53, function_name() + ": " + label +
                                      " must hold integers (finite values within the int32 range)");
    }
    // Forward: integer e lies at or before the doubles not yet read.
    for (std::int64_t e = 0; e < count; ++e)
        istk(il + 4 + int(e)) = int(std::trunc(stk(d + int(e))));
    // Must follow the conversion and keep the old type word t, since the next line overwrites it
    // in the header.
    call_state().int_views.push_back({k, il, int(count), t});
    istk(il) = VEMBRA_T_INT;
    *m = istk(il + 1);
    *n = istk(il + 2);
    *lr = il + 4;
    return 1;
}

// Byte position of string e of the string matrix at il, and its length.
void string_at(int il, int e, int *byte, int *len) {
    const int mn = istk(il + 1) * istk(il + 2);
    // The mn + 1 offsets start at il + 4, and the characters follow them. For one string at il = 1
    // with offsets 1 and 6, the first byte is 4 * 6 + 1 = 25 and the room is 5 bytes.
    const int first_byte = 4 * (il + 4 + mn) + 1;
    const int from = istk(il + 4 + e);
    const int to = istk(il + 5 + e);
    *byte = first_byte + from - 1;
    const int room = to - from;
    // The length ends at the first NUL within the room, so a shorter C string written into a
    // created variable reads back at its real length.
    const void *nul = std::memchr(&cstk(*byte), '\0', std::size_t(room > 0 ? room : 0));
    *len = nul ? int(static_cast<const char *>(nul) - &cstk(*byte)) : room;
}

// Checks the offset table before string_at relies on it: the table lies inside the arena, the
// first offset is 1, offsets never decrease, and no string runs past the last byte.
bool strings_valid(int il) {
    const std::int64_t rows = istk(il + 1), cols = istk(il + 2);
    if (rows < 0 || cols < 0)
        return false;
    const std::int64_t mn = rows * cols;
    const std::int64_t ints = 2 * std::int64_t(stack_.size);
    if (il + 4 + mn > ints || istk(il + 4) != 1)
        return false;
    const std::int64_t first_byte = 4 * (il + 4 + mn) + 1;
    for (std::int64_t e = 0; e < mn; ++e) {
        const int from = istk(il + 4 + int(e)), to = istk(il + 5 + int(e));
        // `to` is one past the end of the string, hence the extra 1 on the right-hand side.
        if (to < from || first_byte + to - 1 > 4 * ints + 1)
            return false;
    }
    return true;
}

// The characters stay on the arena: lr is a byte index into cstk, m is 1 and n is the length. No
// NUL is promised after them, so readers must use n.
int read_string(int il, const std::string &label, int *m, int *n, int *lr) {
    if (istk(il) != VEMBRA_T_STRING || std::int64_t(istk(il + 1)) * istk(il + 2) != 1)
        return fail_check(53, function_name() + ": " + label + " must be a string");
    if (!strings_valid(il))
        return fail_check(999, function_name() + ": " + label + " is malformed on the stack");
    int byte = 0, len = 0;
    string_at(il, 0, &byte, &len);
    *m = 1;
    *n = len;
    *lr = byte;
    return 1;
}

// Unlike read_string, this copies the strings, so that each gets its own NUL and a plain char *
// can be handed out. Writing through these pointers does not change the arena.
int read_string_matrix(int il, const std::string &label, int *m, int *n, int *lr) {
    if (istk(il) != VEMBRA_T_STRING)
        return fail_check(53, function_name() + ": " + label + " must be a string matrix");
    if (!strings_valid(il))
        return fail_check(999, function_name() + ": " + label + " is malformed on the stack");
    const int mn = istk(il + 1) * istk(il + 2);
    auto &state = call_state();
    std::vector<std::string> copies(static_cast<std::size_t>(mn));
    for (int e = 0; e < mn; ++e) {
        int byte = 0, len = 0;
        string_at(il, e, &byte, &len);
        copies[std::size_t(e)].assign(&cstk(byte), std::size_t(len));
    }
    // The copies are stored first and the pointers taken from the stored strings, so the call
    // state owns what they point to. Altering those strings later would leave the pointers stale.
    state.string_copies.push_back(std::move(copies));
    std::vector<char *> pointers;
    for (std::string &s : state.string_copies.back())
        pointers.push_back(s.data());
    pointers.push_back(nullptr); // one past the m*n strings, for safety
    state.string_arrays.push_back(std::move(pointers));
    *m = istk(il + 1);
    *n = istk(il + 2);
    // For letter "S", lr must be the address of a char ** variable of the caller, not of an int: a
    // whole pointer is written there.
    char ***out = reinterpret_cast<char ***>(lr);
    *out = state.string_arrays.back().data();
    return 1;
}

} // namespace

std::string c_name(const char *name, unsigned long len) {
    if (name == nullptr)
        return "";
    // The search stops at len, so a fixed-length name padded with blanks and lacking a NUL is read
    // correctly: "plus  " with length 6 gives "plus".
    const void *nul = std::memchr(name, '\0', len);
    std::size_t n = nul ? std::size_t(static_cast<const char *>(nul) - name) : std::size_t(len);
    while (n > 0 && name[n - 1] == ' ')
        --n;
    return std::string(name, n);
}

// The name in the call state comes first; cha1_ serves when that one is empty.
std::string function_name() {
    const std::string &name = call_state().name;
    if (!name.empty())
        return name;
    return c_name(cha1_.function_name, sizeof cha1_.function_name);
}

char letter(const char *type, unsigned long len) { return type != nullptr && len > 0 ? type[0] : '\0'; }

std::string arg_label(int k) {
    const auto &state = call_state();
    // With 2 positional arguments, variable 3 gives option 0. A negative result is a positional
    // argument, and one past the option names is a created variable; both are labelled by number.
    const int option = k - state.positional - 1;
    if (option >= 0 && option < int(state.option_names.size()))
        return "option \"" + state.option_names[std::size_t(option)] + "\"";
    return "argument " + std::to_string(k);
}

std::string item_label(int k, int item) { return "item " + std::to_string(item) + " of " + arg_label(k); }

std::string shape_text(int rows, int columns) { return std::to_string(rows) + "x" + std::to_string(columns); }

// Sets il only on success. A VemError from header_of is caught and reported as a malformed header,
// so callers have a single failure path.
bool value_header(int k, int *il) {
    try {
        int h = header_of(k, function_name());
        // A negative type word marks a reference, whose second word is the double index of the
        // real value. One such step is followed, and the index is checked before it is used.
        if (istk(h) < 0) {
            const int l = istk(h + 1);
            if (!doubles_fit(l, 2))
                return bad_header(k) != 0;
            h = iadr(l);
        }
        // Two doubles hold the four header words that the readers look at.
        if (!doubles_fit(sadr(h), 2))
            return bad_header(k) != 0;
        *il = h;
        return true;
    } catch (const VemError &) {
        return bad_header(k) != 0;
    }
}

// After the type and the count come count + 1 offsets in doubles, then the items. With offsets 1,
// 4 and 9, item 2 starts 3 doubles into the item area and takes 5.
bool list_item_header(int k, int il, int item, int *item_il) {
    const int t = istk(il);
    if (t != VEMBRA_T_LIST && t != VEMBRA_T_TLIST)
        return fail_check(53, function_name() + ": " + arg_label(k) + " must be a list") != 0;
    const int count = istk(il + 1);
    if (item < 1 || item > count)
        return fail_check(53, function_name() + ": " + arg_label(k) + " has no item " + std::to_string(item) +
                                  " (it has " + std::to_string(count) + ")") != 0;
    const std::int64_t ints = 2 * std::int64_t(stack_.size);
    // Makes sure the last offset lies on the arena before any offset is read.
    if (std::int64_t(il) + 2 + count > ints)
        return bad_header(k) != 0;
    const int items = sadr(il + 3 + count);
    const int from = istk(il + 2 + item - 1);
    const int to = istk(il + 2 + item);
    // An item of no length is refused too, since it would have no header to read.
    if (from < 1 || to <= from || !doubles_fit(std::int64_t(items) + from - 1, to - from))
        return bad_header(k) != 0;
    *item_il = iadr(items + from - 1);
    return true;
}

// The letter decides what lr counts: doubles for "d", 32-bit words for "i" and "b", bytes for "c",
// and a pointer for "S". For "l" and "t" it is the list's own header, with the item count in m;
// "l" also accepts a typed list, while "t" accepts nothing else.
int read_as(int k, int il, char type, const std::string &label, int *m, int *n, int *lr) {
    const int t = istk(il);
    switch (type) {
    case 'd':
        return read_doubles(il, label, m, n, lr);
    case 'i':
        return read_ints(k, il, label, m, n, lr);
    case 'b':
        if (t != VEMBRA_T_BOOL)
            return fail_check(53, function_name() + ": " + label + " must be a boolean matrix");
        *m = istk(il + 1);
        *n = istk(il + 2);
        *lr = il + 3;
        return 1;
    case 'c':
        return read_string(il, label, m, n, lr);
    case 'S':
        return read_string_matrix(il, label, m, n, lr);
    case 'l':
    case 't':
        if (t != VEMBRA_T_TLIST && (type == 't' || t != VEMBRA_T_LIST))
            return fail_check(53, function_name() + ": " + label +
                                      (type == 't' ? " must be a typed list" : " must be a list"));
        *m = istk(il + 1);
        *n = 1;
        *lr = il;
        return 1;
    default:
        return fail_check(999, function_name() + ": unknown type letter \"" + std::string(1, type) +
                                   "\" for " + label);
    }
}

// Lays variable k at the end of those in use. Only the next number or the last created one is
// allowed: with 2 inputs and variable 3 created, 3 may be laid again and 4 comes next, but 2 and 5
// are refused.
int create_variable(int k, char type, int m, int n, int *lr) {
    auto &state = call_state();
    const std::string fname = function_name();
    if (k <= state.inputs)
        return fail_check(999, fname + ": variable " + std::to_string(k) + " is an input and cannot be created");
    if (k > state.highest + 1)
        return fail_check(999, fname + ": variables are created in order; variable " +
                                   std::to_string(state.highest + 1) + " comes next, not " + std::to_string(k));
    if (k < state.highest)
        return fail_check(999, fname + ": variable " + std::to_string(k) + " exists and cannot be created again");
    if (m < 0 || n < 0)
        return fail_check(999, fname + ": cannot create a variable of size " + shape_text(m, n));
    const std::int64_t mn = std::int64_t(m) * n;
    std::int64_t size = 0;
    switch (type) {
    case 'd':
    case 'i': // int32 data, with room to become doubles again
        // The four header words take 2 doubles.
        size = 2 + mn;
        break;
    case 'b':
        // Three header words and one word for each element, rounded up to doubles: 4 elements give
        // (3 + 4 + 1) / 2 = 4.
        size = (3 + mn + 1) / 2;
        break;
    case 'c':
        // Six words of header and offsets, then the characters and a NUL rounded up to words. Five
        // characters need 2 words, so 8 words or 4 doubles in all.
        size = (6 + (mn + 1 + 3) / 4 + 1) / 2;
        break;
    default:
        return fail_check(999, fname + ": cannot create a variable of type letter \"" + std::string(1, type) + "\"");
    }
    // Slot k + 1 must be free as well, because the start of the next variable is written there
    // below.
    if (k + 1 >= vstk_.stack_bottom)
        return fail_check(18, fname + ": " + error_message(18));
    const std::int64_t l = variable_start(k);
    const std::int64_t end = l + size;
    if (end > free_end()) {
        const std::int64_t over = end - free_end();
        // The shortfall is held in 64 bits and capped here to what an int can carry.
        iop_.error_word = int(over > 2147483647 ? 2147483647 : over);
        return fail_check(17, fname + ": " + error_message(17, std::to_string(over) + " more doubles needed"));
    }
    // A variable created again replaces the last one, and its view.
    auto &views = state.int_views;
    // Goes backward so that erasing does not skip an entry. A view left over from the replaced
    // variable would describe data that is no longer there.
    for (std::size_t v = views.size(); v-- > 0;)
        if (views[v].variable == k)
            views.erase(views.begin() + std::ptrdiff_t(v));
    const int il = iadr(int(l));
    std::memset(&stk(int(l)), 0, std::size_t(size) * sizeof(double));
    istk(il + 1) = m;
    istk(il + 2) = n;
    switch (type) {
    case 'd':
        istk(il) = VEMBRA_T_MATRIX;
        istk(il + 3) = 0;
        *lr = sadr(il + 4);
        break;
    case 'i':
        istk(il) = VEMBRA_T_INT;
        istk(il + 3) = 0;
        // The view lets integers written by the gateway become an ordinary matrix of doubles when
        // it is restored.
        views.push_back({k, il, int(mn), VEMBRA_T_MATRIX});
        *lr = il + 4;
        break;
    case 'b':
        istk(il) = VEMBRA_T_BOOL;
        *lr = il + 3;
        break;
    case 'c':
        // One string of m*n characters and its NUL; read back up to the
        // first NUL, so a gateway may write a shorter C string.
        istk(il) = VEMBRA_T_STRING;
        istk(il + 1) = 1;
        istk(il + 2) = 1;
        istk(il + 3) = 0;
        istk(il + 4) = 1;
        // The end offset counts the NUL: 5 characters give offsets 1 and 7, a room of 6 bytes.
        istk(il + 5) = int(mn) + 2;
        *lr = 4 * (il + 5) + 1;
        break;
    }
    // Marks where the next variable begins; laying k again with another size moves this mark.
    variable_start(k + 1) = int(end);
    state.highest = k;
    if (intervem_.variable_count < k)
        intervem_.variable_count = k;
    return 1;
}

} // namespace vembra::iface
