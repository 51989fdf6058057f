// Mp_Transient and Mp_Simulate: powers and trajectories of a max-plus
// matrix, x(k+1) = A (x) x(k) (+) B (x) u(k).
#include "tavolib/spectral.h"
#include "tavolib/stop.h"

#include "algorithms/spectral_rows.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

using namespace spectral;

namespace {

// Minus infinity passes, being the max-plus zero. Plus infinity is refused because adding it to a
// minus infinity entry would give NaN.
bool bad_values(const double *x, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        if (std::isnan(x[k]) || x[k] == kPlusInf) return true;
    return false;
}

// next = A (x) now for states of `width` columns stored by rows; false
// when the stop flag was raised (a step of a large dense matrix is long).
bool step(const Mp_Rows *A, const double *now, double *next, size_t width)
{
    for (int i = 0; i < A->rows; ++i) {
        // Polls once per 64 rows, and only for matrix states. On false, next is only partly
        // written and must not be read.
        if ((i & 63) == 63 && width > 1 && tavolib_stop_requested()) return false;
        double *out = next + static_cast<size_t>(i) * width;
        std::fill(out, out + width, kMinusInf);
        for (int e = A->row_start[i]; e < A->row_start[i + 1]; ++e) {
            const double a = A->val[e];
            // A minus infinity entry cannot raise a maximum, so its pass over the whole width is
            // skipped.
            if (a == kMinusInf) continue;
            const double *in = now + static_cast<size_t>(A->col[e]) * width;
            for (size_t k = 0; k < width; ++k) out[k] = std::max(out[k], a + in[k]);
        }
    }
    return true;
}

// later == shift + earlier for every entry, within 1e-9 relative; minus
// infinity absorbs the shift.
bool periodic(const double *later, const double *earlier, const double *lambda, int c, int n,
              size_t width)
{
    for (int i = 0; i < n; ++i) {
        const double shift = c * lambda[i];
        for (size_t k = 0; k < width; ++k) {
            const double a = later[static_cast<size_t>(i) * width + k];
            const double b = shift + earlier[static_cast<size_t>(i) * width + k];
            // Settles equal infinities first; the isinf test below would otherwise report two
            // minus infinities as different.
            if (a == b) continue;
            // The bound grows with the later value: at a = 1000 a gap of about 1e-6 still passes.
            // An infinity on one side only is a mismatch.
            if (std::isinf(a) || std::isinf(b) || std::fabs(a - b) > 1e-9 * (1.0 + std::fabs(a)))
                return false;
        }
    }
    return true;
}

int transient(const Mp_Rows *A, const double *lambda, int c, const double *x0, int kmax, int *K)
{
    const int n = A->rows;
    // With x0 the state is one vector; without it, a whole n x n matrix, so that state t is the
    // t-th power of A.
    const size_t width = x0 ? 1 : static_cast<size_t>(n), state = width * static_cast<size_t>(n);
    // c + 1 states in a ring: state t lives at (t mod (c + 1)).
    std::vector<double> ring(state * (static_cast<size_t>(c) + 1));
    if (x0) {
        std::copy(x0, x0 + n, ring.begin());
    } else {
        // The max-plus identity: 0 on the diagonal, minus infinity elsewhere.
        std::fill(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(state), kMinusInf);
        for (size_t i = 0; i < width; ++i) ring[i * width + i] = 0.0;
    }
    // With c = 2 there are three slots: state 3 overwrites state 0 and is compared with state 1,
    // still held in slot 1.
    auto at = [&](long long t) { return ring.data() + static_cast<size_t>(t % (c + 1)) * state; };
    // Runs to kmax + c because testing K = kmax needs state kmax + c; long long keeps that sum
    // from overflowing int.
    for (long long t = 0; t <= static_cast<long long>(kmax) + c; ++t) {
        if (t > 0 && !step(A, at(t - 1), at(t), width)) return MP_SPECTRAL_STOPPED;
        // Candidates K = t - c come in increasing order, so the first match is the least one.
        if (t >= c && periodic(at(t), at(t - c), lambda, c, n, width)) {
            *K = static_cast<int>(t - c);
            return MP_SPECTRAL_OK;
        }
        // For vector states this is the only poll, since step skips its own at width 1.
        if (tavolib_stop_requested()) return MP_SPECTRAL_STOPPED;
    }
    return MP_SPECTRAL_NOT_FOUND;
}

} // namespace

// K stays -1 on every return but MP_SPECTRAL_OK. A null x0 asks for the powers of A instead of a
// trajectory.
extern "C" int Mp_Transient(const Mp_Rows *A, const double *lambda, int c, const double *x0,
                            int kmax, int *K)
{
    *K = -1;
    const int bad = check_rows(A, true);
    if (bad != MP_SPECTRAL_OK) return bad;
    if (c < 1 || kmax < 0) return MP_SPECTRAL_BAD_SHAPE;
    const size_t n = static_cast<size_t>(A->rows);
    if (bad_values(lambda, n) || (x0 && bad_values(x0, n))) return MP_SPECTRAL_BAD_ENTRY;
    const double width = x0 ? 1.0 : static_cast<double>(n);
    // Computed in double, so a huge byte count is caught here before the size_t products in
    // transient could wrap.
    if ((c + 1.0) * width * static_cast<double>(n) * sizeof(double) > 9e18)
        return MP_SPECTRAL_NO_MEMORY;
    try {
        return transient(A, lambda, c, x0, kmax, K);
    } catch (const std::bad_alloc &) {
        return MP_SPECTRAL_NO_MEMORY;
    } catch (const std::length_error &) {
        return MP_SPECTRAL_NO_MEMORY;
    }
}

// X receives K + 1 columns of n values, x(0) to x(K); column k of U is the input u(k), of length
// B->cols.
extern "C" int Mp_Simulate(const Mp_Rows *A, const double *x0, int K, const Mp_Rows *B,
                           const double *U, double *X)
{
    int bad = check_rows(A, true);
    if (bad != MP_SPECTRAL_OK) return bad;
    const int n = A->rows;
    // B and U must be given together or both be null.
    if (K < 0 || (B == nullptr) != (U == nullptr)) return MP_SPECTRAL_BAD_SHAPE;
    if (B) {
        // B need not be square: it has n rows and one column per input.
        if ((bad = check_rows(B, false)) != MP_SPECTRAL_OK) return bad;
        if (B->rows != n) return MP_SPECTRAL_BAD_SHAPE;
        if (bad_values(U, static_cast<size_t>(B->cols) * static_cast<size_t>(K)))
            return MP_SPECTRAL_BAD_ENTRY;
    }
    if (bad_values(x0, static_cast<size_t>(n))) return MP_SPECTRAL_BAD_ENTRY;
    std::copy(x0, x0 + n, X);
    for (int k = 0; k < K; ++k) {
        const double *now = X + static_cast<size_t>(k) * n;
        double *next = X + static_cast<size_t>(k + 1) * n;
        const double *u = B ? U + static_cast<size_t>(k) * B->cols : nullptr;
        for (int i = 0; i < n; ++i)
            next[i] = B ? std::max(row_product(A, i, now), row_product(B, i, u)) : row_product(A, i, now);
        // When stopped here, columns 0 to k + 1 of X are filled and the later ones untouched.
        if ((k & 63) == 63 && tavolib_stop_requested()) return MP_SPECTRAL_STOPPED;
    }
    return MP_SPECTRAL_OK;
}
