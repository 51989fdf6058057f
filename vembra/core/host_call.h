// host_call.h -- how the interpreter reaches the plug-ins.
//
// Every call lays its operands on the arena, sets the host words, calls the
// plug-in's gateway, reads the results back into Values and clears the
// arena, on success and on failure alike.  Failures surface as VemError.
#pragma once

#include "value.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vembra {

// Every failure the user sees: `error N: message`.
struct VemError : std::exception {
    int code;
    std::string message;
    VemError(int c, std::string m) : code(c), message(std::move(m)) {}
    const char *what() const noexcept override { return message.c_str(); }
};

// The standard text of host error number `code` (e.g. 8 "inconsistent
// addition"); `detail` is appended when non-empty.
std::string error_message(int code, const std::string &detail = "");

// ---- plug-ins ---------------------------------------------------------

// Loads every plug-in found in `dir` (tavolib, libvemgraph and any other
// shared library exporting `vembra_plugin`), in file-name order; other
// libraries are skipped, and a library already loaded adds nothing.
// Returns the names loaded.  Throws VemError for a missing folder, a
// library that cannot be opened, or a host name that a loaded plug-in
// already gives (the refused plug-in registers nothing).
std::vector<std::string> load_plugins(const std::string &dir);
// Loads one plug-in file; throws VemError on failure or when the file
// exports no `vembra_plugin`.
void load_plugin_file(const std::string &path);

// A row of a plug-in table, known by its host name.
struct TableFunction {
    std::string host_name;
    std::string plugin;
    std::string gateway_name;
    int (*gateway)(void) = nullptr;
    int row = 0;
    std::string help; // the plug-in's line of help, empty when it gives none
};

const TableFunction *find_table_function(const std::string &host_name);
std::vector<TableFunction> table_functions(); // for help()

// A named option of a call: f(a, gmode="new").
using NamedArg = std::pair<std::string, Value>;

// Runs a table row with the given inputs; the named options follow them
// as variables (rhs_count counts both), lhs_count is max(nlhs, 1).
// Returns the outputs the row named, at most max(nlhs, 1); a row that
// names none returns none; one that names fewer than nlhs is error 41.
// Every failure throws VemError; the arena is empty afterwards either way.
std::vector<Value> call_table_function(const TableFunction &fn,
                                       const std::vector<Value> &inputs,
                                       const std::vector<NamedArg> &options,
                                       int nlhs);

// ---- algebra routing ----------------------------------------------------

// Operator `code` (routing codes: 1 [a,b], 2 insertion, 3 extraction,
// 4 [a;b], 5 range, 6 +, 7 -, 8 *, 9 /, 10 \, 11 ==, 12 <>, 13 <, 14 >,
// 15 <=, 16 >=, 17 ', 18 ^, 31 .+) where an operand carries an algebra
// code.  Operands in the gateways' order:
//   insertion A(i) = B, A(i, j) = B: operands {i, B} or {i, j, B};
//     `target` is A, changed in place (the result is also returned);
//   extraction A(i), A(i, j): operands {i, A} or {i, j, A}, A last;
//   unary minus: one operand; range: {start, end} or {start, step, end}.
// The whole-range index `:` is an identity-shaped value (rows = cols = -1).
// A sparse max-plus operand goes to the sparse gateway first; when it
// declines, the sparse operands are made full and the full gateway runs.
// Failures throw VemError with the gateway's error number; with no
// plug-in providing the gateway, error 999 "max-plus values need the
// tavolib plug-in".
struct OperatorCall {
    int code = 0;
    std::vector<Value> operands;
    Value *target = nullptr;     // insertion / deletion target, changed in place
    bool target_only = false;    // insertion: return an empty value, not a copy of *target
    // Extraction: the matrix A, when given here instead of as the last
    // operand (a named variable is then not copied to be indexed).
    const Value *source = nullptr;
    bool feeds_for_loop = false; // range that feeds a for loop
    // Operands that are named variables, given instead of `operands` (an
    // operator on them copies neither): dense real max-plus ones with +,
    // .+, * or ' are passed by reference and stay parked on the arena
    // (arena.h); anything else is copied into `operands` first.  They
    // must live, unchanged, until the call returns.
    std::vector<const Value *> named;
};
Value call_algebra_operator(OperatorCall &call);

// Builtin `function_number` of the element-wise gateway (1 abs ... 39
// display) on arguments of which at least one carries an algebra code.
// Returns the results the gateway left (at most max(nlhs, 1)); a result
// slot left without a value (type word 0) is not returned.
std::vector<Value> call_algebra_function(int function_number,
                                         const std::vector<Value> &args,
                                         int nlhs);
// Function `function_number` of the sparse function gateway impspelm_
// (1 sparse, 2 spget, 3 full, 4 save, 5 load) on max-plus arguments.
std::vector<Value> call_sparse_function(int function_number,
                                        const std::vector<Value> &args,
                                        int nlhs);
// Operation `code` of the sparse operator gateway impspops_ called with
// several results (code 36, the product with maximising entries): the
// results it leaves, at most max(nlhs, 1).  A declined call is error 43.
std::vector<Value> call_sparse_operator(int code, const std::vector<Value> &args, int nlhs);

// True when a loaded plug-in provides the gateway of that name.
bool have_gateway(const std::string &name);

// Plug-ins of the default search: the folders of `plugins_option` (the
// interpreter's --plugins, ':'-separated) when given, else those of the
// VEMBRA_PLUGINS environment variable, else the build tree's plug-in
// folder when it holds plug-ins, else the install tree's.  Returns the
// names loaded; throws VemError when a folder or a plug-in fails.
std::vector<std::string> load_default_plugins(const std::string &plugins_option = "");
// Names of the plug-ins loaded so far, in load order.
std::vector<std::string> loaded_plugins();

// Looks `name` up (dlsym) in the loaded plug-ins, in load order; nullptr
// when none exports it.  Host builtins use it to reach plug-in exports
// (such as the random graph generators) without linking the plug-in.
void *find_plugin_symbol(const std::string &name);

// ---- the arena -------------------------------------------------------------

// Room of the call arena in doubles (the language's stacksize(n)); the
// default holds 10^7 doubles.  Changing it is allowed only between calls
// and for sizes of 32 to 268435455 doubles; otherwise VemError.  The
// memory is taken at the next call.
void set_stack_size(std::int64_t doubles);
std::int64_t stack_size();

// ---- console -------------------------------------------------------------

// All console output of the host and the plug-ins goes through here so
// that the display can be captured (tests) or stopped.
void console_write(const std::string &text);

// While a ConsoleCapture lives, console_write appends to it instead of
// writing on stdout (the innermost capture wins).  Output the plug-ins
// print with vemprint or basout_ is captured too; raw printf of the
// algorithms' traces is not.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    const std::string &text() const { return text_; }
    void clear() { text_.clear(); }
    void append(const std::string &more) { text_ += more; }

private:
    std::string text_;
    ConsoleCapture *outer_;
};

} // namespace vembra
