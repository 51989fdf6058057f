// Mp_Eig and Mp_Check_Eig: cycle times and an eigenvector of a max-plus
// matrix through Howard on its graph, and the certificate of the result.
//
// Howard needs an arc out of every node.  Nodes that reach no circuit
// (their rows lead only to empty rows) are taken off first: their cycle
// time and their entry of v are minus infinity.  When every node has an
// entry, as in most models, the arc list goes to Howard as it is and its
// results are written in place, so the call costs Howard plus one pass.
#include "tavolib/algorithms.h"
#include "tavolib/spectral.h"

#include "algorithms/spectral_rows.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

using namespace spectral;

namespace {

// Marks dead[i] = 1 for every node that reaches no circuit; returns their
// number.  deg holds each node's entries (counted down here).
int mark_dead(const Mp_Rows *A, std::vector<int> &deg, std::vector<unsigned char> &dead)
{
    const int n = A->rows, m = A->row_start[n];
    std::vector<int> pred_start(static_cast<size_t>(n) + 1, 0), pred(static_cast<size_t>(m)), queue;
    for (int e = 0; e < m; ++e)
        if (A->val[e] != kMinusInf) ++pred_start[A->col[e] + 1];
    for (int j = 0; j < n; ++j) pred_start[j + 1] += pred_start[j];
    std::vector<int> fill(pred_start.begin(), pred_start.end() - 1);
    for (int i = 0; i < n; ++i)
        for (int e = A->row_start[i]; e < A->row_start[i + 1]; ++e)
            if (A->val[e] != kMinusInf) pred[static_cast<size_t>(fill[A->col[e]]++)] = i;
    for (int i = 0; i < n; ++i)
        if (deg[i] == 0) queue.push_back(i);
    for (size_t q = 0; q < queue.size(); ++q) {
        const int u = queue[q];
        dead[u] = 1;
        for (int p = pred_start[u]; p < pred_start[u + 1]; ++p)
            if (--deg[pred[p]] == 0) queue.push_back(pred[p]);
    }
    return static_cast<int>(queue.size());
}

int howard_code(int code)
{
    switch (code) {
    case HOWARD_OK: return MP_SPECTRAL_OK;
    case HOWARD_ITERATION_LIMIT: return MP_SPECTRAL_ITERATION_LIMIT;
    case HOWARD_STOPPED: return MP_SPECTRAL_STOPPED;
    default: return MP_SPECTRAL_NO_MEMORY; // the arc list is well formed by construction
    }
}

// Makes v hold across classes of different cycle times: v += K * lambda
// for the least K >= 0 with A(i,j) + v[j] + K lambda[j] <= lambda[i] + v[i]
// + K lambda[i] on every arc from a class to a slower one.
void lift_bias(const Mp_Rows *A, const double *lambda, double *v)
{
    const double range = entry_range(A);
    double K = 0.0;
    for (int i = 0; i < A->rows; ++i) {
        if (lambda[i] == kMinusInf) continue;
        for (int e = A->row_start[i]; e < A->row_start[i + 1]; ++e) {
            const int j = A->col[e];
            if (A->val[e] == kMinusInf || lambda[j] == kMinusInf) continue;
            // Only arcs that break the equation count: an arc between
            // classes Howard took as equal (within its tolerance) holds
            // already, and dividing its rounding by a tiny gap would
            // throw v far off.
            const double excess = A->val[e] + v[j] - v[i] - lambda[i];
            const double gap = lambda[i] - lambda[j];
            if (excess <= tolerance(range, v[i]) || gap <= 0.0) continue;
            if (excess / gap > K) K = excess / gap;
        }
    }
    if (K > 0.0)
        for (int i = 0; i < A->rows; ++i)
            if (lambda[i] != kMinusInf) v[i] += K * lambda[i];
}

int eig(const Mp_Rows *A, double *lambda, double *v, int *iterations)
{
    const int n = A->rows;
    std::vector<int> deg(static_cast<size_t>(n), 0);
    int live_arcs = 0;
    for (int i = 0; i < n; ++i)
        for (int e = A->row_start[i]; e < A->row_start[i + 1]; ++e)
            if (A->val[e] != kMinusInf) ++deg[i], ++live_arcs;
    std::vector<unsigned char> dead(static_cast<size_t>(n), 0);
    bool pruned = false;
    for (int i = 0; i < n && !pruned; ++i) pruned = deg[i] == 0;
    std::vector<int> id; // new number of each live node, when some are dead
    int nlive = n;
    if (pruned) {
        nlive = n - mark_dead(A, deg, dead);
        id.assign(static_cast<size_t>(n), -1);
        for (int i = 0, k = 0; i < n; ++i)
            if (!dead[i]) id[i] = k++;
    }
    for (int i = 0; i < n; ++i)
        if (dead[i]) lambda[i] = v[i] = kMinusInf;
    if (nlive == 0) return MP_SPECTRAL_OK;

    std::vector<int> ij;
    std::vector<double> w;
    ij.reserve(2 * static_cast<size_t>(live_arcs));
    w.reserve(static_cast<size_t>(live_arcs));
    for (int i = 0; i < n; ++i) {
        if (dead[i]) continue;
        for (int e = A->row_start[i]; e < A->row_start[i + 1]; ++e) {
            const int j = A->col[e];
            if (A->val[e] == kMinusInf || dead[j]) continue;
            ij.push_back(pruned ? id[i] : i);
            ij.push_back(pruned ? id[j] : j);
            w.push_back(A->val[e]);
        }
    }
    std::vector<int> pi(static_cast<size_t>(nlive));
    std::vector<double> chi, bias;
    if (pruned) chi.resize(static_cast<size_t>(nlive)), bias.resize(static_cast<size_t>(nlive));
    int iters = 0, ncomp = 0;
    const int code = Howard(ij.data(), w.data(), nlive, static_cast<int>(w.size()),
                            pruned ? chi.data() : lambda, pruned ? bias.data() : v, pi.data(),
                            &iters, &ncomp, 0); // silent (0 also lets Howard skip the policy's leaves)
    if (iterations) *iterations = iters;
    if (code != HOWARD_OK) return howard_code(code);
    if (pruned)
        for (int i = 0; i < n; ++i)
            if (!dead[i]) lambda[i] = chi[id[i]], v[i] = bias[id[i]];
    lift_bias(A, lambda, v);
    return MP_SPECTRAL_OK;
}

} // namespace

