// Max-plus complex kernels: the scalar product with its trace, and the
// complex and dual matrix products.
#include "include/tavolib/mptype.h"

#include "host/vembra_numerics.h"

#include <cstring>
#include <string>

namespace {

// One list-directed trace line: labels followed by their values.
void trace_line(std::initializer_list<std::pair<const char *, double>> items) {
    std::string line;
    char num[64];
    for (const auto &[label, value] : items) {
        line += ' ';
        line += label;
        double v = value;
        dlistfmt_(&v, num, sizeof num);
        line += num;
    }
    int io = 0, unit = 6;
    basout_(&io, &unit, line.data(), line.size());
}

void trace_text(const char *text) {
    std::string line = std::string(" ") + text;
    int io = 0, unit = 6;
    basout_(&io, &unit, line.data(), line.size());
}

} // namespace

// Computes r = max(ar + br, as + bs) and s = max(ar + bs, as + br). For (1, 2) and (3, 5) the
// first block gives r = 4, s = 6, and the second raises r to 7 and leaves s at 6.
extern "C" void mpwmul_(double *ar, double *as, double *br, double *bs, double *cr, double *cs) {
    // Read everything first: the outputs may be the second operand.
    const double xr = *ar, xs = *as, yr = *br, ys = *bs;
    const double zero = mpconst_.pczero;
    // Two trace lines are printed whatever the input, and two more for each part of the first
    // operand that differs from PCZERO. mpwscal_ therefore prints for every element it scales.
    trace_line({{"ar=", xr}, {"br=", yr}, {"ai=", xs}, {"bi=", ys}, {"PCZERO=", zero}});
    double r = zero, s = zero;
    // A first-operand part equal to PCZERO contributes nothing; if both are, the result stays
    // (PCZERO, PCZERO).
    if (xr != zero) {
        trace_text("ici");
        r = xr + yr;
        s = xr + ys;
        trace_line({{"cr=", r}, {"ci=", s}});
    }
    if (xs != zero) {
        trace_text("la");
        double t = xs + ys, u = xs + yr;
        if (r < t)
            r = t;
        if (s < u)
            s = u;
        trace_line({{"cr=", r}, {"ci=", s}});
    }
    trace_line({{"cr=", r}, {"ci=", s}});
    *cr = r;
    *cs = s;
}

extern "C" void mpwmmul_(double *ar, double *as, int *lda, double *br, double *bs, int *ldb,
                         double *cr, double *cs, int *ldc, int *l, int *m, int *n) {
    const long la = *lda, lb = *ldb, lc = *ldc;
    for (int j = 0; j < *n; ++j)
        for (int i = 0; i < *l; ++i) {
            // PCZERO is the empty maximum, so an inner dimension of zero or less fills the result
            // with it.
            double tr = mpconst_.pczero, ts = mpconst_.pczero;
            for (int k = 0; k < *m; ++k) {
                double *a1 = &ar[i + k * la], *a2 = &as[i + k * la];
                double *b1 = &br[k + j * lb], *b2 = &bs[k + j * lb];
                // The same product rule as mpwmul_, but built from mpaddmul_, which tests both
                // factors for PCZERO and prints no trace. t only carries the running maximum
                // between the two terms of each part.
                double t = mpaddmul_(&tr, a1, b1);
                tr = mpaddmul_(&t, a2, b2);
                t = mpaddmul_(&ts, a1, b2);
                ts = mpaddmul_(&t, a2, b1);
            }
            // Later entries read the operands again, so the result must not overlap them.
            cr[i + j * lc] = tr;
            cs[i + j * lc] = ts;
        }
}

extern "C" void mndmmul_(double *a, int *lda, double *b, int *ldb, double *c, int *ldc, int *l,
                         int *m, int *n) {
    int one = 1;
    for (int j = 0; j < *n; ++j)
        for (int i = 0; i < *l; ++i)
            c[i + long(j) * *ldc] = mnddot_(m, &a[i], lda, &b[long(j) * *ldb], &one);
}

extern "C" void mnwmmul_(double *ar, double *as, int *lda, double *br, double *bs, int *ldb,
                         double *cr, double *cs, int *ldc, int *l, int *m, int *n) {
    // The two parts are multiplied separately, with no cross terms between first and second parts
    // as in mpwmmul_.
    mndmmul_(ar, lda, br, ldb, cr, ldc, l, m, n);
    mndmmul_(as, lda, bs, ldb, cs, ldc, l, m, n);
}

extern "C" void mpkronr_(double *a, int *lda, int *ma, int *na, double *b, int *ldb, int *mb,
                         int *nb, double *p, int *ldp) {
    int one = 1;
    for (int j = 0; j < *na; ++j)
        for (int h = 0; h < *nb; ++h) {
            // Column h of b scaled by column j of a becomes column j * nb + h of p: with nb = 3, j
            // = 1 and h = 2 it is column 5, counting from 0. ldp must be at least ma * mb for the
            // blocks to fit.
            double *pcol = &p[(long(j) * *nb + h) * *ldp];
            for (int i = 0; i < *ma; ++i) {
                double *block = &pcol[long(i) * *mb];
                // The block is copied first and then scaled in place, so p must not overlap b. The
                // guard keeps a negative mb from turning into a huge unsigned size.
                std::memcpy(block, &b[long(h) * *ldb], sizeof(double) * (*mb > 0 ? *mb : 0));
                mpdscal_(mb, &a[i + long(j) * *lda], block, &one);
            }
        }
}
