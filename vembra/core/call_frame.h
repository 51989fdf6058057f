// call_frame.h -- one plug-in call from start to end: the state is begun
// on construction and ended (arena emptied, pending output printed) on
// every path by the destructor; the gateway runs inside `run`, which
// stops any C++ exception a faulty plug-in lets out.
#pragma once

#include "vembra/core/call_state.h"

#include <string>

namespace vembra::detail {

class CallFrame {
public:
    explicit CallFrame(const std::string &name) {
        try {
            begin_call(name);
        } catch (...) {
            end_call();
            throw;
        }
    }
    ~CallFrame() { end_call(); }
    CallFrame(const CallFrame &) = delete;
    CallFrame &operator=(const CallFrame &) = delete;

    // Calls the gateway; returns true when the call did not fail.
    bool run(int (*gateway)(void));
    // Throws the failure of the call as VemError.
    [[noreturn]] void raise();
};

} // namespace vembra::detail
