// i_linalg_args.h -- argument helpers shared by the host functions of the
// dense linear algebra rows (i_linalg_*.cpp).
#pragma once

#include "host/libvembra.h"
#include "host/row_args.h"

#include <cstddef>
#include <cstdlib>

namespace tavolib::host_linalg {

using host_rows::arc_inputs;
using host_rows::begin;
using host_rows::create;
using host_rows::fail;
using host_rows::no_output;
using host_rows::read_arc_inputs;
using host_rows::read_input;

inline std::size_t elements(int m, int n) {
    return m > 0 && n > 0 ? std::size_t(m) * std::size_t(n) : 0;
}

// The tolerance argument: its first element.  False (reported, call
// failed) when the argument is empty.
inline bool read_tolerance(const char *row, int position, double &eps) {
    int m = 0, n = 0, l = 0;
    if (!read_input(position, "d", m, n, l)) return false;
    if (elements(m, n) == 0) {
        vemprint("Error in %s: the tolerance (argument %d) must not be empty\n", row,
                 position);
        fail();
        return false;
    }
    eps = stk(l);
    return true;
}

// Hands the m x k result buffer (released here, always) to the host as
// variable `position`, output 1.
inline void hand_out(int position, int m, int k, double *buffer) {
    int l = 0;
    if (create(position, "d", m, k, l)) {
        const std::size_t count = elements(m, k);
        double *to = &stk(l);
        for (std::size_t e = 0; e < count; ++e) to[e] = buffer[e];
        output_variable(1) = position;
        putlhsvar_();
    }
    std::free(buffer);
}

} // namespace tavolib::host_linalg
