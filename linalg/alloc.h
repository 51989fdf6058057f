// alloc.h -- the one allocation path of the dense linear algebra.
#pragma once

#include <cstddef>

namespace tavolib::linalg {

// malloc of rows * cols * depth elements of `size` bytes each.  Returns
// NULL when the product cannot be represented or the memory cannot be had,
// or when a test asked this allocation to fail.  A zero-sized request
// still gives a distinct pointer, so that callers can free() it as usual.
void *checked_alloc(std::size_t size, std::size_t rows, std::size_t cols = 1,
                    std::size_t depth = 1);

// Doubles for an r x c (x d) work area; NULL as checked_alloc.
inline double *alloc_doubles(std::size_t rows, std::size_t cols = 1,
                             std::size_t depth = 1) {
    return static_cast<double *>(checked_alloc(sizeof(double), rows, cols, depth));
}

} // namespace tavolib::linalg
