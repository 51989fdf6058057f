// console.cpp -- the one road of console output, so that tests can
// capture it and the order of host and plug-in output stays right.
#include "vembra/core/host_call.h"

#include "vembra/core/call_state.h"

#include <cstdio>

namespace vembra {

namespace {
ConsoleCapture *innermost = nullptr;

void write_raw(const std::string &text) {
    if (text.empty())
        return;
    if (innermost != nullptr) {
        innermost->append(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace

void console_write(const std::string &text) {
    // Text a running call printed with vemprint goes first, so the order
    // on the console is the order of the calls.
    std::string &pending = detail::call_state().pending;
    if (!pending.empty()) {
        std::string earlier;
        earlier.swap(pending);
        write_raw(earlier);
    }
    write_raw(text);
}

ConsoleCapture::ConsoleCapture() : outer_(innermost) { innermost = this; }

ConsoleCapture::~ConsoleCapture() {
    // Captures end in the reverse order of their start; tolerate a
    // misuse without leaving a dangling pointer behind.
    if (innermost == this)
        innermost = outer_;
}

} // namespace vembra
