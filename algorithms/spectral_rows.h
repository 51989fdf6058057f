// spectral_rows.h -- what the spectral functions share about Mp_Rows.
#pragma once

#include "tavolib/spectral.h"

#include <cmath>
#include <limits>

namespace spectral {

constexpr double kMinusInf = -std::numeric_limits<double>::infinity();
constexpr double kPlusInf = std::numeric_limits<double>::infinity();

// MP_SPECTRAL_OK when A is well formed: sizes >= 1 (square when `square`),
// increasing row offsets, columns in range, no NaN or +Inf entry.
inline int check_rows(const Mp_Rows *A, bool square)
{
    if (A == nullptr || A->rows < 1 || A->cols < 1 || (square && A->rows != A->cols) ||
        A->row_start == nullptr)
        return MP_SPECTRAL_BAD_SHAPE;
    if (A->row_start[0] != 0) return MP_SPECTRAL_BAD_INDEX;
    for (int i = 0; i < A->rows; ++i)
        if (A->row_start[i + 1] < A->row_start[i]) return MP_SPECTRAL_BAD_INDEX;
    const int m = A->row_start[A->rows];
    if (m > 0 && (A->col == nullptr || A->val == nullptr)) return MP_SPECTRAL_BAD_SHAPE;
    for (int e = 0; e < m; ++e) {
        if (A->col[e] < 0 || A->col[e] >= A->cols) return MP_SPECTRAL_BAD_INDEX;
        if (std::isnan(A->val[e]) || A->val[e] == kPlusInf) return MP_SPECTRAL_BAD_ENTRY;
    }
    return MP_SPECTRAL_OK;
}

// MP_SPECTRAL_OUT_OF_RANGE when a finite entry exceeds DBL_MAX / (8 n) in
// magnitude: a circuit's weight or a bias (sums of up to n entries) could
// then overflow, and the means would become infinities with no circuit
// left to show for them.
inline int check_sums(const Mp_Rows *A)
{
    const double limit = std::numeric_limits<double>::max() / (8.0 * A->rows);
    for (int e = 0; e < A->row_start[A->rows]; ++e)
        if (A->val[e] != kMinusInf && std::fabs(A->val[e]) > limit) return MP_SPECTRAL_OUT_OF_RANGE;
    return MP_SPECTRAL_OK;
}

// (A (x) x)_i.
inline double row_product(const Mp_Rows *A, int i, const double *x)
{
    double best = kMinusInf;
    for (int e = A->row_start[i]; e < A->row_start[i + 1]; ++e) {
        const double t = A->val[e] + x[A->col[e]];
        if (t > best) best = t;
    }
    return best;
}

// The tolerance of "equal" for sums of entries of A and values near
// `scale`: 1e-9 of the entries' range (as Howard's), widened with the
// magnitude so that large biases do not fail on rounding alone.
inline double tolerance(double range, double scale)
{
    return 1e-9 * (range + 1.0) + 1e-12 * std::fabs(scale);
}

// The greatest minus the least finite entry of A (0 without one).
inline double entry_range(const Mp_Rows *A)
{
    double lo = kPlusInf, hi = kMinusInf;
    for (int e = 0; e < A->row_start[A->rows]; ++e)
        if (A->val[e] != kMinusInf) {
            lo = std::fmin(lo, A->val[e]);
            hi = std::fmax(hi, A->val[e]);
        }
    return hi >= lo ? hi - lo : 0.0;
}

} // namespace spectral
