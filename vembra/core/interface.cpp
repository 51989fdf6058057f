// interface.cpp -- the interpreter interface the plug-ins call: argument
// counts, reading inputs, creating variables, naming outputs.
//
// Variable numbers are the gateway's positions: inputs are variables
// 1..rhs_count, created variables follow them.  Every failure is reported
// with the host's message naming the function, through error_, and the
// routine returns 0 so that the caller stops at once.
#include "host/libvembra.h"
#include "vembra/core/arena.h"
#include "vembra/core/call_state.h"
#include "vembra/core/interface_util.h"

#include <cmath>
#include <cstring>

using vembra::detail::call_state;
using vembra::detail::fail_check;
using namespace vembra::iface;

namespace {

// Builds the tail of a count message. A negative minimum reads as 0, so bounds -1 and 2 give "0 to
// 2 expected", while 2 and 2 give "2 expected".
std::string expected_range(int minimum, int maximum) {
    const int low = minimum < 0 ? 0 : minimum;
    if (low == maximum)
        return std::to_string(maximum) + " expected";
    return std::to_string(low) + " to " + std::to_string(maximum) + " expected";
}

// Gives 1 when count lies within the bounds, both included, and otherwise reports `code`. The
// clamp of a negative minimum must match the one in expected_range, or the message would state
// another range than the one tested.
int check_count(char *fname, unsigned long len, int count, int *minimum, int *maximum, int code,
                const char *what) {
    if (minimum == nullptr || maximum == nullptr)
        return fail_check(999, c_name(fname, len) + ": argument count check without bounds");
    if (count >= (*minimum < 0 ? 0 : *minimum) && count <= *maximum)
        return 1;
    return fail_check(code, c_name(fname, len) + ": wrong number of " + what + ": " +
                                expected_range(*minimum, *maximum));
}

// The header of input k, once k is known to be an input of the call.
// False when it is not or the header cannot be read (reported).
bool input_header(int k, int *il) {
    // The bound is the highest variable laid so far, which create_variable raises, so a variable
    // the gateway has created can be read back here as well as an input.
    if (k < 1 || k > call_state().highest)
        return fail_check(999, function_name() + ": argument " + std::to_string(k) + " was not given");
    return value_header(k, il);
}

} // namespace

extern "C" int checkrhs_(char *fname, int *minimum, int *maximum, unsigned long fname_len) {
    return vembra::detail::guarded([&]() -> int {
        return check_count(fname, fname_len, com_.rhs_count, minimum, maximum, 39, "input arguments");
    });
}

extern "C" int checklhs_(char *fname, int *minimum, int *maximum, unsigned long fname_len) {
    return vembra::detail::guarded([&]() -> int {
        return check_count(fname, fname_len, com_.lhs_count, minimum, maximum, 41, "output arguments");
    });
}

// Finds the header, then lets read_as test the type and fill m, n and lr. Letter "i" rewrites the
// data in place, so an index obtained earlier for the same variable as doubles no longer points at
// doubles.
extern "C" int getrhsvar_(int *number, char *type, int *m, int *n, int *lr, unsigned long type_len) {
    return vembra::detail::guarded([&]() -> int {
        if (number == nullptr || type == nullptr || m == nullptr || n == nullptr || lr == nullptr)
            return fail_check(999, function_name() + ": getrhsvar called without its arguments");
        const int k = *number;
        int il = 0;
        if (!input_header(k, &il))
            return 0;
        return read_as(k, il, letter(type, type_len), arg_label(k), m, n, lr);
    });
}

// Takes one step more than getrhsvar_: the header of the list leads to the header of the item. The
// item is read where it lies, so letter "i" converts that part of the list itself; the view is
// then recorded under the list's number but with the item's own header position.
extern "C" int getlistrhsvar_(int *number, int *item, char *type, int *m, int *n, int *lr,
                              unsigned long type_len) {
    return vembra::detail::guarded([&]() -> int {
        if (number == nullptr || item == nullptr || type == nullptr || m == nullptr || n == nullptr ||
            lr == nullptr)
            return fail_check(999, function_name() + ": getlistrhsvar called without its arguments");
        const int k = *number;
        int il = 0;
        if (!input_header(k, &il))
            return 0;
        int item_il = 0;
        if (!list_item_header(k, il, *item, &item_il))
            return 0;
        return read_as(k, item_il, letter(type, type_len), item_label(k, *item), m, n, lr);
    });
}

// Here m and n are read, not filled: they give the size wanted, and lr alone is returned.
extern "C" int createvar_(int *number, char *type, int *m, int *n, int *lr, unsigned long type_len) {
    return vembra::detail::guarded([&]() -> int {
        if (number == nullptr || type == nullptr || m == nullptr || n == nullptr || lr == nullptr)
            return fail_check(999, function_name() + ": createvar called without its arguments");
        return create_variable(*number, letter(type, type_len), *m, *n, lr);
    });
}

// The integer views are restored before the outputs are flagged as put. An index the gateway holds
// from an "i" reading should not be used after this call.
extern "C" int putlhsvar_(void) {
    vembra::detail::restore_int_views();
    call_state().outputs_put = true;
    return 1;
}

