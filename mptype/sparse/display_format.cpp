// talg_p__: prints a real max-plus matrix as rows of aligned columns in
// the host's style for numeric matrices, with minus infinity (the
// max-plus zero) shown as "-.".
#include "host/libvembra.h"
#include "host/vembra_numerics.h"
#include "include/tavolib/mptype.h"

#include <cmath>
#include <cstring>

namespace {

// Form codes of the work array.
constexpr int kExponent = 1;
// Negative codes stay apart from the fixed form, which is stored as 32 * w + d.
constexpr int kInfinite = -1;
constexpr int kNotANumber = -2;

// A view of the caller's buffer, which it does not own. Positions can run past len, so output
// calls must cap the length themselves.
struct Line {
    char *cw;
    int len;
    // Writes text at 1-based position k, never past the buffer.
    void put(int k, const char *text, int n) {
        for (int i = 0; i < n; ++i)
            if (k + i >= 1 && k + i <= len)
                cw[k + i - 1] = text[i];
    }
    void put(int k, char c) { put(k, &c, 1); }
    void clear() { std::memset(cw, ' ', size_t(len)); }
};

// Step: the common power of ten of a matrix whose magnitudes all lie far
// from 1, so that the printed digits stay within maxc characters.
double choose_scale(const double *x, int nx, int mr, int nc, int maxc) {
    char o = 'o';
    const double big = dlamch_(&o, 1);
    double amax = 0.0, amin = std::fabs(x[0]);
    for (int j = 0; j < nc; ++j)
        for (int i = 0; i < mr; ++i) {
            double a = std::fabs(x[i + long(j) * nx]);
            if (a > 0 && a <= big) {
                if (a > amax)
                    amax = a;
                if (a < amin)
                    amin = a;
            }
        }
    int la = amax > 0 ? int(std::log10(amax)) : 0;
    int li = amin > 0 && amin <= big ? int(std::log10(amin)) : 0;
    // Scaling needs both exponents nonzero and of one sign. With magnitudes from 2e10 to 2e12 and
    // maxc 10, la = 12 and li = 10 average to 11, which reaches 8, so the scale is 1e-11.
    if (la * li > 0) {
        la = (la + li) / 2;
        if ((la < 0 ? -la : la) >= maxc - 2)
            return std::pow(10.0, -la);
    }
    return 1.0;
}

// Infinities and NaN are skipped: a single max-plus zero would otherwise make the threshold
// infinite. Without a nonzero finite entry the result is 0, and then no entry falls below the
// threshold.
double largest_finite(const double *x, int nx, int mr, int nc) {
    char o = 'o';
    const double big = dlamch_(&o, 1);
    double amax = 0.0;
    for (int j = 0; j < nc; ++j)
        for (int i = 0; i < mr; ++i) {
            double a = std::fabs(x[i + long(j) * nx]);
            if (a > 0 && a <= big && a > amax)
                amax = a;
        }
    return amax;
}

} // namespace

