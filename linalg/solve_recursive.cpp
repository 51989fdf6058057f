// The recursive form of the two-sided solver: solve the first equation on
// the coordinates of the generators C, reduce with weakbasis, and go on
// with the remaining rows and the reduced generators.  The recursion is a
// tail call, so it runs as a loop over the rows: a tall system cannot
// exhaust the call stack, and the trace is the same.
#include "linalg/alloc.h"
#include "tavolib/linalg.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

using tavolib::linalg::alloc_doubles;

namespace {
using std::size_t;

// Rows first..m-1 of the m x n matrix M, which is how the remaining system
// of the next level reads.
void print_rows(const double *M, int m, int n, int first) {
    for (int r = first; r < m; ++r) {
        for (int c = 0; c < n; ++c) std::printf("%g\t", M[size_t(r) + size_t(c) * size_t(m)]);
        std::printf("\n");
    }
}

// Work areas of one level, released together.
struct Level {
    double *a = nullptr, *b = nullptr, *aa = nullptr, *bb = nullptr;
    double *Y = nullptr, *Q = nullptr;
    ~Level() {
        std::free(a);
        std::free(b);
        std::free(aa);
        std::free(bb);
        std::free(Y);
        std::free(Q);
    }
};

} // namespace

extern "C" int solve(const double *A, int m, int n, const double *B, const double *C,
                     int g, double **out, double eps) {
    const double *gens = C; // generators of the rows solved so far
    double *owned = nullptr; // gens when this function made them
    int result = -1;
    for (int s = 0;; ++s) {
        std::printf("ENTERING solve\n");
        if (m - s <= 0 || n <= 0 || g <= 0) {
            result = 0;
            break;
        }
        Level L;
        L.a = alloc_doubles(size_t(n));
        L.b = alloc_doubles(size_t(n));
        L.aa = alloc_doubles(size_t(g));
        L.bb = alloc_doubles(size_t(g));
        if (!L.a || !L.b || !L.aa || !L.bb) {
            std::printf("error in solve... cannot allocate memory\n");
            break;
        }
        for (int j = 0; j < n; ++j) {
            L.a[j] = A[size_t(s) + size_t(j) * size_t(m)];
            L.b[j] = B[size_t(s) + size_t(j) * size_t(m)];
        }
        std::printf("C=\n");
        print_matrix(gens, n, g);
        std::printf("a= \t");
        print_vector(L.a, n);
        std::printf("\nb= \t");
        print_vector(L.b, n);

        product(L.a, 1, n, gens, g, L.aa);
        product(L.b, 1, n, gens, g, L.bb);
        std::printf("aa= \t");
        print_vector(L.aa, g);
        std::printf("\n");
        std::printf("bb= \t");
        print_vector(L.bb, g);

        int c = rowbasis2(L.aa, g, L.bb, &L.Y, eps);
        if (c <= 0) {
            result = c;
            break;
        }
        std::printf("generator set of the first hyperplane=\n");
        print_matrix(L.Y, g, c);
        L.Q = alloc_doubles(size_t(n), size_t(c));
        if (!L.Q) {
            std::printf("error in solve... cannot allocate memory\n");
            break;
        }
        product(gens, n, g, L.Y, c, L.Q);

        double *reduced = nullptr;
        int k = 0;
        if (weakbasis(L.Q, n, c, &reduced, &k, eps) != 0) break;
        if (m - s == 1) {
            *out = reduced;
            result = k;
            break;
        }
        std::printf("reduced generator set of the first hyperplane=\n");
        print_matrix(reduced, n, k);
        std::printf("calling solve with\n");
        print_rows(A, m, n, s + 1);
        print_rows(B, m, n, s + 1);
        std::free(owned);
        owned = reduced;
        gens = reduced;
        g = k;
    }
    std::free(owned);
    return result;
}
