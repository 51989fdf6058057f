// Mp_Latex: a max-plus matrix as a LaTeX pmatrix.
#include "tavolib/spectral.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <string>

namespace {

// The text of one entry: shortest exact decimal form, epsilon and top by
// their symbols.
std::string entry_text(double x)
{
    if (x == -std::numeric_limits<double>::infinity()) return "\\varepsilon";
    if (x == std::numeric_limits<double>::infinity()) return "+\\infty";
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, x == 0.0 ? 0.0 : x); // no "-0"
    return std::string(buf, r.ptr);
}

long long latex(int rows, int cols, const double *a, char *out, size_t cap)
{
    std::string text = "\\begin{pmatrix}\n";
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const double x = a[static_cast<size_t>(j) * static_cast<size_t>(rows) + static_cast<size_t>(i)];
            if (std::isnan(x)) return -1;
            text += (j ? " & " : "  ") + entry_text(x);
        }
        text += i + 1 < rows ? " \\\\\n" : "\n";
    }
    text += "\\end{pmatrix}";
    if (cap > 0) {
        const size_t n = std::min(cap - 1, text.size());
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return static_cast<long long>(text.size());
}

} // namespace

extern "C" long long Mp_Latex(int rows, int cols, const double *a, char *out, size_t cap)
{
    if (rows < 0 || cols < 0) return -1;
    try {
        return latex(rows, cols, a, out, cap);
    } catch (const std::exception &) { // the text did not fit in memory
        return -2;
    }
}
