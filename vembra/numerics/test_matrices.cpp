// Test matrices of the host: Hilbert, Frank and magic squares, written
// column-major into a caller's array with leading dimension lda.
#include "host/vembra_numerics.h"

namespace {
inline double &at(double *a, int lda, int i, int j) { return a[i + j * lda]; } // 0-based
} // namespace

extern "C" void hilber_(double *a, int *lda, int *n) {
    for (int j = 0; j < *n; ++j)
        for (int i = 0; i < *n; ++i)
            at(a, *lda, i, j) = 1.0 / (i + j + 1);
}

// Frank matrix: f(i, j) = n + 1 - max(i, j) on and above the first
// subdiagonal (1-based), 0 below it.
extern "C" void franck_(double *a, int *lda, int *n) {
    int order = *n;
    for (int j = 0; j < order; ++j)
        for (int i = 0; i < order; ++i)
            at(a, *lda, i, j) = (j >= i - 1) ? double(order - (i > j ? i : j)) : 0.0;
}

namespace {
// Odd order: the Siamese method (start in the middle of the first row,
// move up-right, drop down when the cell is taken).
void magic_odd(double *a, int lda, int n, int offset_i, int offset_j, double base) {
    int i = 0, j = n / 2;
    for (int k = 1; k <= n * n; ++k) {
        at(a, lda, offset_i + i, offset_j + j) = base + k;
        int ni = (i - 1 + n) % n, nj = (j + 1) % n;
        if (k % n == 0) {
            ni = (i + 1) % n;
            nj = j;
        }
        i = ni;
        j = nj;
    }
}

// Doubly even order: fill 1..n^2 in order and reflect the entries on the
// diagonals of each 4 x 4 block.
void magic_doubly_even(double *a, int lda, int n) {
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double v = double(i * n + j + 1);
            bool diag = (i % 4 == j % 4) || ((i % 4) + (j % 4) == 3);
            at(a, lda, i, j) = diag ? double(n * n) + 1.0 - v : v;
        }
}

// Singly even order n = 4k + 2: LUX-free variant of Strachey's method on
// four odd quadrants with column swaps.
void magic_singly_even(double *a, int lda, int n) {
    int h = n / 2, q = h * h, k = (n - 2) / 4;
    magic_odd(a, lda, h, 0, 0, 0.0);         // A: top-left
    magic_odd(a, lda, h, h, h, double(q));   // B: bottom-right
    magic_odd(a, lda, h, 0, h, 2.0 * q);     // C: top-right
    magic_odd(a, lda, h, h, 0, 3.0 * q);     // D: bottom-left
    auto swap = [&](int i, int j) {
        double t = at(a, lda, i, j);
        at(a, lda, i, j) = at(a, lda, i + h, j);
        at(a, lda, i + h, j) = t;
    };
    for (int i = 0; i < h; ++i) {
        // The k leftmost columns of A and D swap, shifted by one in the
        // middle row; the k - 1 rightmost columns of C and B swap.
        for (int j = 0; j < k; ++j)
            swap(i, i == h / 2 ? j + 1 : j);
        for (int j = n - k + 1; j < n; ++j)
            swap(i, j);
    }
}
} // namespace

extern "C" void magic_(double *a, int *lda, int *n) {
    int order = *n;
    if (order <= 0 || order == 2)
        return; // no magic square of order 2
    if (order % 2 == 1)
        magic_odd(a, *lda, order, 0, 0, 0.0);
    else if (order % 4 == 0)
        magic_doubly_even(a, *lda, order);
    else
        magic_singly_even(a, *lda, order);
}
