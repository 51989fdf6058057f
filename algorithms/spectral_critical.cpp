// Mp_Critical: the critical graph of a max-plus matrix, its strongly
// connected components, one circuit in each and the cyclicity, in time
// linear in the size of the matrix once the cycle times and the bias are
// known.
//
// With v the bias of the greatest cycle time lambda, every arc of the
// class satisfies A(i,j) + v[j] <= lambda + v[i]; along a circuit of mean
// lambda the slacks add up to zero, so all of them are zero.  The critical
// circuits are therefore exactly the circuits of the saturated arcs, and
// those lie inside the strongly connected components of the saturated
// graph.
#include "tavolib/spectral.h"

#include "algorithms/spectral_rows.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <numeric>
#include <vector>

using namespace spectral;

namespace {

struct Saturation {
    const Mp_Rows *A;
    const double *lambda, *v;
    double top, tol;
    bool node(int i) const { return lambda[i] != kMinusInf && top - lambda[i] <= tol; }
    bool arc(int i, int e) const
    {
        const int j = A->col[e];
        return A->val[e] != kMinusInf && node(i) && node(j) &&
               std::fabs(A->val[e] + v[j] - v[i] - lambda[i]) <= tolerance(tol, v[i]);
    }
};

// Tarjan's components of the saturated graph (saturated[e] for each
// entry), without recursion: comp[i] gets 1.. for the components that
// hold a circuit (two nodes or more, or a saturated loop), 0 elsewhere.
// Returns their number.
int components(const Saturation &s, const unsigned char *saturated, int *comp)
{
    const Mp_Rows *A = s.A;
    const int n = A->rows;
    std::vector<int> index(static_cast<size_t>(n), -1), low(static_cast<size_t>(n)),
        pos(static_cast<size_t>(n)), stack, calls;
    int next = 0, ncomp = 0;
    std::fill(comp, comp + n, 0);
    for (int root = 0; root < n; ++root) {
        if (index[root] >= 0 || !s.node(root)) continue;
        calls.push_back(root);
        index[root] = low[root] = next++;
        pos[root] = A->row_start[root];
        stack.push_back(root);
        while (!calls.empty()) {
            const int u = calls.back();
            if (pos[u] < A->row_start[u + 1]) {
                const int e = pos[u]++;
                if (!saturated[e]) continue;
                const int w = A->col[e];
                if (index[w] < 0) {
                    index[w] = low[w] = next++;
                    pos[w] = A->row_start[w];
                    stack.push_back(w);
                    calls.push_back(w);
                } else if (low[w] != -2) { // still on the stack
                    low[u] = std::min(low[u], index[w]);
                }
                continue;
            }
            calls.pop_back();
            if (!calls.empty()) low[calls.back()] = std::min(low[calls.back()], low[u]);
            if (low[u] != index[u]) continue;
            // u roots a component: the nodes above it on the stack.
            size_t first = stack.size();
            while (stack[first - 1] != u) --first;
            --first;
            bool circuit = stack.size() - first > 1;
            for (int e = A->row_start[u]; !circuit && e < A->row_start[u + 1]; ++e)
                circuit = A->col[e] == u && saturated[e];
            const int c = circuit ? ++ncomp : 0;
            for (size_t k = first; k < stack.size(); ++k) {
                comp[stack[k]] = c;
                low[stack[k]] = -2; // done: no longer on the stack
            }
            stack.resize(first);
        }
    }
    return ncomp;
}

int critical(const Mp_Rows *A, const double *lambda, const double *v, int *comp,
             unsigned char *critical_entry, int *circuit_nodes, int *circuit_start, int *ncomp,
             long long *cyclicity)
{
    const int n = A->rows;
    Saturation s{A, lambda, v, kMinusInf, 0.0};
    for (int i = 0; i < n; ++i) s.top = std::fmax(s.top, lambda[i]);
    s.tol = tolerance(entry_range(A), s.top == kMinusInf ? 0.0 : s.top);
    // One pass decides every arc (the values of the heads are read at
    // random: once is what a large matrix can afford).
    for (int i = 0; i < n; ++i)
        for (int e = A->row_start[i]; e < A->row_start[i + 1]; ++e)
            critical_entry[e] = s.arc(i, e);
    *ncomp = components(s, critical_entry, comp);
    // Number the components by their least node, as the circuits below.
    std::vector<int> renumber(static_cast<size_t>(*ncomp) + 1, 0);
    for (int i = 0, next = 0; i < n; ++i)
        if (comp[i] && renumber[comp[i]] == 0) renumber[comp[i]] = ++next;
    for (int i = 0; i < n; ++i) comp[i] = renumber[comp[i]];
    for (int i = 0; i < n; ++i)
        for (int e = A->row_start[i]; e < A->row_start[i + 1]; ++e)
            if (critical_entry[e]) critical_entry[e] = comp[i] != 0 && comp[A->col[e]] == comp[i];

    // One breadth-first search per component from its first node: depths
    // give a shortest circuit back to the root and the gcd of the circuit
    // lengths (the gcd of d(u) + 1 - d(w) over the component's arcs).
    std::vector<int> depth(static_cast<size_t>(n), -1), parent(static_cast<size_t>(n)), queue;
    long long lcm = 1;
    int written = 0, c = 0;
    circuit_start[0] = 0;
    for (int r = 0; r < n; ++r) {
        if (comp[r] == 0 || depth[r] >= 0) continue;
        queue.assign(1, r);
        depth[r] = 0;
        int closing = -1; // the node of least depth with a critical arc to r
        for (size_t q = 0; q < queue.size(); ++q) {
            const int u = queue[q];
            for (int e = A->row_start[u]; e < A->row_start[u + 1]; ++e) {
                if (!critical_entry[e]) continue;
                const int w = A->col[e];
                if (w == r && closing < 0) closing = u;
                if (depth[w] < 0) depth[w] = depth[u] + 1, parent[w] = u, queue.push_back(w);
            }
        }
        long long g = 0;
        for (const int u : queue)
            for (int e = A->row_start[u]; e < A->row_start[u + 1]; ++e)
                if (critical_entry[e]) g = std::gcd(g, std::llabs(depth[u] + 1LL - depth[A->col[e]]));
        lcm = lcm / std::gcd(lcm, g) * g;
        if (lcm > 0x7fffffffLL) return MP_SPECTRAL_TOO_LARGE;
        const int len = depth[closing] + 1;
        for (int u = closing, k = len - 1; k >= 0; --k, u = parent[u]) circuit_nodes[written + k] = u;
        written += len;
        circuit_start[++c] = written;
    }
    *cyclicity = lcm;
    return MP_SPECTRAL_OK;
}

} // namespace

extern "C" int Mp_Critical(const Mp_Rows *A, const double *lambda, const double *v, int *comp,
                           unsigned char *critical_entry, int *circuit_nodes, int *circuit_start,
                           int *ncomp, long long *cyclicity)
{
    *ncomp = 0;
    *cyclicity = 1;
    int bad = check_rows(A, true);
    if (bad == MP_SPECTRAL_OK) bad = check_sums(A);
    if (bad != MP_SPECTRAL_OK) return bad;
    try {
        return critical(A, lambda, v, comp, critical_entry, circuit_nodes, circuit_start, ncomp,
                        cyclicity);
    } catch (const std::bad_alloc &) {
        return MP_SPECTRAL_NO_MEMORY;
    }
}
