// Number forms of the host's formatted output: the choice of a display
// form (fmt_), the fixed form Fw.d, the exponent form 1PDw.d, and the
// list-directed form used by traces.
#include "host/vembra_numerics.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Right-aligns `text` in a field of w characters; asterisks when too long.
void put_field(const std::string &text, int w, char *out, unsigned long out_len) {
    if (w <= 0)
        return;
    const size_t width = size_t(w) < out_len ? size_t(w) : out_len;
    if (text.size() > width) {
        std::memset(out, '*', width);
        return;
    }
    const size_t pad = width - text.size();
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, text.data(), text.size());
}

std::string fixed_text(double x, int d) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", d < 0 ? 0 : (d > 60 ? 60 : d), x);
    return buf;
}

std::string exponent_text(double x, int d) {
    if (std::isnan(x))
        return "NaN";
    if (std::isinf(x))
        return x < 0 ? "-Infinity" : "Infinity";
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.*e", d < 0 ? 0 : (d > 40 ? 40 : d), x);
    char *e = std::strchr(buf, 'e');
    if (e == nullptr)
        return buf;
    const int exponent = std::atoi(e + 1);
    *e = '\0';
    std::string s = buf;
    char ex[16];
    const int mag = exponent < 0 ? -exponent : exponent;
    if (mag <= 99)
        std::snprintf(ex, sizeof ex, "D%c%02d", exponent < 0 ? '-' : '+', mag);
    else
        std::snprintf(ex, sizeof ex, "%c%03d", exponent < 0 ? '-' : '+', mag);
    return s + ex;
}

} // namespace

extern "C" void fmtfixed_(double *x, int *w, int *d, char *out, unsigned long out_len) {
    put_field(fixed_text(*x, *d), *w, out, out_len);
}

extern "C" void fmt1pd_(double *x, int *w, int *d, char *out, unsigned long out_len) {
    put_field(exponent_text(*x, *d), *w, out, out_len);
}

extern "C" int fmt_(double *a, int *maxc, int *typ, int *w, int *d) {
    const double v = *a;
    if (std::isnan(v)) {
        *typ = -2, *w = 3, *d = 0;
        return 0;
    }
    if (std::isinf(v)) {
        *typ = -1, *w = 3, *d = 0;
        return 0;
    }
    *typ = 1, *w = *maxc, *d = *maxc - 7;
    if (v == 0.0) {
        *typ = 2, *w = 1, *d = 0;
        return 0;
    }
    // The fixed form is used when it shows at least as many significant
    // digits as the exponent form would (maxc - 6) within maxc characters.
    const double av = std::fabs(v);
    const int e = int(std::floor(std::log10(av)));
    const int int_digits = e >= 0 ? e + 1 : 1;
    const int room = *maxc - 1 - (v < 0 ? 1 : 0); // the point takes one
    const int dmax = room - int_digits;
    if (dmax < 0)
        return 0;
    const int shown = e >= 0 ? int_digits + dmax : dmax - (-e - 1);
    if (shown < *maxc - 6)
        return 0;
    // Fewest decimals that print the same value as all of them.
    const std::string full = fixed_text(v, dmax);
    const double target = std::strtod(full.c_str(), nullptr);
    int dec = 0;
    while (dec < dmax && std::strtod(fixed_text(v, dec).c_str(), nullptr) != target)
        ++dec;
    const std::string text = fixed_text(v, dec);
    if (int(text.size()) > *maxc)
        return 0;
    *typ = 2, *w = int(text.size()), *d = dec;
    return 0;
}

extern "C" int dlistfmt_(double *x, char *out, unsigned long out_len) {
    std::string s = " ";
    const double v = *x;
    if (std::isnan(v)) {
        s += "NaN";
    } else if (std::isinf(v)) {
        s += v < 0 ? "-Infinity" : "Infinity";
    } else {
        char buf[64];
        for (int p = 1; p <= 17; ++p) {
            std::snprintf(buf, sizeof buf, "%.*g", p, v);
            if (std::strtod(buf, nullptr) == v)
                break;
        }
        s += buf;
    }
    if (out_len == 0)
        return 0;
    const size_t n = s.size() < out_len - 1 ? s.size() : out_len - 1;
    std::memcpy(out, s.data(), n);
    out[n] = '\0';
    return int(n);
}
