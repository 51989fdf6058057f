// The host's sort of a vector of doubles with its permutation.
#include "host/vembra_numerics.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

extern "C" void dsort_(double *x, int *n, int *index) {
    int count = *n;
    if (count <= 0)
        return;
    // Increasing, as the host's own sort of plain values; ties keep their
    // order; NaN goes last so the order is total.
    std::vector<int> perm(count);
    std::iota(perm.begin(), perm.end(), 0);
    auto before = [x](int a, int b) {
        double u = x[a], v = x[b];
        if (std::isnan(u) || std::isnan(v))
            return !std::isnan(u) && std::isnan(v);
        return u < v;
    };
    std::stable_sort(perm.begin(), perm.end(), before);
    std::vector<double> sorted(count);
    for (int k = 0; k < count; ++k)
        sorted[k] = x[perm[k]];
    for (int k = 0; k < count; ++k) {
        x[k] = sorted[k];
        index[k] = perm[k] + 1;
    }
}