// The first failure wins: once call_failed is set, later codes are dropped, so a 53 followed by a
// 999 stays 53. A null or zero code becomes 999, so that a failure never carries the number 0.
extern "C" int error_(int *code) {
    if (!com_.call_failed) {
        com_.error_number = code != nullptr && *code != 0 ? *code : 999;
        com_.call_failed = 1;
    }
    return 0;
}

extern "C" int numopt_(void) { return int(call_state().option_names.size()); }

// Matches the options given by name with the caller's table, which must end with an entry whose
// name is null. An entry still at position -1 afterwards was not given, and its m, n and lr are
// left untouched. When an option fails, the entries matched before it stay filled, so the table is
// usable only after a return of 1.
extern "C" int get_optionals(char *name, vembra_rhs_opts opts[]) {
    return vembra::detail::guarded([&]() -> int {
        (void)name;
        if (opts == nullptr)
            return fail_check(999, function_name() + ": get_optionals called without an option table");
        const auto &state = call_state();
        for (vembra_rhs_opts *o = opts; o->name != nullptr; ++o)
            o->position = -1;
        for (std::size_t k = 0; k < state.option_names.size(); ++k) {
            const std::string &given = state.option_names[k];
            vembra_rhs_opts *match = nullptr;
            std::string known;
            // The scan goes on after a match because the same pass gathers the known names for the
            // error message.
            for (vembra_rhs_opts *o = opts; o->name != nullptr; ++o) {
                if (given == o->name)
                    match = o;
                known += std::string(known.empty() ? "" : ", ") + o->name;
            }
            if (match == nullptr)
                return fail_check(999, function_name() + ": unknown option \"" + given + "\" (known: " +
                                           (known.empty() ? "none" : known) + ")");
            // Options follow the positional arguments as variables: with 2 positional arguments,
            // the first option (k = 0) is variable 3.
            const int position = state.positional + 1 + int(k);
            match->position = position;
            // An entry without a type only learns its position; the gateway must read the value
            // itself.
            if (match->type == nullptr)
                continue;
            int il = 0;
            if (!value_header(position, &il))
                return 0;
            if (!read_as(position, il, match->type[0], arg_label(position), &match->m, &match->n, &match->lr))
                return 0;
        }
        return 1;
    });
}

extern "C" int check_length(int position, int length, int required) {
    return vembra::detail::guarded([&]() -> int {
        if (length == required)
            return 1;
        return fail_check(60, function_name() + ": " + arg_label(position) + " must have " +
                                  std::to_string(required) + (required == 1 ? " entry" : " entries") +
                                  ", not " + std::to_string(length));
    });
}

// The product is taken in 64 bits so that large sizes cannot wrap. A -1 by -1 value, which stores
// one element, also gives 1 and passes.
extern "C" int check_scalar(int position, int rows, int columns) {
    return vembra::detail::guarded([&]() -> int {
        if (std::int64_t(rows) * columns == 1)
            return 1;
        return fail_check(89, function_name() + ": " + arg_label(position) + " must be a scalar, not " +
                                  shape_text(rows, columns));
    });
}

extern "C" int check_list_scalar(int position, int item, int rows, int columns) {
    return vembra::detail::guarded([&]() -> int {
        if (std::int64_t(rows) * columns == 1)
            return 1;
        return fail_check(89, function_name() + ": " + item_label(position, item) + " must be a scalar, not " +
                                  shape_text(rows, columns));
    });
}

// Only the shape is tested: 1x4, 0x0 and 5x0 pass, while 3x1 is refused with error 60.
extern "C" int check_list_row(int position, int item, int rows, int columns) {
    return vembra::detail::guarded([&]() -> int {
        // An empty item is an empty row: a graph without arcs has [] lists.
        if (rows == 1 || std::int64_t(rows) * columns == 0)
            return 1;
        return fail_check(60, function_name() + ": " + item_label(position, item) + " must be a row, not " +
                                  shape_text(rows, columns));
    });
}

// The caller picks which size to pass; `dimension` merely chooses the word in the message, "rows"
// for 1 and "columns" for anything else.
extern "C" int check_list_one_dim(int position, int item, int dimension, int size, int required) {
    return vembra::detail::guarded([&]() -> int {
        if (size == required)
            return 1;
        const char *what = dimension == 1 ? "rows" : "columns";
        return fail_check(60, function_name() + ": " + item_label(position, item) + " must have " +
                                  std::to_string(required) + " " + what + ", not " + std::to_string(size));
    });
}

// Records the name for messages, then runs the row's function with it. The return is 0 whether or
// not that function failed, so failure has to be read from com_.call_failed.
extern "C" int vem_gateway(char *name, vembra_row_function function) {
    return vembra::detail::guarded([&]() -> int {
        if (function == nullptr)
            return fail_check(999, c_name(name, name ? std::strlen(name) : 0) + ": no function for this row");
        // The zero-filled buffer keeps its last byte as NUL, so a longer name is cut rather than
        // left unterminated.
        char copy[sizeof cha1_.function_name] = {};
        if (name != nullptr)
            std::strncpy(copy, name, sizeof copy - 1);
        // Copying the whole buffer also wipes the tail of a longer name left by an earlier call.
        std::memcpy(cha1_.function_name, copy, sizeof copy);
        // function_name() prefers this name to the one in cha1_, so both must change together
        // during a call.
        if (call_state().active && copy[0] != '\0')
            call_state().name = copy;
        function(copy, std::strlen(copy));
        return 0;
    });
}
