// i_linalg_args.h -- argument helpers shared by the host functions of the
// dense linear algebra rows (i_linalg_*.cpp).
#pragma once

#include "host/libvembra.h"

#include <cstddef>
#include <cstdlib>

namespace tavolib::host_linalg {

// Reads input `position` as type `letter`; false when the host refused
// (it has reported).
inline bool read_input(int position, const char *letter, int &m, int &n, int &l) {
    return getrhsvar_(&position, const_cast<char *>(letter), &m, &n, &l, 1) != 0;
}

// Creates variable `position` as type `letter` with m x n entries.
inline bool create(int position, const char *letter, int m, int n, int &l) {
    return createvar_(&position, const_cast<char *>(letter), &m, &n, &l, 1) != 0;
}

// The variable count reset and the argument-count checks of every row.
inline bool begin(char *name, unsigned long name_len, int inputs, int outputs) {
    intervem_.variable_count = 0;
    return checkrhs_(name, &inputs, &inputs, name_len) &&
           checklhs_(name, &outputs, &outputs, name_len);
}

// No output: the row names none and does not call putlhsvar_.
inline void no_output() { output_variable(1) = 0; }

// Marks the call failed after its message has been printed.
inline void fail() {
    int code = 999;
    no_output();
    error_(&code);
}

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
