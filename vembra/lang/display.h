// display.h -- how values look on the console.
//
// The display words of iop_ govern numbers: display_mode 1 is the
// variable form (shortest of up to display_maxc - 2 significant digits),
// otherwise the exponent form; line_length splits wide matrices into
// blocks of columns.
#pragma once

#include "vembra/core/value.h"

#include <string>

namespace vembra::lang {

// One number as the display writes it ("3", "0.5", "-Inf", "1.5e+20").
std::string format_number(double x);
// A complex number: "1+2i", "-0.5i".
std::string format_complex(double re, double im);

// The text that shows `v` without a heading (what disp prints).  A max-plus
// value is printed through its plug-in directly and yields "".
std::string format_body(const Value &v);

// Prints "name  =" and the value (the display of an unquoted statement).
void display_named(const std::string &name, const Value &v);
// Prints the value alone (disp).
void display_plain(const Value &v);

} // namespace vembra::lang
