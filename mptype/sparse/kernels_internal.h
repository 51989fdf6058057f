// What the sparse kernels share: the max-plus scalar product and sum as
// inline steps, and a row walk over the kernel form.
#pragma once

#include "include/tavolib/mptype.h"

#include <cstddef>

namespace tavo::sparse {

// a (x) b with the record's PCZERO absorbing.
inline double times(double a, double b, double zero) {
    return (a == zero || b == zero) ? zero : a + b;
}

// c (+) t as the kernels combine: c kept when c >= t, else t.
inline double keep_max(double c, double t) { return c >= t ? c : t; }
inline double keep_min(double c, double t) { return c <= t ? c : t; }

// The rows of a matrix in kernel form, walked in order: entries of row i
// are [start, start + count(i)), 0-based into the values and columns.
struct Rows {
    const int *count;  // m row counts
    const int *column; // nel column indices, 1-based
    int m;
    Rows(int m_, const int *ind) : count(ind), column(ind + m_), m(m_) {}
};

// The record every real insertion writes first (mpdspis_, and the
// gateway's insertion in place, which must print what the kernel would):
// " PCZERO in mpdspis=" and PCZERO, through the host's output.
void write_insertion_record();

// The zeroed scratch of the sparse product's workers (std::calloc; freed
// with std::free).  Tests replace it to make it fail: the product then
// runs on one thread.
extern void *(*allocate_zeroed)(std::size_t count, std::size_t size);

// The buffer of each of the sparse product's workers: result entries and
// row counts (at least 64 of each).  Tests make it small to reach the
// paths of a full buffer.
struct ProductBuffer {
    long entries;
    int rows;
};
extern ProductBuffer product_buffer;

} // namespace tavo::sparse
