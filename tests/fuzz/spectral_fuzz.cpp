// Fuzz target: the spectral exports on small matrices made from arbitrary
// bytes (rows with repeated columns, epsilon, NaN and infinite entries,
// offsets and columns that may be out of order or range).  A crash or a
// sanitizer report is a fault, and so is a result that breaks what the
// functions promise: an accepted matrix gets a v with A (x) v = lambda + v
// at every node, critical circuits made of critical arcs whose mean is the
// greatest cycle time, and a transient after which the powers repeat.
#include "include/tavolib.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr double kEps = -std::numeric_limits<double>::infinity();

class Reader {
  public:
    Reader(const std::uint8_t *data, std::size_t size) : p_(data), end_(data + size) {}
    std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    double value() {
        switch (byte() % 10) {
        case 0:
        case 1:
            return kEps;
        case 2:
            return byte() == 0 ? std::numeric_limits<double>::quiet_NaN() : double(int(std::int8_t(byte())));
        case 3:
            return byte() == 0 ? -kEps : double(int(std::int8_t(byte()))) / 8;
        default:
            return double(int(std::int8_t(byte())));
        }
    }

  private:
    const std::uint8_t *p_, *end_;
};

void require(bool ok) {
    if (!ok) std::abort();
}

void check_results(const Mp_Rows &a, const std::vector<double> &lambda, const std::vector<double> &v) {
    const int n = a.rows, m = a.row_start[n];
    double scale = 1;
    for (int i = 0; i < n; ++i)
        if (v[i] != kEps) scale = std::max(scale, std::fabs(v[i]));
    double residual = -1;
    require(Mp_Check_Eig(&a, lambda.data(), v.data(), &residual) == MP_SPECTRAL_OK ||
            std::all_of(v.begin(), v.end(), [](double x) { return x == kEps; }));
    require(residual <= 1e-6 * scale);

    std::vector<int> comp(n), nodes(n), starts(n + 1);
    std::vector<unsigned char> entry(m > 0 ? m : 1);
    int ncomp = 0;
    long long cyc = 0;
    if (Mp_Critical(&a, lambda.data(), v.data(), comp.data(), entry.data(), nodes.data(), starts.data(), &ncomp,
                    &cyc) != MP_SPECTRAL_OK)
        return; // a cyclicity past 2^31 - 1
    const double top = *std::max_element(lambda.begin(), lambda.end());
    for (int q = 0; q < ncomp; ++q) {
        double sum = 0;
        const int len = starts[q + 1] - starts[q];
        require(len >= 1);
        for (int t = starts[q]; t < starts[q + 1]; ++t) {
            const int i = nodes[t], j = nodes[t + 1 < starts[q + 1] ? t + 1 : starts[q]];
            double best = kEps; // the critical entry (i, j), the greatest of repeats
            for (int e = a.row_start[i]; e < a.row_start[i + 1]; ++e)
                if (a.col[e] == j && entry[e]) best = std::max(best, a.val[e]);
            require(best != kEps);
            sum += best;
        }
        require(std::fabs(sum / len - top) <= 1e-6 * (1 + std::fabs(top)));
    }
    if (cyc > 4) return;
    int K = -1;
    const int code = Mp_Transient(&a, lambda.data(), int(cyc), v.data(), 50, &K);
    require(code == MP_SPECTRAL_OK || code == MP_SPECTRAL_NOT_FOUND);
    if (code == MP_SPECTRAL_OK) require(K == 0); // v is periodic from the start
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Reader in(data, size);
    const int n = 1 + in.byte() % 7;
    const bool malformed = in.byte() % 16 == 0;
    std::vector<int> start(1, 0), col;
    std::vector<double> val;
    for (int i = 0; i < n; ++i) {
        const int count = in.byte() % 5;
        for (int k = 0; k < count; ++k) {
            col.push_back(malformed ? int(std::int8_t(in.byte())) : in.byte() % n);
            val.push_back(in.value());
        }
        start.push_back(int(col.size()));
    }
    if (malformed && n > 1) std::swap(start[1], start[n]);
    col.push_back(0); // data() never null
    val.push_back(0);
    const Mp_Rows a{n, n, start.data(), col.data(), val.data()};
    std::vector<double> lambda(n), v(n);
    if (Mp_Eig(&a, lambda.data(), v.data(), nullptr) == MP_SPECTRAL_OK) check_results(a, lambda, v);

    std::vector<double> x0(n), X(static_cast<size_t>(n) * 4);
    for (double &x : x0) x = in.value();
    Mp_Simulate(&a, x0.data(), 3, nullptr, nullptr, X.data());
    std::vector<double> dense(static_cast<size_t>(n) * n);
    for (double &x : dense) x = in.value();
    char text[64];
    Mp_Latex(n, n, dense.data(), text, sizeof text);
    return 0;
}
