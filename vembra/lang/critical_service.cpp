// critical_service.cpp -- the critical arcs of a weighted arc list for the
// host's service: the arcs become the matrix by rows of x(k+1) = A x(k)
// (row head, column tail, parallel arcs merged to their greatest weight),
// and tavolib's Mp_Eig and Mp_Critical run on it as for mpcritical.  The
// exports are looked up at each call, so a plug-in loaded later serves.
#include "critical_service.h"

#include "host/libvembra.h"
#include "host/vembra_critical.h"
#include "spectral_args.h"
#include "vembra/core/host_call.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <new>
#include <numeric>
#include <vector>

namespace vembra::lang {

namespace {

using StopFn = void (*)(const volatile int *);

int failed(char *err, size_t errlen, int code, const char *text) {
    if (err && errlen > 0) std::snprintf(err, errlen, "%s", text);
    return code;
}

int from_spectral(int code, char *err, size_t errlen) {
    switch (code) {
    case MP_SPECTRAL_NO_MEMORY: return failed(err, errlen, VEMBRA_CRITICAL_NO_MEMORY, "not enough memory");
    case MP_SPECTRAL_STOPPED: // the flag stays up: the statement running stops too
        return failed(err, errlen, VEMBRA_CRITICAL_INTERRUPTED, "interrupted");
    case MP_SPECTRAL_ITERATION_LIMIT:
        return failed(err, errlen, VEMBRA_CRITICAL_FAILED, "Howard reached its iteration limit");
    default: return failed(err, errlen, VEMBRA_CRITICAL_FAILED, "the critical graph could not be computed");
    }
}

// The arcs 0..m-1 in a stable order of key[k] (1..n): a counting pass.
std::vector<int> stable_by(int n, const std::vector<int> &arcs, const int *key) {
    std::vector<int> start(static_cast<size_t>(n) + 2, 0), out(arcs.size());
    for (int k : arcs) start[static_cast<size_t>(key[k]) + 1] += 1;
    std::partial_sum(start.begin(), start.end(), start.begin());
    for (int k : arcs) out[static_cast<size_t>(start[static_cast<size_t>(key[k])]++)] = k;
    return out;
}

// Row head - 1, column tail - 1; entry_of[k] is arc k's entry.
MatrixRows arcs_by_rows(int n, int m, const int *tail, const int *head, const double *weight,
                        std::vector<int> &entry_of) {
    std::vector<int> order(static_cast<size_t>(m));
    std::iota(order.begin(), order.end(), 0);
    order = stable_by(n, stable_by(n, order, tail), head); // by head, then tail
    MatrixRows rows;
    rows.rows = rows.cols = n;
    rows.start.assign(static_cast<size_t>(n) + 1, 0);
    entry_of.assign(static_cast<size_t>(m), 0);
    for (size_t t = 0; t < order.size(); ++t) {
        const int k = order[t];
        const bool repeat = t > 0 && head[order[t - 1]] == head[k] && tail[order[t - 1]] == tail[k];
        if (repeat) {
            rows.val.back() = std::max(rows.val.back(), weight[k]);
        } else {
            rows.col.push_back(tail[k] - 1);
            rows.val.push_back(weight[k]);
            rows.start[static_cast<size_t>(head[k])] += 1;
        }
        entry_of[static_cast<size_t>(k)] = static_cast<int>(rows.col.size()) - 1;
    }
    std::partial_sum(rows.start.begin(), rows.start.end(), rows.start.begin());
    return rows;
}

int provide(int n, int m, const int *tail, const int *head, const double *weight, unsigned char *critical,
            vembra_critical_result *result, char *err, size_t errlen) {
    auto eig = reinterpret_cast<EigFn>(find_plugin_symbol("Mp_Eig"));
    auto run = reinterpret_cast<CriticalFn>(find_plugin_symbol("Mp_Critical"));
    auto stop = reinterpret_cast<StopFn>(find_plugin_symbol("tavolib_set_stop_flag"));
    if (!eig || !run || !stop)
        return failed(err, errlen, VEMBRA_CRITICAL_UNAVAILABLE, "the tavolib plug-in is not loaded");
    try {
        std::vector<int> entry_of;
        const MatrixRows rows = arcs_by_rows(n, m, tail, head, weight, entry_of);
        stop(vembra_interrupt_flag());
        Eigen ev;
        int code = run_eigen(eig, rows, ev);
        if (code != MP_SPECTRAL_OK) return from_spectral(code, err, errlen);
        Critical crit;
        code = run_critical(run, rows, ev, crit);
        if (code != MP_SPECTRAL_OK) return from_spectral(code, err, errlen);
        int marked = 0;
        for (size_t k = 0; k < static_cast<size_t>(m); ++k) {
            const size_t at = static_cast<size_t>(entry_of[k]);
            critical[k] = crit.entry[at] && weight[k] == rows.val[at];
            marked += critical[k];
        }
        result->lambda = crit.ncomp > 0 ? *std::max_element(ev.lambda.begin(), ev.lambda.end())
                                        : -std::numeric_limits<double>::infinity();
        result->components = crit.ncomp;
        result->critical_arcs = marked;
        return VEMBRA_CRITICAL_OK;
    } catch (const std::bad_alloc &) {
        return failed(err, errlen, VEMBRA_CRITICAL_NO_MEMORY, "not enough memory");
    }
}

} // namespace

void install_critical_service() { vembra_set_critical_provider(provide); }

} // namespace vembra::lang
