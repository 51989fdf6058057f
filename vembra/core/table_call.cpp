// table_call.cpp -- running one row of a plug-in's function table.
#include "vembra/core/host_call.h"

#include "host/libvembra.h"
#include "vembra/core/arena.h"
#include "vembra/core/call_frame.h"

#include <exception>
#include <set>

namespace vembra {

namespace detail {

// Runs the gateway and turns an exception from it into a failed call, so that callers have one
// result to test. Success is read from com_.call_failed; the gateway's own return value is
// ignored. After false, the caller uses raise to throw the error.
bool CallFrame::run(int (*gateway)(void)) {
    if (gateway == nullptr) {
        int code = 999;
        call_state().host_message = call_state().name + ": the plug-in gives no gateway";
        error_(&code);
        return false;
    }
    try {
        gateway();
    } catch (const std::exception &e) {
        // If the call had already failed before the exception, the message recorded then is kept,
        // as it is nearer to the cause.
        if (!com_.call_failed)
            call_state().host_message = call_state().name + ": the plug-in failed: " + e.what();
        int code = 999;
        error_(&code);
    } catch (...) {
        if (!com_.call_failed)
            call_state().host_message = call_state().name + ": the plug-in failed with an unknown exception";
        int code = 999;
        error_(&code);
    }
    return com_.call_failed == 0;
}

void CallFrame::raise() { throw call_error(); }

} // namespace detail

namespace {

std::vector<Value> run_table_function(const TableFunction &fn, const std::vector<Value> &inputs,
                                      const std::vector<NamedArg> &options, int nlhs) {
    // This check and the one for repeated options come before the frame is made and anything is
    // laid on the arena.
    if (nlhs > VEMBRA_MAXOUT)
        throw VemError(41, fn.host_name + ": " + error_message(41) + ": at most " +
                               std::to_string(VEMBRA_MAXOUT) + " can be named");
    std::set<std::string> seen;
    for (const NamedArg &option : options)
        if (!seen.insert(option.first).second)
            throw VemError(999, fn.host_name + ": option \"" + option.first + "\" is given twice");

    detail::CallFrame frame(fn.host_name);
    auto &state = detail::call_state();
    state.name_in_messages = true;
    state.positional = int(inputs.size());
    for (const NamedArg &option : options)
        state.option_names.push_back(option.first);
    // The sizes are summed so that room is asked for once, before the first push: room_for drops
    // the parked matrices if the values would run into them.
    std::int64_t laid = values_doubles(inputs);
    for (const NamedArg &option : options)
        laid += value_doubles(option.second);
    room_for(laid);
    // Inputs come first and options after them, in the order of option_names. Two inputs and one
    // option give positional 2 and rhs_count 3, the option being the last variable.
    for (const Value &v : inputs)
        push_value(v);
    for (const NamedArg &option : options)
        push_value(option.second);
    state.inputs = vstk_.stack_top;
    state.highest = vstk_.stack_top;

    com_.function_number = fn.row;
    com_.rhs_count = vstk_.stack_top;
    com_.lhs_count = nlhs < 1 ? 1 : nlhs; // as such hosts do: one at least
    // Kept in a local because com_ is shared with the gateway, which runs before the outputs are
    // counted.
    const int requested = com_.lhs_count;

    if (!frame.run(fn.gateway))
        frame.raise();
    detail::restore_int_views();

    std::vector<Value> outputs;
    for (int k = 1; k <= requested && k <= VEMBRA_MAXOUT; ++k) {
        const int variable = output_variable(k);
        // The first zero ends the outputs, so the results have no gaps.
        if (variable == 0)
            break;
        if (variable < 1 || variable > state.highest)
            throw VemError(999, fn.host_name + ": the plug-in names variable " + std::to_string(variable) +
                                    " as output " + std::to_string(k) + ", but no such variable exists");
        outputs.push_back(read_value(variable, fn.host_name));
    }
    // Asking for 3 results when the gateway named 2 fails with "at most 2 available". A gateway
    // that named none is not an error, whatever nlhs is: the caller gets an empty vector.
    if (!outputs.empty() && nlhs > int(outputs.size()))
        throw VemError(41, fn.host_name + ": " + error_message(41) + ": at most " +
                               std::to_string(outputs.size()) + " available");
    return outputs;
}

} // namespace

std::vector<Value> call_table_function(const TableFunction &fn, const std::vector<Value> &inputs,
                                       const std::vector<NamedArg> &options, int nlhs) {
    return with_room([&] { return run_table_function(fn, inputs, options, nlhs); });
}

} // namespace vembra
