// builtins_files.cpp -- files and the environment: save load exec tempdir
// getenv.
#include "builtins.h"

#include "lexer.h"
#include "savefile.h"

#include <cctype>
#include <cstdlib>

namespace vembra::lang {

namespace {

// Guards load: a name read from a file must have the form of an identifier before it becomes a
// variable. "_x2" passes, "2x" fails on its first character and "a-b" in the loop.
bool valid_name(const std::string &n) {
    // The empty test comes first because n[0] is examined next. The cast matters: passing a
    // negative char to isalpha is undefined.
    if (n.empty() || !(std::isalpha((unsigned char)n[0]) || n[0] == '_')) return false;
    for (char c : n)
        if (!(std::isalnum((unsigned char)c) || c == '_')) return false;
    return !is_keyword(n);
}

// Each builtin below calls this before it looks at its arguments, so tempdir and getenv are
// refused along with the file operations.
void need_files(const Interpreter &in, const CallContext &c) {
    if (!in.files_allowed()) throw VemError(kErrFile, c.name + ": files are not available here");
}

// save(path) saves every variable; save(path, "A", "B") the ones named.
std::vector<Value> bi_save(Interpreter &in, CallContext &c) {
    need_files(in, c);
    if (c.args.empty()) raise_arg_count(c.name, "at least 1");
    std::string path = arg_string(c.args[0], c.name, 1);
    std::vector<std::string> names;
    for (size_t k = 1; k < c.args.size(); ++k) {
        const Value &a = c.args[k];
        if (!is_string(a)) raise_arg_type(c.name, int(k) + 1, "a variable name");
        // A string matrix contributes all its elements, so one argument can name several
        // variables.
        for (auto &s : a.strs) names.push_back(s);
    }
    // The argument count decides this, not an empty names list: everything is saved only when the
    // path stands alone.
    if (c.args.size() == 1) names = in.variable_names();
    std::vector<NamedValue> vars;
    for (auto &n : names) {
        const Value *v = in.find_variable(n);
        // Thrown while collecting, before save_file runs, so an undefined name leaves the target
        // file untouched.
        if (!v) throw VemError(kErrUndefined, "save: undefined variable: " + n);
        vars.emplace_back(n, *v);
    }
    save_file(path, vars);
    return {};
}

// load(path) defines every saved variable; load(path, "A", ...) only those.
std::vector<Value> bi_load(Interpreter &in, CallContext &c) {
    need_files(in, c);
    if (c.args.empty()) raise_arg_count(c.name, "at least 1");
    std::string path = arg_string(c.args[0], c.name, 1);
    std::vector<NamedValue> vars = load_file(path);
    // Every name in the file is checked, even those not asked for; one bad name refuses the whole
    // load.
    for (auto &nv : vars)
        if (!valid_name(nv.first)) throw VemError(kErrFile, "load: '" + nv.first + "' in '" + path + "' is no variable name");
    std::vector<std::string> wanted;
    for (size_t k = 1; k < c.args.size(); ++k) wanted.push_back(arg_string(c.args[k], c.name, int(k) + 1));
    for (auto &w : wanted) {
        bool found = false;
        for (auto &nv : vars) found = found || nv.first == w;
        if (!found) throw VemError(kErrUndefined, "load: '" + w + "' is not in '" + path + "'");
    }
    // Defined only after the whole file has been read and checked.
    for (auto &nv : vars) {
        // With no names requested, take starts true and each variable is defined.
        bool take = wanted.empty();
        for (auto &w : wanted) take = take || w == nv.first;
        if (take) in.set_variable(nv.first, std::move(nv.second));
    }
    return {};
}

std::vector<Value> bi_exec(Interpreter &in, CallContext &c) {
    need_files(in, c);
    want_args(c, 1, 1);
    in.run_file(arg_string(c.args[0], c.name, 1));
    return {};
}

std::vector<Value> bi_tempdir(Interpreter &in, CallContext &c) {
    need_files(in, c);
    want_args(c, 0, 0);
    const char *t = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return one(string_scalar(t && *t ? t : "/tmp"));
}

// getenv(name[, default]): error 36 when unset and no default is given.
std::vector<Value> bi_getenv(Interpreter &in, CallContext &c) {
    need_files(in, c);
    want_args(c, 1, 2);
    std::string name = arg_string(c.args[0], c.name, 1);
    const char *v = std::getenv(name.c_str());
    // A variable that is set but empty returns the empty string, not the default.
    if (v) return one(string_scalar(v));
    // The default is handed back as given, whatever its type.
    if (c.args.size() == 2) return one(c.args[1]);
    raise(kErrWrongValue, "getenv: the environment variable " + name + " is not set");
}

// The null row marks the end, since file_builtins returns a bare pointer without a count.
const Builtin kTable[] = {
    {"save", bi_save, "save(path, \"A\", ...): writes variables (all when none is named) to a file"},
    {"load", bi_load, "load(path, \"A\", ...): defines the variables saved in a file"},
    {"exec", bi_exec, "exec(path): runs a script file in the current scope"},
    {"tempdir", bi_tempdir, "tempdir(): the directory for temporary files"},
    {"getenv", bi_getenv, "getenv(name, default): an environment variable"},
    {nullptr, nullptr, nullptr},
};

} // namespace

const Builtin *file_builtins() { return kTable; }

} // namespace vembra::lang
