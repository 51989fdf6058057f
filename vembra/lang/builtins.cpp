// builtins.cpp -- the registry of builtins and the shared argument checks.
#include "builtins.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace vembra::lang {

namespace {

const std::unordered_map<std::string_view, const Builtin *> &registry() {
    static const auto table = [] {
        std::unordered_map<std::string_view, const Builtin *> m;
        for (const Builtin *t : {matrix_builtins(), reduce_builtins(), math_builtins(), text_builtins(),
                                 file_builtins(), check_builtins(), system_builtins(), maxplus_builtins(),
                                 mpfile_builtins(), graphgen_builtins(), gui_builtins(), vemglist_builtins(),
                                 threads_builtins()})
            for (const Builtin *b = t; b->name; ++b) m.emplace(b->name, b);
        return m;
    }();
    return table;
}

} // namespace

const Builtin *find_builtin(const std::string &name) {
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

std::vector<const Builtin *> all_builtins() {
    std::vector<const Builtin *> v;
    for (auto &kv : registry()) v.push_back(kv.second);
    std::sort(v.begin(), v.end(), [](const Builtin *a, const Builtin *b) {
        return std::string_view(a->name) < std::string_view(b->name);
    });
    return v;
}

void want_args(const CallContext &c, int lo, int hi) {
    int n = int(c.args.size());
    if (n >= lo && n <= hi) return;
    std::string expected = lo == hi ? std::to_string(lo) : std::to_string(lo) + " to " + std::to_string(hi);
    raise_arg_count(c.name, expected);
}

void want_outputs(const CallContext &c, int hi) {
    if (c.nargout <= hi) return;
    throw VemError(kErrOutputCount, c.name + ": wrong number of output arguments: at most " +
                                        std::to_string(hi) + " expected");
}

void dims_argument(const CallContext &c, std::int64_t &rows, std::int64_t &cols) {
    want_args(c, 0, 2);
    if (c.args.empty()) {
        rows = cols = 1;
    } else if (c.args.size() == 2) {
        rows = arg_int(c.args[0], c.name, 1, 0, 0x7fffffff);
        cols = arg_int(c.args[1], c.name, 2, 0, 0x7fffffff);
    } else {
        const Value &a = c.args[0];
        if (a.kind == Kind::List || a.kind == Kind::TList || a.rows < 0)
            raise_arg_type(c.name, 1, "a matrix or its sizes");
        {
            // zeros(A) has the size of A, whatever A holds.
            rows = a.rows;
            cols = a.cols;
        }
    }
    check_size(rows, cols);
}

} // namespace vembra::lang
