// call_state.cpp -- start and end of one plug-in call, and how its
// failure becomes the error the user sees.
#include "vembra/core/call_state.h"

#include "host/libvembra.h"
#include "vembra/core/arena.h"

#include <cstring>

namespace vembra::detail {

namespace {

CallState state;

std::string trimmed(const std::string &text) {
    const char *blanks = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string message_buffer_text() {
    const void *nul = std::memchr(cha1_.message_buffer, '\0', VEMBRA_MESSAGE_SIZE);
    std::size_t len = nul ? std::size_t(static_cast<const char *>(nul) - cha1_.message_buffer)
                          : std::size_t(VEMBRA_MESSAGE_SIZE);
    return std::string(cha1_.message_buffer, len);
}

// Codes whose error_word names the faulty argument.
bool names_argument(int code) {
    switch (code) {
    case 44: case 45: case 52: case 53: case 54: case 55: case 89:
        return true;
    default:
        return false;
    }
}

} // namespace

CallState &call_state() { return state; }

void begin_call(const std::string &name) {
    state = CallState();
    state.active = true;
    state.name = name;
    com_.error_number = 0;
    com_.call_failed = 0;
    com_.function_request = 0;
    iop_.error_word = 0;
    std::memset(cha1_.message_buffer, 0, sizeof cha1_.message_buffer);
    std::memset(cha1_.function_name, 0, sizeof cha1_.function_name);
    std::strncpy(cha1_.function_name, name.c_str(), sizeof cha1_.function_name - 1);
    intervem_.variable_count = 0;
    std::memset(intervem_.output_variable, 0, sizeof intervem_.output_variable);
    reset_arena();
}

void restore_int_views() {
    for (const IntView &view : state.int_views) {
        // Backwards: double k covers the integers 2k-1 and 2k, which lie at
        // or beyond integer k, so no integer is overwritten before it is read.
        const int ints = view.il + 4;
        const int doubles = sadr(view.il + 4);
        for (int k = view.count - 1; k >= 0; --k)
            stk(doubles + k) = double(istk(ints + k));
        istk(view.il) = view.type_word;
        istk(view.il + 3) = 0;
    }
    state.int_views.clear();
}

VemError call_error() {
    int code = com_.error_number != 0 ? com_.error_number : 999;
    std::string message;
    if (!state.host_message.empty()) {
        message = state.host_message;
    } else if (code == 999 || code == 9999) {
        message = trimmed(message_buffer_text());
        if (message.empty()) {
            message = trimmed(state.printed);
            if (!message.empty())
                state.pending.clear(); // it is the message now: say it once
        }
        if (message.empty())
            message = error_message(code, state.name.empty() ? "" : state.name + " failed");
    } else {
        std::string detail;
        if (names_argument(code) && iop_.error_word > 0)
            detail = "argument " + std::to_string(iop_.error_word);
        if (code == 17 && iop_.error_word > 0)
            detail = std::to_string(iop_.error_word) + " more doubles needed";
        message = error_message(code, detail);
        // A wrong argument count says whose, for the operator and function
        // gateways too: sum(mp(A), "r") is "sum: wrong number of ...".
        const bool count_error = code == 39 || code == 41;
        if (!state.name.empty() && (state.name_in_messages || count_error))
            message = state.name + ": " + message;
    }
    return VemError(code, message);
}

void end_call() {
    std::string pending;
    pending.swap(state.pending);
    state = CallState();
    clear_arena();
    console_write(pending);
}

int fail_exception(const char *what) noexcept {
    try {
        if (!com_.call_failed && state.host_message.empty())
            state.host_message = state.name + ": the plug-in failed: " + what;
    } catch (...) {
        // No memory for the message: the code alone must do.
    }
    int code = 999;
    error_(&code);
    return 0;
}

int fail_check(int code, const std::string &message) {
    if (!com_.call_failed && state.host_message.empty())
        state.host_message = message;
    error_(&code);
    return 0;
}

} // namespace vembra::detail
