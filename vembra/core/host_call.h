// host_call.h -- how the interpreter reaches the plug-ins.
//
// Every call lays its operands on the arena, sets the host words, calls the
// plug-in's gateway, reads the results back into Values and clears the
// arena, on success and on failure alike.  Failures surface as VemError.
#pragma once

#include "value.h"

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
// shared library exporting `vembra_plugin`).  Returns the names loaded.
std::vector<std::string> load_plugins(const std::string &dir);
// Loads one plug-in file; throws VemError on failure.
void load_plugin_file(const std::string &path);

// A row of a plug-in table, known by its host name.
struct TableFunction {
    std::string host_name;
    std::string plugin;
    std::string gateway_name;
    int (*gateway)(void) = nullptr;
    int row = 0;
};

const TableFunction *find_table_function(const std::string &host_name);
std::vector<TableFunction> table_functions(); // for help()

// A named option of a call: f(a, gmode="new").
using NamedArg = std::pair<std::string, Value>;

// Runs a table row with the given inputs; returns the outputs the row
// named (at most nlhs; a row that names none returns none).
std::vector<Value> call_table_function(const TableFunction &fn,
                                       const std::vector<Value> &inputs,
                                       const std::vector<NamedArg> &options,
                                       int nlhs);

// ---- algebra routing ----------------------------------------------------

// Operator `code` (HOST.md routing codes: 1 [a,b], 2 insertion, 3
// extraction, 4 [a;b], 5 range, 6 +, 7 -, 8 *, 9 /, 10 \, 11 ==, 12 <>,
// 13 <, 14 >, 15 <=, 16 >=, 17 ', 18 ^, 31 .+) where an operand carries an
// algebra code.  For insertion, `target` is the named variable changed in
// place (operands then are indices and the inserted value).
struct OperatorCall {
    int code = 0;
    std::vector<Value> operands;
    Value *target = nullptr;     // insertion / deletion target, changed in place
    bool feeds_for_loop = false; // range that feeds a for loop
};
Value call_algebra_operator(OperatorCall &call);

// Builtin `function_number` of the element-wise gateway (1 abs ... 39
// display) on arguments of which at least one carries an algebra code.
std::vector<Value> call_algebra_function(int function_number,
                                         const std::vector<Value> &args,
                                         int nlhs);

// True when a loaded plug-in provides the gateway of that name.
bool have_gateway(const std::string &name);

// ---- console -------------------------------------------------------------

// All console output of the host and the plug-ins goes through here so
// that the display can be captured (tests) or stopped.
void console_write(const std::string &text);

} // namespace vembra
