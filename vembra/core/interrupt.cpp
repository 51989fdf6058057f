// interrupt.cpp -- the host's interrupt flag.  The session's SIGINT
// handler raises it while a statement runs; the interpreter checks it
// between statements and loop rounds, and plug-ins read it in their long
// loops, so that Ctrl-C also stops a computation inside a plug-in.
#include "host/libvembra.h"
#include "vembra/core/call_state.h"

#include <csignal>

namespace {
// An int, as plug-ins read it through a plain pointer; written by a signal
// handler, so only single stores and loads of it happen.
volatile int g_interrupt = 0;
static_assert(sizeof(int) == sizeof(std::sig_atomic_t), "the flag is written by a signal handler");
} // namespace

extern "C" const volatile int *vembra_interrupt_flag(void) { return &g_interrupt; }

extern "C" void vembra_request_interrupt(void) { g_interrupt = 1; }

extern "C" int vembra_take_interrupt(void) {
    if (!g_interrupt)
        return 0;
    g_interrupt = 0;
    return 1;
}

extern "C" int vembra_fail_interrupted(void) {
    g_interrupt = 0;
    if (!com_.call_failed)
        vembra::detail::call_state().host_message = "interrupted";
    int code = 999;
    return error_(&code);
}
