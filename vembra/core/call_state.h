// call_state.h -- what the host remembers while one plug-in call runs:
// the function's name, the named options, the variables converted to
// int32 in place, the string arrays handed out for "S", the text printed
// with vemprint, and the message of a failed host check.
//
// One call at a time: the interpreter is single-threaded and a gateway
// never calls back into the interpreter.
#pragma once

#include "vembra/core/host_call.h"
#include "vembra/core/value.h"

#include <exception>
#include <string>
#include <vector>

namespace vembra::detail {

// A variable (or list item) whose doubles were turned into int32 in
// place; they become doubles again before the outputs are read.
struct IntView {
    int variable = 0;   // variable number the data belong to
    int il = 0;         // header integer position
    int count = 0;      // elements
    int type_word = 1;  // type word to restore
};

struct CallState {
    bool active = false;
    std::string name;          // function name for messages
    int positional = 0;        // inputs before the named options
    int inputs = 0;            // all inputs: positional and options
    std::vector<std::string> option_names; // variables positional+1 ..
    int highest = 0;           // highest call variable laid so far
    std::vector<IntView> int_views;
    std::vector<std::vector<std::string>> string_copies; // owners of "S"
    std::vector<std::vector<char *>> string_arrays;
    std::string printed;       // everything vemprint wrote in this call
    std::string pending;       // the part not yet on the console
    std::string host_message;  // message of a failed host check
    // vembra_result_room: the doubles of the variable whose header is at
    // room_il, to be taken over when it is read.
    int room_il = 0;
    Doubles room;
    bool outputs_put = false;
    bool name_in_messages = false; // prefix host error texts with the name
};

CallState &call_state();

// Starts a call: clears the per-call words and state, empties the
// arena (allocating it on first use) and stores the name in
// cha1_.function_name.
void begin_call(const std::string &name);
// Turns every int32 view back into doubles (idempotent).
void restore_int_views();
// The failure of the call that just ran, as the user will see it; flushes
// (or, when it became the message, drops) the text printed with vemprint.
VemError call_error();
// Ends a call on every path: prints what vemprint left pending, drops the
// state and empties the arena.
void end_call();

// Records a failed host check: the message, then error_(code).
int fail_check(int code, const std::string &message);

// Marks the call failed by an exception (999, with its text).
int fail_exception(const char *what) noexcept;

// Runs the body of an interface routine so that no C++ exception leaves
// it: an exception fails the call with error 999 and the routine returns 0.
template <typename Body> int guarded(Body &&body) noexcept {
    try {
        return body();
    } catch (const std::exception &e) {
        return fail_exception(e.what());
    } catch (...) {
        return fail_exception("unknown exception");
    }
}

} // namespace vembra::detail
