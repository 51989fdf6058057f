// print.cpp -- the printing and failing calls of the interface: vemprint,
// Vemstring, Vemerror and cerro.
//
// During a call, vemprint text is held back until the call ends (or the
// next console output), so that when it turns out to be the message of a
// failed call (error_(999) after vemprint) the user sees it once, as the
// error, instead of twice.
#include "host/libvembra.h"
#include "vembra/core/call_state.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

std::string format_text(const char *format, va_list args) {
    if (format == nullptr)
        return "";
    va_list copy;
    va_copy(copy, args);
    char small[512];
    const int needed = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (needed < 0)
        return "";
    if (std::size_t(needed) < sizeof small)
        return std::string(small, std::size_t(needed));
    std::string text(std::size_t(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(std::size_t(needed));
    return text;
}

void print_text(const std::string &text) {
    auto &state = vembra::detail::call_state();
    if (!state.active) {
        vembra::console_write(text);
        return;
    }
    state.printed += text;
    state.pending += text;
}

// The message of a failing call, unless the call failed already (then
// the text is only printed).
void fail_with(int code, const std::string &text) {
    auto &state = vembra::detail::call_state();
    if (com_.call_failed || !state.active) {
        print_text(text);
        if (!state.active)
            return;
    } else {
        std::string message = text;
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
            message.pop_back();
        state.host_message = message.empty() ? text : message;
    }
    error_(&code);
}

} // namespace

extern "C" void vemprint(const char *format, ...) {
    va_list args;
    va_start(args, format);
    try {
        print_text(format_text(format, args));
    } catch (...) {
        // Without memory for the text there is nothing to print.
    }
    va_end(args);
}

extern "C" int Vemstring(const char *text) {
    if (text == nullptr)
        return 0;
    return vembra::detail::guarded([&]() -> int {
        print_text(text);
        return 0;
    });
}

extern "C" int Vemerror(int code, const char *format, ...) {
    va_list args;
    va_start(args, format);
    int result = vembra::detail::guarded([&]() -> int {
        fail_with(code, format_text(format, args));
        return 0;
    });
    va_end(args);
    return result;
}

extern "C" int cerro(const char *message) {
    return vembra::detail::guarded([&]() -> int {
        fail_with(999, message != nullptr ? message : "");
        return 0;
    });
}
