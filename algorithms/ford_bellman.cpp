// Bellman-Ford longest paths from one node: repeated passes over every arc
// in list order, each relaxation seen at once by the arcs after it, until a
// pass changes nothing or nnodes passes have run.  If the nnodes-th pass
// still raised a weight, a circuit of positive weight is reachable.  The
// passes skip the arcs that cannot change anything, with the results, pass
// count and predecessors of the full passes.
#include "tavolib/algorithms.h"

#include "algorithms/ford_bellman_scan.h"
#include "algorithms/karp_arc_list.h"
#include "linalg/fast/threads.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <limits>
#include <new>
#include <queue>
#include <thread>
#include <vector>

namespace {

using tavolib::paths::ArcListScan;
using tavolib::paths::scan_arcs;

// The passes as the definition reads them: every arc in list order.
bool plain_passes(const int *ij, const double *A, int nnodes, int narcs, double *dist,
                  int *pred, int *passes)
{
    int pass = 0;
    bool changed = true;
    while (changed && pass < nnodes) {
        changed = false;
        ++pass;
        for (int k = 0; k < narcs; ++k) {
            const int tail = ij[2 * k];
            const int head = ij[2 * k + 1];
            const double candidate = A[k] + dist[tail];
            if (candidate > dist[head]) {
                pred[head] = tail;
                dist[head] = candidate;
                changed = true;
            }
        }
    }
    *passes = pass;
    return changed;
}

// The same passes, the same relaxations in the same order, with the arcs
// that cannot change anything passed over: an arc whose tail has not
// changed since the arc was last relaxed gives the candidate it gave then,
// which its head already holds or beats (dists only rise).  tag[x] is 0
// while x has never changed, else a code of the pass of its last change;
// the code repeats every 255 passes, which can only make an arc be relaxed
// for nothing, never skipped wrongly.  A pass that has changed nothing by
// the arc after the last change of the pass before cannot change anything
// later either, and ends there (it is still counted).
bool active_passes(const int *ij, const double *A, int nnodes, int narcs, int s, double *dist,
                   int *pred, unsigned char *tag, int *passes)
{
    auto code = [](int pass) { return static_cast<unsigned char>(1 + pass % 255); };
    tag[s] = code(1);
    int pass = 0;
    int last_change = narcs; // the first pass reads every arc
    int changes = 1;         // nodes raised in the pass before
    bool changed = true;
    while (changed && pass < nnodes) {
        changed = false;
        ++pass;
        const unsigned char now = code(pass), before = code(pass - 1);
        const int stop_unless_changed = last_change;
        // After a pass that raised many nodes, testing the tags costs more
        // than the arcs they would pass over: every arc is relaxed then.
        const bool skip = changes < nnodes / 16 + 1;
        changes = 0;
        for (int k = 0; k < narcs; ++k) {
            if (!changed && k > stop_unless_changed)
                break;
            const int tail = ij[2 * k];
            if (skip) {
                const unsigned char t = tag[tail];
                if (t != now && t != before)
                    continue;
            }
            const int head = ij[2 * k + 1];
            const double candidate = A[k] + dist[tail];
            if (candidate > dist[head]) {
                pred[head] = tail;
                dist[head] = candidate;
                tag[head] = now;
                changed = true;
                last_change = k;
                ++changes;
            }
        }
    }
    *passes = pass;
    return changed;
}

// The first arc of tail x in a list sorted by tail, or narcs.
int first_arc_of(const int *ij, int narcs, int x)
{
    int lo = 0, hi = narcs;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (ij[2 * mid] < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The passes on a list sorted by tail, where a pass meets the tails in
// increasing order and each tail's arcs together: only the tails that can
// change something are visited, in increasing order, each with all its
// arcs in order, so the relaxations that happen are those of the full
// passes, in the same order.  A tail is visited in a pass when it changed
// in the pass before after its own arcs were relaxed (a change from an arc
// of a tail not before it), or earlier in this pass (from a smaller tail).
// A pass with few such tails finds their arcs by binary search and takes
// the tails from a heap; one with many relaxes every arc, which reads the
// list in order (the other arcs change nothing).
bool sorted_passes(const int *ij, const double *A, int nnodes, int narcs, int s, double *dist,
                   int *pred, int *passes)
{
    std::vector<int> current{s}, next;
    std::priority_queue<int, std::vector<int>, std::greater<int>> ahead;
    int pass = 0;
    bool changed = true;
    // One arc: relaxed, and its head, when raised, visited later in this
    // pass (found through `later`) or in the next.
    auto relax = [&](int x, int k, auto &&later) {
        const int head = ij[2 * k + 1];
        const double candidate = A[k] + dist[x];
        if (candidate > dist[head]) {
            pred[head] = x;
            dist[head] = candidate;
            changed = true;
            if (head > x)
                later(head);
            else
                next.push_back(head);
        }
    };
    while (changed && pass < nnodes) {
        changed = false;
        ++pass;
        next.clear();
        if (current.size() < static_cast<std::size_t>(narcs) / 64) {
            std::sort(current.begin(), current.end());
            current.erase(std::unique(current.begin(), current.end()), current.end());
            ahead = decltype(ahead)(std::greater<int>(), std::move(current));
            int last = -1;
            while (!ahead.empty()) {
                const int x = ahead.top();
                ahead.pop();
                if (x == last)
                    continue;
                last = x;
                for (int k = first_arc_of(ij, narcs, x); k < narcs && ij[2 * k] == x; ++k)
                    relax(x, k, [&](int head) { ahead.push(head); });
            }
        } else {
            // Most tails are visited: every arc, which reads the list in
            // order and relaxes the others for nothing.
            for (int k = 0; k < narcs; ++k)
                relax(ij[2 * k], k, [](int) {});
        }
        current.swap(next);
    }
    *passes = pass;
    return changed;
}

// The passes that fit the arc list: the visits of the changed tails for a
// list sorted by tail, else the full passes skipping what cannot change
// (nnodes bytes of tags), else, without memory, the plain passes.
// 0 <= s < nnodes.
bool run_passes(const int *ij, const double *A, int nnodes, int narcs, int s, double *dist,
                int *pred, bool sorted_by_tail, int *passes)
{
    if (sorted_by_tail) {
        try {
            return sorted_passes(ij, A, nnodes, narcs, s, dist, pred, passes);
        } catch (const std::bad_alloc &) {
            // Nothing is lost: a pass writes only what the full pass would,
            // so starting over from step 2 gives the same results.
            for (int x = 0; x < nnodes; ++x)
                dist[x] = -std::numeric_limits<double>::infinity();
            dist[s] = 0.0;
            pred[s] = s;
        }
    }
    const std::size_t bytes = static_cast<std::size_t>(nnodes);
    auto *tag = s >= 0 && static_cast<std::size_t>(s) < bytes
                    ? static_cast<unsigned char *>(std::calloc(bytes, 1))
                    : nullptr;
    if (tag == nullptr)
        return plain_passes(ij, A, nnodes, narcs, dist, pred, passes);
    const bool changed = active_passes(ij, A, nnodes, narcs, s, dist, pred, tag, passes);
    std::free(tag);
    return changed;
}

// The whole list: on the calling thread up to kOneThread arcs, where the
// read costs less than starting threads, and when the process may run on
// one processor only (where one stream reads as fast as memory allows and
// threads would only take turns).  A longer list is read in
// stretches taken from a shared counter by this thread and up to kHelpers
// threads of its own, not the kernels' threads: their pool returns when
// every one of its workers has checked in, which a busy machine delays
// by milliseconds, while a few new threads mostly find an idle processor
// at once, and one that starts late finds less left to do.
ArcListScan scan_arc_list(const int *ij, int nnodes, int narcs)
{
    constexpr int kOneThread = 1 << 20;
    constexpr int kStretch = 1 << 16;
    constexpr int kHelpers = 7;
    const int helpers = std::min(kHelpers, tavo::fast::thread_count() - 1);
    if (narcs <= kOneThread || helpers <= 0)
        return scan_arcs(ij, nnodes, 0, narcs);
    const int stretches = narcs / kStretch + 1;
    std::vector<ArcListScan> found(static_cast<std::size_t>(stretches));
    std::atomic<int> next{0};
    auto read_stretches = [&] {
        for (int c = next.fetch_add(1); c < stretches; c = next.fetch_add(1)) {
            const int k0 = c * kStretch;
            const int k1 = narcs - k0 < kStretch ? narcs : k0 + kStretch;
            found[static_cast<std::size_t>(c)] = scan_arcs(ij, nnodes, k0, k1);
        }
    };
    std::vector<std::thread> team;
    team.reserve(static_cast<std::size_t>(helpers));
    for (int h = 0; h < helpers; ++h) {
        try {
            team.emplace_back(read_stretches);
        } catch (const std::exception &) {
            break; // no thread or no memory for one: fewer helpers, same result
        }
    }
    read_stretches();
    for (std::thread &t : team)
        t.join();
    ArcListScan all{-1, true};
    for (const ArcListScan &r : found) {
        if (all.first_bad < 0)
            all.first_bad = r.first_bad;
        all.sorted_by_tail = all.sorted_by_tail && r.sorted_by_tail;
    }
    return all;
}

// dist[0..n-1] = minus infinity, each line asked for 16 KB before it is
// written: as for the read of the arc list, one core's own prefetching
// falls short on a long row (8 MB took about 0.45 ms without, 0.35 ms
// with).
void fill_unreached(double *dist, int n)
{
    constexpr int kAhead = 2048; // doubles
    const double minus_infinity = -std::numeric_limits<double>::infinity();
    int x = 0;
    for (; n - x >= 8; x += 8) {
        if (n - x > kAhead)
            __builtin_prefetch(dist + x + kAhead, 1);
        for (int j = 0; j < 8; ++j)
            dist[x + j] = minus_infinity;
    }
    for (; x < n; ++x)
        dist[x] = minus_infinity;
}

// FordBellman; `print` gives its diagnostic lines on standard output.
int longest_paths(const int *ij, const double *A, int nnodes, int narcs, int s, double *dist,
                  int *pred, int *passes, bool print)
{
    // Step 1: the start node (this also covers nnodes < 1), then the arcs,
    // before anything is written.
    if (s < 0 || s >= nnodes) {
        if (print)
            std::printf("Error: initial point is out of range!\n");
        return TAVOLIB_PATH_START_OUT_OF_RANGE;
    }
    if (narcs < 0) {
        if (print)
            std::printf("Error in FordBellman: number of arcs must not be negative\n");
        return TAVOLIB_PATH_BAD_NARCS;
    }
    ArcListScan scan{-1, false};
    try {
        scan = scan_arc_list(ij, nnodes, narcs);
    } catch (const std::bad_alloc &) {
        scan.first_bad = tavolib::paths::first_arc_out_of_range(ij, nnodes, narcs);
    }
    const int bad_arc = scan.first_bad;
    if (bad_arc >= 0) {
        if (print)
            std::printf("Error in FordBellman: arc %d (%d->%d) has a node outside 0..%d\n",
                        bad_arc, ij[2 * bad_arc], ij[2 * bad_arc + 1], nnodes - 1);
        return TAVOLIB_PATH_ARC_OUT_OF_RANGE;
    }

    // Step 2, on this thread: a pass over nnodes doubles costs less than
    // one more round of the kernels' threads on a busy machine.
    fill_unreached(dist, nnodes);
    dist[s] = 0.0;
    pred[s] = s;

    // Step 3: the passes.
    int pass = 0;
    const bool changed =
        run_passes(ij, A, nnodes, narcs, s, dist, pred, scan.sorted_by_tail, &pass);

    // Steps 4 and 5.
    *passes = pass;
    if (changed) {
        if (print)
            std::printf(
                "Error in FordBellman, the digraph contains a circuit with positive weight\n");
        return TAVOLIB_PATH_POSITIVE_CIRCUIT;
    }
    return TAVOLIB_PATH_OK;
}

} // namespace

extern "C" int FordBellman(const int *ij, const double *A, int nnodes, int narcs, int s,
                           double *dist, int *pred, int *passes)
{
    return longest_paths(ij, A, nnodes, narcs, s, dist, pred, passes, true);
}

extern "C" int FordBellman_Quiet(const int *ij, const double *A, int nnodes, int narcs, int s,
                                 double *dist, int *pred, int *passes)
{
    return longest_paths(ij, A, nnodes, narcs, s, dist, pred, passes, false);
}
