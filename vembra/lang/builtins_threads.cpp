// builtins_threads.cpp -- tavolib_threads: the number of threads of the
// max-plus kernels (full and sparse products, closures, powers).
//
// The interpreter does not link tavolib: the builtin finds the kernels'
// exports in the loaded plug-ins by name.
#include "builtins.h"

#include "vembra/core/host_call.h"

#include <string>

namespace vembra::lang {

namespace {

using ThreadsFn = int (*)(void);
using SetThreadsFn = int (*)(int);

void *kernels_export(const char *symbol, const std::string &caller) {
    void *address = find_plugin_symbol(symbol);
    if (address == nullptr)
        raise(kErrUser, caller + ": the tavolib plug-in is not loaded (no " + symbol + ")");
    return address;
}

// tavolib_threads() gives the count; tavolib_threads(n) sets it (1 to 256;
// 0 goes back to the default: TAVOLIB_THREADS, else every processor the
// process may run on) and gives the count now in use.
std::vector<Value> bi_tavolib_threads(Interpreter &, CallContext &c) {
    want_args(c, 0, 1);
    want_outputs(c, 1);
    if (c.args.empty()) {
        auto threads = reinterpret_cast<ThreadsFn>(kernels_export("tavo_fast_threads", c.name));
        return one(real_scalar(threads()));
    }
    const std::int64_t n = arg_int(c.args[0], c.name, 1, 0, 256);
    auto set = reinterpret_cast<SetThreadsFn>(kernels_export("tavo_fast_set_threads", c.name));
    return one(real_scalar(set(int(n))));
}

const Builtin kTable[] = {
    {"tavolib_threads", bi_tavolib_threads,
     "tavolib_threads(n): threads of the max-plus products (full and sparse), closures and powers "
     "(0: the default, TAVOLIB_THREADS or every processor the process may use); "
     "tavolib_threads() reads it"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *threads_builtins() { return kTable; }

} // namespace vembra::lang
