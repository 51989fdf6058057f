// builtins.h -- what the builtins_*.cpp files share.
//
// Each file keeps a static table of {name, function, one-line help}
// ending in a null entry; builtins.cpp joins the tables.
#pragma once

#include "errors.h"
#include "interp.h"
#include "values.h"

namespace vembra::lang {

const Builtin *matrix_builtins();
const Builtin *reduce_builtins();
const Builtin *math_builtins();
const Builtin *text_builtins();
const Builtin *file_builtins();
const Builtin *check_builtins();
const Builtin *system_builtins();
const Builtin *maxplus_builtins();
const Builtin *mpfile_builtins();
const Builtin *graphgen_builtins();
const Builtin *threads_builtins();
const Builtin *gui_builtins();
const Builtin *vemglist_builtins();
const Builtin *spectral_builtins();
const Builtin *trajectory_builtins();
const Builtin *plot_builtins();
const Builtin *exchange_builtins();

// help() (builtins_help.cpp).
std::vector<Value> bi_help(Interpreter &in, CallContext &c);

// The groups of help()'s list, in order, and the group of a builtin (by
// the table it comes from, see builtins.cpp).
const std::vector<std::string> &help_groups();
std::string builtin_group(const Builtin *b);

// Error 39 unless lo <= number of arguments <= hi.
void want_args(const CallContext &c, int lo, int hi);
// Error 41 unless the call asks for at most `hi` results.
void want_outputs(const CallContext &c, int hi);

inline std::vector<Value> one(Value v) {
    std::vector<Value> out;
    out.push_back(std::move(v));
    return out;
}

// The dimensions given as (m, n), ([m n]) or (A) (the size of A).
void dims_argument(const CallContext &c, std::int64_t &rows, std::int64_t &cols);

} // namespace vembra::lang
