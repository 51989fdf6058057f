// Fuzz target: the save-file reader on arbitrary text.  Only the reader's
// VemError may come out; whatever it accepts must be values the language
// can hold (a sparse value's row counts add up to its entries, columns lie
// in range and increase; data lengths match the shapes).
#include "vembra/core/host_call.h"
#include "vembra/lang/savefile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vembra::Kind;
using vembra::Value;

void check_value(const Value &v) {
    if (v.kind == Kind::List || v.kind == Kind::TList) {
        for (const Value &item : v.items) check_value(item);
        return;
    }
    const std::size_t cells = v.rows < 0 ? 1 : static_cast<std::size_t>(v.numel());
    switch (v.kind) {
    case Kind::Matrix:
        if (v.re.size() != cells || (v.complex && v.im.size() != cells)) std::abort();
        return;
    case Kind::Bool:
        if (v.bools.size() != cells) std::abort();
        return;
    case Kind::String:
        if (v.strs.size() != cells) std::abort();
        return;
    default:
        break;
    }
    if (v.rows < 0 || v.cols < 0 || v.row_count.size() != static_cast<std::size_t>(v.rows))
        std::abort();
    std::size_t entries = 0, k = 0;
    for (int count : v.row_count) {
        if (count < 0) std::abort();
        entries += static_cast<std::size_t>(count);
        int last = 0;
        for (int j = 0; j < count; ++j, ++k) {
            if (k >= v.col_index.size()) std::abort();
            const int c = v.col_index[k];
            if (c <= last || c > v.cols) std::abort();
            last = c;
        }
    }
    if (entries != v.col_index.size()) std::abort();
    if (v.type != 6 && v.re.size() != entries) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<vembra::lang::NamedValue> vars;
    try {
        vars = vembra::lang::load_text(text, "fuzz");
    } catch (const vembra::VemError &) {
        return 0;
    }
    for (const auto &nv : vars) check_value(nv.second);
    return 0;
}