// Works in two passes: the first stores a form code per entry and a width per column in iw, the
// second prints from them. Both must scale, flush and take magnitudes alike, or the text would not
// fit its column. A negative m or n marks the identity shape and is printed by its absolute size.
extern "C" int talg_p__(double *x, int *nx, int *m, int *n, int *maxc, int *mode, int *ll,
                        int *unit, char *cw, int *iw, int *cwlen) {
    char p = 'p';
    const double eps = dlamch_(&p, 1);
    Line line{cw, *cwlen};
    line.clear();
    const int mr = *m < 0 ? -*m : *m;
    const int nc = *n < 0 ? -*n : *n;
    const int digits = *maxc - 7 < 0 ? 0 : *maxc - 7;
    if (mr == 0 || nc == 0)
        return 0;
    const char open = long(mr) * nc > 1 ? '[' : ' ';
    const char close = long(mr) * nc > 1 ? ']' : ' ';

    // Step: scale and zero threshold.
    double scale = 1.0;
    if (long(mr) * nc != 1)
        scale = choose_scale(x, *nx, mr, nc, *maxc);
    // The threshold is in scaled units, so it is compared with entries only after scaling.
    const double t = largest_finite(x, *nx, mr, nc) * scale * eps;

    // Step: widths and forms.  Infinities and NaN keep their own codes in
    // every mode, so minus infinity always prints as "-.".
    int *width = iw;
    // iw holds nc widths, then up to nc block ends, then mr * nc forms, so the caller must provide
    // mr * nc + 2 * nc integers.
    int *block_end = iw + nc;
    int *form = iw + 2 * nc;
    for (int j = 0; j < nc; ++j) {
        width[j] = 0;
        for (int i = 0; i < mr; ++i) {
            double a = std::fabs(x[i + long(j) * *nx]) * scale;
            if (!std::isnan(a) && a < t && *mode != 0)
                a = 0.0;
            int code = kExponent, text = *maxc;
            if (std::isnan(a)) {
                code = kNotANumber, text = 3;
            } else if (std::isinf(a)) {
                code = kInfinite, text = 3;
            } else if (*mode == 1) {
                int typ = 0, w = 0, d = 0;
                fmt_(&a, maxc, &typ, &w, &d);
                // d must stay below 32 to be recovered by the remainder: w = 6, d = 2 gives 194,
                // read back as 194 / 32 and 194 % 32. Anything else keeps the exponent form.
                if (typ == 2 && d < 32)
                    code = 32 * w + d, text = w;
            }
            form[i + long(j) * mr] = code;
            // The 3 extra characters are the leading blank, the sign and one spare blank after the
            // text.
            if (text + 3 > width[j])
                width[j] = text + 3;
        }
    }

    // Step: column blocks that fit the line length.
    int blocks = 0, sum = 0, first = 0;
    for (int j = 0; j < nc; ++j) {
        sum += width[j];
        // Two characters are kept for the brackets. With widths of 13 and a line of 80, six
        // columns (78) fit. The test on first gives a column wider than the line its own block
        // instead of an empty one before it.
        if (sum > *ll - 2 && j > first) {
            block_end[blocks++] = j; // ends at column j (0-based: j - 1)
            first = j;
            sum = width[j];
        }
    }
    block_end[blocks++] = nc;

    // Step: heading (scale factor, identity shape).
    int io = 0;
    int k = 0;
    if (scale != 1.0) {
        // The heading shows the inverse of the scale, the factor that turns printed digits back
        // into the stored values.
        double factor = 1.0 / scale;
        int w = 9, d = 1;
        char num[9];
        fmt1pd_(&factor, &w, &d, num, sizeof num);
        line.put(1, ' ');
        line.put(2, num, 9);
        line.put(11, " *", 2);
        k = 12;
    }
    if (*m < 0) {
        line.put(k + 1, "eye *", 5);
        k += 5;
    }
    // k is the last position written, hence also the length to print; it stays 0 when there is no
    // heading.
    if (k > 0) {
        basout_(&io, unit, cw, static_cast<unsigned long>(k < line.len ? k : line.len));
        if (io == -1)
            return 0;
        char blank[] = " ";
        basout_(&io, unit, blank, 1);
        if (io == -1)
            return 0;
    }

    // Step: the rows of each block.
    int c1 = 0;
    for (int b = 0; b < blocks; ++b) {
        const int c2 = block_end[b];
        if (blocks > 1) {
            // c2 is an exclusive 0-based end, which equals the 1-based number of the block's last
            // column.
            int from = c1 + 1, to = c2;
            blktit_(unit, &from, &to, &io);
            if (io == -1)
                return 0;
        }
        for (int i = 0; i < mr; ++i) {
            line.clear();
            line.put(1, open);
            int pos = 2;
            for (int j = c1; j < c2; ++j) {
                double a = scale * x[i + long(j) * *nx];
                // Flushing comes before the sign test, so a tiny negative entry prints as zero
                // without a minus.
                if (std::fabs(a) < t && *mode != 0)
                    a = 0.0;
                const int k0 = pos;
                const bool negative = a < 0;
                line.put(pos++, ' ');
                line.put(pos++, negative ? '-' : ' ');
                a = std::fabs(a);
                const int code = form[i + long(j) * mr];
                char cell[64];
                if (code == kExponent) {
                    int w = *maxc < 63 ? *maxc : 63;
                    fmt1pd_(&a, &w, const_cast<int *>(&digits), cell, sizeof cell);
                    line.put(pos, cell, w);
                    pos += w;
                } else if (code == kInfinite) {
                    // The minus is already in the sign position, so the dot alone completes "-.".
                    if (negative)
                        line.put(pos++, '.');
                    else
                        line.put(pos, "Inf", 3), pos += 3;
                } else if (code == kNotANumber) {
                    line.put(pos, "Nan", 3), pos += 3;
                } else {
                    int w = code / 32, d = code % 32;
                    if (w > 63)
                        w = 63;
                    fmtfixed_(&a, &w, &d, cell, sizeof cell);
                    line.put(pos, cell, w);
                    pos += w;
                }
                // The next column starts at the stored width whatever the text's length; the
                // cleared line supplies the blanks between.
                pos = k0 + width[j];
            }
            line.put(pos, close);
            basout_(&io, unit, cw, static_cast<unsigned long>(pos < line.len ? pos : line.len));
            if (io == -1)
                return 0;
        }
        c1 = c2;
    }
    return 0;
}
