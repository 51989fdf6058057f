// The number of generators rowbasis gives for one equation, counted in
// linear time, so that a caller can check the size of the result before
// any of it is made.
#pragma once

#include <cstddef>

namespace tavolib::linalg {

// The pairs (i, j) that rowbasis accepts for a and b (n values each)
// within eps; 0 when n < 1.
std::size_t rowbasis_pairs(const double *a, int n, const double *b, double eps);

} // namespace tavolib::linalg
