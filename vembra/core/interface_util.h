// interface_util.h -- the work behind getrhsvar_, getlistrhsvar_,
// get_optionals and createvar_: reading a variable with a type letter
// (converting in place where the letter asks) and laying a new one.
#pragma once

#include <string>

namespace vembra::iface {

// A name given with its hidden length (stops at a NUL, drops blanks).
std::string c_name(const char *name, unsigned long len);
// The running function's name, for messages.
std::string function_name();
// First letter of a type argument ('\0' when none).
char letter(const char *type, unsigned long len);
// "argument 3" or "option \"window\"" for call variable k.
std::string arg_label(int k);
// "item 5 of argument 1".
std::string item_label(int k, int item);
std::string shape_text(int rows, int columns);

// Header of call variable k after following a reference; reports and
// returns false when the header lies outside the arena.
bool value_header(int k, int *il);
// Header of item `item` (1-based) of the list whose header is at il.
bool list_item_header(int k, int il, int item, int *item_il);
// Reads the value at il (belonging to variable k) as letter `type`;
// fills m, n and lr as getrhsvar_ documents.
int read_as(int k, int il, char type, const std::string &label, int *m, int *n, int *lr);
// createvar_ for variable k.
int create_variable(int k, char type, int m, int n, int *lr);

} // namespace vembra::iface
