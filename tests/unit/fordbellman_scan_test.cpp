// FordBellman's check of the arc list on every instruction set the machine
// has: the first arc with a node out of range and whether the list is
// sorted by tail, as the plain loops say, with the fault at every edge of
// a vector (4 arcs for AVX2, 8 for AVX-512), of a step of the loop (16
// arcs), of a block (2048 arcs) and of a short last vector.
#include "algorithms/ford_bellman_scan.h"
#include "algorithms/karp_arc_list.h"

#include "fast_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

using tavolib::paths::ArcListScan;
using tavolib::paths::scan_arcs;

constexpr int kNodes = 5000;

// The plain answer for arcs k0..k1-1, the tail of arc k0 compared with the
// one before it when k0 > 0; a list with a bad arc counts as unsorted.
ArcListScan plain_scan(const std::vector<int> &ij, int nnodes, int k0, int k1)
{
    const int bad = tavolib::paths::first_arc_out_of_range(ij.data() + 2 * k0, nnodes, k1 - k0);
    bool sorted = true;
    for (int k = k0 > 0 ? k0 : 1; k < k1; ++k)
        sorted = sorted && ij[2 * k] >= ij[2 * k - 2];
    return {bad < 0 ? -1 : k0 + bad, bad < 0 && sorted};
}

// narcs arcs sorted by tail, tails rising slowly from 0 (with repeats),
// heads spread over every node.
std::vector<int> sorted_list(int narcs)
{
    std::vector<int> ij(2 * static_cast<std::size_t>(narcs));
    for (int k = 0; k < narcs; ++k) {
        ij[2 * k] = static_cast<int>(static_cast<long long>(k) * (kNodes - 1) / (narcs + 1));
        ij[2 * k + 1] = (k * 7919 + 13) % kNodes;
    }
    return ij;
}

// A value that makes the tail of the arc one below the tail before it.
constexpr int kDescent = INT_MIN + 1;

struct Change {
    int at;    // index into ij: 2k for the tail of arc k, 2k + 1 for its head
    int value; // or kDescent
};

TEST(FordBellmanScan, EveryInstructionSetGivesThePlainAnswer)
{
    const int lengths[] = {0,  1,  2,  3,  4,    5,    7,    8,   9,
                           15, 16, 17, 31, 2047, 2048, 2049, 2 * 2048 + 21};
    const int bad_values[] = {-1, kNodes, INT_MIN, INT_MAX};
    fastfix::EachIsa isas;
    int compared = 0, bad_found = 0, unsorted_found = 0;
    for (const int narcs : lengths) {
        // Arcs where a vector, a block, a stretch below or the list begins
        // or ends.
        std::vector<int> places;
        for (int k : {0, 1, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 2046, 2047, 2048, 2049, narcs / 3,
                      narcs / 2, narcs - 2, narcs - 1})
            if (k >= 0 && k < narcs)
                places.push_back(k);
        // Each case: the changes, applied in turn to the sorted list.
        std::vector<std::vector<Change>> cases{{}};
        for (int k : places) {
            if (k > 0)
                cases.push_back({{2 * k, kDescent}});
            for (int value : bad_values) {
                cases.push_back({{2 * k, value}});
                cases.push_back({{2 * k + 1, value}});
            }
            // The first of two bad arcs counts, whichever is read last.
            if (k + 9 < narcs)
                cases.push_back({{2 * (k + 9) + 1, kNodes}, {2 * k, INT_MAX}});
        }
        for (const std::vector<Change> &changes : cases) {
            std::vector<int> ij = sorted_list(narcs);
            for (const Change &c : changes) {
                if (c.value == kDescent) {
                    // In range: the tail before is raised from 0 if need be.
                    if (ij[c.at - 2] == 0)
                        ij[c.at - 2] = 1;
                    ij[c.at] = ij[c.at - 2] - 1;
                } else {
                    ij[c.at] = c.value;
                }
            }
            // The whole list and stretches of it, as the threads read them.
            const int ranges[][2] = {{0, narcs}, {narcs / 3, narcs}, {narcs / 2, narcs / 2 + 17}};
            for (const auto &range : ranges) {
                const int k0 = range[0], k1 = std::min(range[1], narcs);
                const ArcListScan want = plain_scan(ij, kNodes, k0, k1);
                for (const int isa : isas.sets) {
                    tavo_fast_select_isa(isa);
                    SCOPED_TRACE(fastfix::isa_name(isa) + ", " + std::to_string(narcs) +
                                 " arcs, range " + std::to_string(k0) + ".." + std::to_string(k1) +
                                 ", first change at " +
                                 std::to_string(changes.empty() ? -1 : changes[0].at));
                    const ArcListScan got = scan_arcs(ij.data(), kNodes, k0, k1);
                    EXPECT_EQ(got.first_bad, want.first_bad);
                    EXPECT_EQ(got.sorted_by_tail, want.sorted_by_tail);
                    ++compared;
                }
                bad_found += want.first_bad >= 0;
                unsorted_found += want.first_bad < 0 && !want.sorted_by_tail;
            }
        }
    }
    // The table reaches both faults often.
    EXPECT_GT(bad_found, 500);
    EXPECT_GT(unsorted_found, 50);
    EXPECT_GT(compared, 1000);
}

} // namespace
