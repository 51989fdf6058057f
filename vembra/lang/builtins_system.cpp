// builtins_system.cpp -- the session: help who format lines stacksize list
// tlist lasterror error clear.
#include "builtins.h"

#include "host/libvembra.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace vembra::lang {

namespace {

std::vector<Value> bi_who(Interpreter &in, CallContext &c) {
    want_args(c, 0, 0);
    std::vector<std::string> names = in.variable_names();
    if (c.nargout > 0) {
        Value v = string_matrix(std::int64_t(names.size()), 1);
        for (size_t k = 0; k < names.size(); ++k) v.strs[k] = names[k];
        return one(v);
    }
    std::string out = "Variables:\n";
    for (auto &n : names) {
        const Value *v = in.find_variable(n);
        out += "  " + n + std::string(n.size() < 14 ? 14 - n.size() : 1, ' ') + kind_name(*v) + " " + shape_of(*v) + "\n";
    }
    console_write(out);
    return {};
}

// format("v" | "e"), format(n), format("v" | "e", n); format() returns
// [mode, digits] (mode 1 variable, 0 exponent).
std::vector<Value> bi_format(Interpreter &, CallContext &c) {
    want_args(c, 0, 2);
    if (c.args.empty()) {
        Value v = real_matrix(1, 2);
        v.re = {double(iop_.display_mode == 1 ? 1 : 0), double(iop_.display_maxc)};
        return one(v);
    }
    int mode = iop_.display_mode, maxc = iop_.display_maxc;
    size_t k = 0;
    if (is_string(c.args[0])) {
        std::string m = arg_string(c.args[0], c.name, 1);
        if (m == "v") mode = 1;
        else if (m == "e") mode = 0;
        else raise(kErrWrongValue, "format: the form must be \"v\" or \"e\"");
        k = 1;
    }
    if (k < c.args.size()) maxc = int(arg_int(c.args[k], c.name, int(k) + 1, 2, 25));
    else if (k == 0) raise_arg_type(c.name, 1, "\"v\", \"e\" or a number of digits");
    if (c.args.size() > k + 1) raise_arg_count(c.name, "0 to 2");
    iop_.display_mode = mode;
    iop_.display_maxc = maxc;
    return {};
}

// lines(ll) or lines(0, ll) sets the display line length; lines() returns it.
std::vector<Value> bi_lines(Interpreter &, CallContext &c) {
    want_args(c, 0, 2);
    if (c.args.empty()) return one(real_scalar(iop_.line_length));
    const Value &ll = c.args.size() == 2 ? c.args[1] : c.args[0];
    iop_.line_length = int(arg_int(ll, c.name, int(c.args.size()), 20, 100000));
    return {};
}

std::vector<Value> bi_stacksize(Interpreter &, CallContext &c) {
    want_args(c, 0, 1);
    if (c.args.empty()) return one(real_scalar(double(stack_size())));
    set_stack_size(arg_int(c.args[0], c.name, 1, 0, std::int64_t(1) << 40));
    return {};
}

std::vector<Value> bi_list(Interpreter &, CallContext &c) { return one(list_value(c.args)); }

// tlist(["type", "f1", ...], v1, ...): field k + 1 of the names is item k.
std::vector<Value> bi_tlist(Interpreter &, CallContext &c) {
    if (c.args.empty()) raise_arg_count(c.name, "at least 1");
    const Value &names = c.args[0];
    if (!is_string(names) || names.numel() < 1) raise_arg_type(c.name, 1, "a row of strings (type name, field names)");
    if (c.args.size() > size_t(names.numel()))
        raise(kErrWrongValue, "tlist: more values than field names");
    Value n = names;
    n.rows = 1;
    n.cols = int(names.numel());
    std::vector<Value> items = c.args;
    items[0] = n;
    return one(tlist_value(std::move(items)));
}

// lasterror(): list(message, N) of the last error caught; [msg, n] =
// lasterror() gives them apart.  ("", 0) before any error.
std::vector<Value> bi_lasterror(Interpreter &in, CallContext &c) {
    want_args(c, 0, 0);
    want_outputs(c, 2);
    Value msg = string_scalar(in.last_error_message), num = real_scalar(in.last_error_code);
    if (c.nargout == 2) return {msg, num};
    return one(list_value({msg, num}));
}

// error(message[, N]): raises error N (default 999) with the message.
std::vector<Value> bi_error(Interpreter &, CallContext &c) {
    want_args(c, 1, 2);
    std::string msg = arg_string(c.args[0], c.name, 1);
    int code = c.args.size() == 2 ? int(arg_int(c.args[1], c.name, 2, 1, 1000000)) : int(kErrUser);
    throw VemError(code, msg);
}

// clear() removes every variable of the current scope; clear("A", ...) those.
std::vector<Value> bi_clear(Interpreter &in, CallContext &c) {
    if (c.args.empty()) {
        for (auto &n : in.variable_names()) in.remove_variable(n);
        return {};
    }
    for (size_t k = 0; k < c.args.size(); ++k) in.remove_variable(arg_string(c.args[k], c.name, int(k) + 1));
    return {};
}

// The stopwatch of tic()/toc() and the processor time of timer(): one each
// for the session, as the interpreter runs one statement at a time.
struct Clocks {
    bool started = false;
    std::chrono::steady_clock::time_point tic;
    double last_cpu = 0; // seconds, at the previous timer()
};
Clocks &clocks() {
    static Clocks c;
    return c;
}

double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// tic(): starts the stopwatch.
std::vector<Value> bi_tic(Interpreter &, CallContext &c) {
    want_args(c, 0, 0);
    want_outputs(c, 0);
    clocks().started = true;
    clocks().tic = std::chrono::steady_clock::now();
    return {};
}

// toc(): the seconds since the last tic() (wall clock).
std::vector<Value> bi_toc(Interpreter &, CallContext &c) {
    want_args(c, 0, 0);
    want_outputs(c, 1);
    if (!clocks().started) raise(kErrUser, "toc: start the stopwatch with tic() first");
    const std::chrono::duration<double> d = std::chrono::steady_clock::now() - clocks().tic;
    return one(real_scalar(d.count()));
}

// timer(): the processor seconds the session used since the previous
// timer() (since its start for the first call).
std::vector<Value> bi_timer(Interpreter &, CallContext &c) {
    want_args(c, 0, 0);
    want_outputs(c, 1);
    const double now = cpu_seconds();
    const double used = now - clocks().last_cpu;
    clocks().last_cpu = now;
    return one(real_scalar(used));
}

// quit() / exit(n): ends the program with status n (default 0).
std::vector<Value> bi_quit(Interpreter &, CallContext &c) {
    want_args(c, 0, 1);
    int status = c.args.empty() ? 0 : int(arg_int(c.args[0], c.name, 1, 0, 255));
    throw ExitRequest{status};
}

const Builtin kTable[] = {
    {"quit", bi_quit, "quit(n): ends the session (status n, default 0)"},
    {"exit", bi_quit, "exit(n): the same as quit(n)"},
    {"help", bi_help, "help(), help(\"group\"), help(\"name\"): the functions by group; one group; one entry"},
    {"who", bi_who, "who(): the variables with their kinds and sizes"},
    {"format", bi_format, "format(\"v\" | \"e\", digits): the display form of numbers"},
    {"lines", bi_lines, "lines(0, ll), lines(ll): the display line length"},
    {"stacksize", bi_stacksize, "stacksize(n): room of the plug-in call arena in doubles; stacksize() reads it"},
    {"list", bi_list, "list(a, b, ...): a list of values"},
    {"tlist", bi_tlist, "tlist([\"type\", \"f1\", ...], v1, ...): a typed list with named fields"},
    {"lasterror", bi_lasterror, "lasterror(): list(message, number) of the last error caught"},
    {"error", bi_error, "error(message, N): raises error N (default 999)"},
    {"tic", bi_tic, "tic(): starts the stopwatch that toc() reads"},
    {"toc", bi_toc, "toc(): the seconds since the last tic()"},
    {"timer", bi_timer, "timer(): the processor seconds used since the previous timer()"},
    {"clear", bi_clear, "clear(\"A\", ...): removes variables (all when none is named)"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *system_builtins() { return kTable; }

} // namespace vembra::lang
