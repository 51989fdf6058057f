// savefile.h -- the file format of save() and load().
//
// A text file that loads back bit for bit: every double is written as the
// 16 hexadecimal digits of its IEEE bits, strings as LENGTH:BYTES.
//
//   vembra-save 1
//   var NAME
//   VALUE
//   ...
//
// VALUE is one of
//   matrix TYPE ROWS COLS CPLX  then ROWS*COLS words (and as many for the
//                               second parts when CPLX is 1)
//   bool ROWS COLS              then ROWS*COLS of 0 / 1
//   string ROWS COLS            then ROWS*COLS of LENGTH:BYTES
//   sparse TYPE ROWS COLS NEL CPLX  then ROWS row counts, NEL column
//                               indices, NEL words (and NEL second parts)
//   list N / tlist N            then N VALUEs
// Max-plus values keep their type word (257, 261).
#pragma once

#include "host/vembra_files.h"
#include "vembra/core/value.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vembra::lang {

using NamedValue = std::pair<std::string, Value>;

// Writes the variables to `path`; error 241 when the file cannot be written.
void save_file(const std::string &path, const std::vector<NamedValue> &vars);
// Reads every variable of `path`; error 241 when the file cannot be read or
// is not a well-formed save file (nothing is defined then).
std::vector<NamedValue> load_file(const std::string &path);
// The variables of a save file's whole text; `path` names it in errors.
std::vector<NamedValue> load_text(const std::string &text, const std::string &path);

// The whole of the regular file `path`, at most `limit` bytes; error 241
// for a missing, unreadable or larger file and for anything that is not a
// regular file (a device or pipe would be read without end).
std::string read_whole_file(const std::string &path, std::size_t limit);

} // namespace vembra::lang
