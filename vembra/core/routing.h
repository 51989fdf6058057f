// routing.h -- the routing of max-plus operators and builtins, with the
// gateways passed in, so that tests can route through gateways of their
// own (the real ones are found in the loaded plug-ins by name).
#pragma once

#include "vembra/core/host_call.h"

#include <cstddef>

namespace vembra::detail {

struct Gateways {
    int (*matops)(void) = nullptr; // impmatops_: full max-plus operators
    int (*elm)(void) = nullptr;    // impelm_: builtins, hand-off group 6
    int (*spops)(void) = nullptr;  // impspops_: sparse max-plus operators
    int (*spelm)(void) = nullptr;  // impspelm_: sparse builtins, 3 = full
};

// How many plug-ins are loaded (grows only).
std::size_t loaded_plugin_count();

// The gateways of the loaded plug-ins (nullptr where none has one).
Gateways loaded_gateways();

// Host operator code -> the sparse gateway's code; 0 when the sparse
// gateway has none (the operands then go full at once).
int sparse_code(int code);

Value route_operator(OperatorCall &call, const Gateways &gateways);
std::vector<Value> route_function(int function_number, const std::vector<Value> &args, int nlhs,
                                  const Gateways &gateways);
std::vector<Value> route_sparse_function(int function_number, const std::vector<Value> &args, int nlhs,
                                         const Gateways &gateways);

} // namespace vembra::detail
