// Ctrl-C during a plug-in call: with the host's interrupt flag raised, the
// long loops of every algorithm row stop, the call fails with the host's
// "interrupted" error, the flag is lowered and the arena is empty again.
// And the algorithms themselves stop only when their caller installed a
// flag.
#include "host_row_fixture.h"
#include "vembra/core/host_call.h"

#include "host/libvembra.h"
#include "tavolib/algorithms.h"
#include "tavolib/linalg.h"
#include "tavolib/stop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using hostrow::matrix;
using vembra::Value;

Value scalar(double x) { return matrix(1, 1, {x}); }

// An n x n matrix with a positive circuit through every node.
Value dense(int n)
{
    std::vector<double> x(static_cast<std::size_t>(n) * n);
    for (std::size_t e = 0; e < x.size(); ++e)
        x[e] = static_cast<double>((e * 7919) % 13) - 6.0;
    return matrix(n, n, x);
}

TEST(UsabilityInterrupt, EveryLongRowStopsWithTheHostsErrorAndACleanArena)
{
    const Value ring = matrix(2, 3, {1, 2, 2, 3, 3, 1});
    const Value weights = matrix(3, 1, {1, 2, 6});
    struct Case {
        const char *name;
        std::vector<Value> inputs;
        int nlhs;
    };
    const Case cases[] = {
        {"Howard", {ring, weights, scalar(3)}, 5},
        {"Semi_Howard", {ring, weights, scalar(3), matrix(3, 1, {1, 1, 1})}, 5},
        {"Karp", {ring, weights, scalar(3), scalar(1)}, 1},
        {"star", {dense(40)}, 1},
        {"plus", {dense(40)}, 1},
        // Large enough to be computed in panels of columns.
        {"product", {dense(1100), dense(1100)}, 1},
        {"solve2", {dense(3), dense(3), scalar(0)}, 1},
        {"solve3", {dense(3), dense(3), scalar(0)}, 1},
        {"weakbasis", {dense(4), scalar(0)}, 1},
        {"weakbasis2", {dense(4), scalar(0)}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const vembra::TableFunction &fn = hostrow::row(c.name);
        vembra_request_interrupt();
        try {
            vembra::call_table_function(fn, c.inputs, {}, c.nlhs);
            ADD_FAILURE() << "the call was not interrupted";
        } catch (const vembra::VemError &e) {
            EXPECT_EQ(e.code, 999);
            EXPECT_EQ(e.message, "interrupted");
        }
        EXPECT_EQ(*vembra_interrupt_flag(), 0);
        EXPECT_EQ(vstk_.stack_top, 0);
        // The same call runs to its end once the flag is down.
        EXPECT_NO_THROW(vembra::call_table_function(fn, c.inputs, {}, c.nlhs));
    }
}

TEST(UsabilityInterrupt, AlgorithmsStopOnlyOnTheFlagTheirCallerInstalled)
{
    const int ij[] = {0, 1, 1, 2, 2, 0};
    const double A[] = {1, 2, 6};
    double chi[3], v[3];
    int pi[3], iterations = 0, components = 0;
    volatile int flag = 1;
    tavolib_set_stop_flag(nullptr);
    EXPECT_EQ(Howard(ij, A, 3, 3, chi, v, pi, &iterations, &components, 0), HOWARD_OK);
    EXPECT_EQ(chi[0], 3.0);
    tavolib_set_stop_flag(&flag);
    EXPECT_EQ(Howard(ij, A, 3, 3, chi, v, pi, &iterations, &components, 0), HOWARD_STOPPED);
    double mean = 0;
    EXPECT_EQ(Karp_Checked(ij, A, 3, 3, 0, &mean), TAVOLIB_PATH_STOPPED);
    EXPECT_EQ(Karp_Big_Checked(ij, A, 3, 3, 0, &mean), TAVOLIB_PATH_STOPPED);
    double *out = nullptr;
    EXPECT_EQ(solve2(A, 1, 3, A, &out, 0), -1);
    flag = 0;
    EXPECT_EQ(Karp_Checked(ij, A, 3, 3, 0, &mean), TAVOLIB_PATH_OK);
    EXPECT_EQ(mean, 3.0);
    tavolib_set_stop_flag(nullptr);
}

} // namespace