extern "C" int Mp_Eig(const Mp_Rows *A, double *lambda, double *v, int *iterations)
{
    if (iterations) *iterations = 0;
    int bad = check_rows(A, true);
    if (bad == MP_SPECTRAL_OK) bad = check_sums(A);
    if (bad != MP_SPECTRAL_OK) return bad;
    try {
        return eig(A, lambda, v, iterations);
    } catch (const std::bad_alloc &) {
        return MP_SPECTRAL_NO_MEMORY;
    }
}

extern "C" int Mp_Check_Eig(const Mp_Rows *A, const double *lambda, const double *v,
                            double *residual)
{
    const int bad = check_rows(A, true);
    if (bad != MP_SPECTRAL_OK) return bad;
    bool any_finite = false;
    for (int i = 0; i < A->rows; ++i) {
        if (std::isnan(v[i]) || v[i] == kPlusInf || std::isnan(lambda[i]) || lambda[i] == kPlusInf)
            return MP_SPECTRAL_BAD_ENTRY;
        any_finite = any_finite || v[i] != kMinusInf;
    }
    if (!any_finite) return MP_SPECTRAL_BAD_ENTRY;
    double worst = 0.0;
    for (int i = 0; i < A->rows; ++i) {
        const double left = row_product(A, i, v), right = lambda[i] + v[i];
        if (left == right) continue; // also both minus infinity
        const double d = std::fabs(left - right);
        if (!(d <= worst)) worst = std::isnan(d) ? kPlusInf : d;
    }
    *residual = worst;
    return MP_SPECTRAL_OK;
}
