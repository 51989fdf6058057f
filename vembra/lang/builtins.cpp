// builtins.cpp -- the registry of builtins and the shared argument checks.
#include "builtins.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace vembra::lang {

namespace {

// Every table of builtins with the group of help()'s list its entries
// belong to (help_groups() gives the order of the groups).  A new table
// is one line here.
struct GroupedTable {
    // A function rather than a pointer to the table, because each table is local to its own source
    // file and is reached through its accessor.
    const Builtin *(*table)();
    const char *group;
};
// The order matters if two tables hold the same name: registry() keeps the first one it meets. The
// group strings must be spelled as in help_groups().
const GroupedTable kTables[] = {
    {system_builtins, "language"},     {text_builtins, "language"},    {check_builtins, "language"},
    {matrix_builtins, "matrices"},     {reduce_builtins, "matrices"},  {math_builtins, "matrices"},
    {maxplus_builtins, "max-plus"},    {spectral_builtins, "max-plus"}, {trajectory_builtins, "max-plus"},
    {graphgen_builtins, "algorithms"},
    {threads_builtins, "algorithms"},  {gui_builtins, "graphs"},       {vemglist_builtins, "graphs"},
    {file_builtins, "files"},          {mpfile_builtins, "files"},
    {plot_builtins, "graphs"},       {exchange_builtins, "files"},
};

// Points into the static tables, which live as long as the program; nothing is copied or owned.
struct Entry {
    const Builtin *builtin;
    const char *group;
};

const std::unordered_map<std::string_view, Entry> &registry() {
    // Built once, at the first call, and read-only afterwards; the language makes this
    // initialization safe between threads. The keys are views of the names in the static tables,
    // so those names must not be temporaries.
    static const auto table = [] {
        std::unordered_map<std::string_view, Entry> m;
        for (const GroupedTable &t : kTables)
            for (const Builtin *b = t.table(); b->name; ++b) m.emplace(b->name, Entry{b, t.group});
        // The inner loop above stops at the entry whose name is null; a table without it would be
        // read past its end.
        return m;
    }();
    return table;
}

} // namespace

const std::vector<std::string> &help_groups() {
    static const std::vector<std::string> groups = {"language", "matrices", "max-plus",
                                                    "algorithms", "graphs", "files"};
    return groups;
}

const Builtin *find_builtin(const std::string &name) {
    // An unknown name gives nullptr, so callers can go on to report it or look elsewhere.
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second.builtin;
}

std::string builtin_group(const Builtin *b) {
    // Looked up by name, not by pointer, so a Builtin that is in no table gives an empty group.
    auto it = registry().find(b->name);
    return it == registry().end() ? std::string() : it->second.group;
}

std::vector<const Builtin *> all_builtins() {
    std::vector<const Builtin *> v;
    for (auto &kv : registry()) v.push_back(kv.second.builtin);
    // The map has no useful order of its own. Names are compared as bytes, so capitals come before
    // small letters.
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
    // There is no lower bound: a call that asks for no result passes even when the builtin returns
    // one.
    if (c.nargout <= hi) return;
    throw VemError(kErrOutputCount, c.name + ": wrong number of output arguments: at most " +
                                        std::to_string(hi) + " expected");
}

void dims_argument(const CallContext &c, std::int64_t &rows, std::int64_t &cols) {
    want_args(c, 0, 2);
    if (c.args.empty()) {
        // No arguments means a single element, 1 by 1.
        rows = cols = 1;
    } else if (c.args.size() == 2) {
        // The upper bound is the largest 32-bit int; zero is allowed and gives an empty matrix.
        rows = arg_int(c.args[0], c.name, 1, 0, 0x7fffffff);
        cols = arg_int(c.args[1], c.name, 2, 0, 0x7fffffff);
    } else {
        const Value &a = c.args[0];
        // Lists have no matrix size to copy, and negative rows mark special values such as the
        // sizeless identity, so neither can serve as a model.
        if (a.kind == Kind::List || a.kind == Kind::TList || a.rows < 0)
            raise_arg_type(c.name, 1, "a matrix or its sizes");
        {
            // zeros(A) has the size of A, whatever A holds.
            rows = a.rows;
            cols = a.cols;
        }
    }
    // Each form ends here, since two sizes that are fine alone may be too large as a product.
    check_size(rows, cols);
}

} // namespace vembra::lang
