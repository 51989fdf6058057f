// i_linalg_args.h -- argument helpers shared by the host functions of the
// dense linear algebra rows (i_linalg_*.cpp).
#pragma once

#include "host/libvembra.h"
#include "host/row_args.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>

namespace tavolib::host_linalg {

using host_rows::arc_inputs;
using host_rows::begin;
using host_rows::create;
using host_rows::fail;
using host_rows::no_output;
using host_rows::read_arc_inputs;
using host_rows::read_input;
using host_rows::stopped_by_interrupt;

inline std::size_t elements(int m, int n) {
    return m > 0 && n > 0 ? std::size_t(m) * std::size_t(n) : 0;
}

// The tolerance argument: its first element.  False (reported, call
// failed) when the argument is empty, or not a finite number >= 0: an
// infinite or NaN tolerance turns the acceptance tests into NaN and every
// system into one without solutions.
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
    if (!std::isfinite(eps) || eps < 0) {
        vemprint("Error in %s: the tolerance (argument %d) must be a finite number >= 0, not %g\n",
                 row, position, eps);
        fail();
        return false;
    }
    return true;
}

// Rows that take matrices of values and return one (products, closures,
// bases, solvers) keep the algebra: a max-plus result when any of the
// given inputs is a max-plus matrix, a plain one otherwise.
inline bool any_maxplus(std::initializer_list<int> inputs) {
    for (int position : inputs)
        if (istk(iadr(variable_start(position))) == 257) return true;
    return false;
}

// Gives created variable `position` the max-plus type word when `maxplus`.
inline void keep_algebra(int position, bool maxplus) {
    if (maxplus) istk(iadr(variable_start(position))) = 257;
}

// Arguments 1 and 2 (matrices of doubles) and the tolerance, argument 3,
// of the rows that compare or solve with two matrices.
struct two_matrices {
    int m_a = 0, n_a = 0, l_a = 0;
    int m_b = 0, n_b = 0, l_b = 0;
    double eps = 0;
    const double *a() const { return &stk(l_a); }
    const double *b() const { return &stk(l_b); }
};

// False (reported, call failed) when an argument cannot be read.
inline bool read_two_matrices(const char *row, two_matrices &in) {
    return read_input(1, "d", in.m_a, in.n_a, in.l_a) &&
           read_input(2, "d", in.m_b, in.n_b, in.l_b) && read_tolerance(row, 3, in.eps);
}

// Hands the m x k result buffer (released here, always) to the host as
// variable `position`, output 1, max-plus when `maxplus`.
inline void hand_out(int position, int m, int k, double *buffer, bool maxplus) {
    int l = 0;
    if (create(position, "d", m, k, l)) {
        keep_algebra(position, maxplus);
        const std::size_t count = elements(m, k);
        double *to = &stk(l);
        for (std::size_t e = 0; e < count; ++e) to[e] = buffer[e];
        output_variable(1) = position;
        putlhsvar_();
    }
    std::free(buffer);
}

} // namespace tavolib::host_linalg
