// result_room.cpp -- results written straight into a Value's buffer.
//
// A gateway that makes a large full matrix may ask for room outside the
// stack; the reader then moves that buffer into the Value instead of
// copying the data off the stack (for a sum of two 2048 x 2048 matrices
// the copy cost more than half of the sum itself).
#include "host/libvembra.h"
#include "vembra/core/arena.h"
#include "vembra/core/call_state.h"

#include <new>

namespace {

// Below this the copy off the stack costs less than a buffer of its own.
constexpr long long kSmallestRoom = 1024;

} // namespace

extern "C" double *vembra_result_room(int number, long long count) {
    using vembra::detail::call_state;
    auto &state = call_state();
    // No larger than the arena itself: a call's memory stays bounded by
    // the room the user gave (stacksize), as when results lay there.
    if (!state.active || count < kSmallestRoom || count > (long long)stack_.size)
        return nullptr;
    if (number < 1 || number >= VEMBRA_MAXVARS)
        return nullptr;
    const int l = variable_start(number);
    if (l < 1 || l > stack_.size)
        return nullptr;
    try {
        state.room.resize(std::size_t(count)); // unset: the gateway writes every double
    } catch (const std::bad_alloc &) {
        state.room = vembra::Doubles();
        state.room_il = 0;
        return nullptr;
    }
    state.room_il = iadr(l);
    return state.room.data();
}

namespace vembra {

bool take_result_room(int il, std::int64_t count, Doubles &out) {
    auto &state = detail::call_state();
    if (state.room_il == 0 || state.room_il != il || std::int64_t(state.room.size()) != count)
        return false;
    out = std::move(state.room);
    state.room = Doubles();
    state.room_il = 0;
    return true;
}

} // namespace vembra
