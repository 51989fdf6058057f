// Generators of the solutions of the two-sided system A (x) x = B (x) x,
// one equation at a time: with X generating the solutions of the rows seen
// so far, row s becomes a (x) y = b (x) y on the coordinates y of X's
// columns; its generators, multiplied back by X and reduced, give the next
// X.
#include "linalg/alloc.h"
#include "tavolib/linalg.h"
#include "tavolib/stop.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

using tavolib::linalg::alloc_doubles;

namespace {
using std::size_t;

// The n x n max-plus identity, or NULL.
double *identity(int n) {
    double *X = alloc_doubles(size_t(n), size_t(n));
    if (!X) return nullptr;
    for (size_t j = 0; j < size_t(n); ++j)
        for (size_t i = 0; i < size_t(n); ++i) X[i + j * size_t(n)] = i == j ? 0.0 : -INFINITY;
    return X;
}

// Row s of A (x) X and of B (x) X, g values each; false when the room for
// them cannot be had.
bool row_equation(const double *A, const double *B, int m, int n, int s, const double *X,
                  int g, double *&a, double *&b) {
    a = alloc_doubles(size_t(g));
    b = a ? alloc_doubles(size_t(g)) : nullptr;
    if (!b) {
        std::free(a);
        a = nullptr;
        return false;
    }
    product_line(s, A, m, n, X, g, a);
    product_line(s, B, m, n, X, g, b);
    return true;
}

// The iterative solvers share everything but the generator step, which
// either multiplies rowbasis2's generators by X (solve2) or lets rowbasis3
// do it (solve3).
enum class Variant { two, three };

int solve_rows(Variant v, const double *A, int m, int n, const double *B, double **out,
               double eps) {
    const char *name = v == Variant::two ? "solve2" : "solve3";
    const int number = v == Variant::two ? 2 : 3;
    std::printf("ENTERING %s\n", name);
    if (m <= 0 || n <= 0) return 0;

    double *X = identity(n);
    if (!X) {
        std::printf("error in %s... cannot allocate memory\n", name);
        return -1;
    }
    int g = n;
    for (int s = 0; s < m; ++s) {
        // The cost of a step can grow exponentially: the caller may stop it.
        if (tavolib_stop_requested()) {
            std::free(X);
            return -1;
        }
        double *a = nullptr, *b = nullptr;
        if (!row_equation(A, B, m, n, s, X, g, a, b)) {
            std::printf("error in %s... cannot allocate memory\n", name);
            std::free(X);
            return -1;
        }
        std::printf("ENTERING rowbasis\n");
        double *Z = nullptr;
        int c;
        if (v == Variant::two) {
            double *Y = nullptr;
            c = rowbasis2(a, g, b, &Y, eps);
            if (c >= 0) std::printf("DONE\n");
            if (c > 0) {
                Z = alloc_doubles(size_t(n), size_t(c));
                if (Z) {
                    product(X, n, g, Y, c, Z);
                    std::printf("step %d before number of generators =%d\n", s, c);
                } else {
                    std::printf("error in %s... cannot allocate memory\n", name);
                    c = -1;
                }
            }
            std::free(Y);
        } else {
            c = rowbasis3(a, g, b, n, X, &Z, eps);
            if (c >= 0) std::printf("DONE\n");
        }
        std::free(a);
        std::free(b);
        if (c <= 0) {
            if (c == 0) std::printf("Exit of solve %d: empty set of solutions\n", number);
            std::free(Z);
            std::free(X);
            return c;
        }
        double *next = nullptr;
        int kept = 0;
        int status = weakbasis2(Z, n, c, &next, &kept, eps);
        std::free(Z);
        std::free(X);
        if (status != 0) return -1;
        X = next;
        g = kept;
        if (v == Variant::two) std::printf("step %d number of generators =%d\n", s, g);
    }
    std::printf("Exit of solve %d: %d solutions found\n", number, g);
    *out = X;
    return g;
}

} // namespace

extern "C" int solve2(const double *A, int m, int n, const double *B, double **out,
                      double eps) {
    return solve_rows(Variant::two, A, m, n, B, out, eps);
}

extern "C" int solve3(const double *A, int m, int n, const double *B, double **out,
                      double eps) {
    return solve_rows(Variant::three, A, m, n, B, out, eps);
}
