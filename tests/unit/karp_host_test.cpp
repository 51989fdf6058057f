// The host functions "Karp" and "hFordBellman" through the interpreter's
// call path: what a C caller cannot see from the scripts, namely the
// failure of Karp's memory at the host, and the predecessor marker of
// unreached nodes next to a reached node 1.
#include "host_row_fixture.h"
#include "vembra/core/host_call.h"

#include "algorithms/karp_head_index.h" // the allocation hook
#include "tavolib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

using hostrow::row;
using hostrow::matrix;
using vembra::Value;

TEST(KarpHost, TableAllocationFailureIsAnErrorAndTheNextCallWorks)
{
    // The test links the same tavolib.so that the host loads, so the hook
    // replaced here is the one the row uses.
    const vembra::TableFunction &karp = row("Karp");
    auto *const saved = tavolib::karp::allocate;
    tavolib::karp::allocate = [](std::size_t, std::size_t) -> void * { return nullptr; };

    const std::vector<Value> inputs = {matrix(2, 2, {1, 2, 2, 1}), matrix(2, 1, {3, 5}),
                                       matrix(1, 1, {2}), matrix(1, 1, {1})};
    std::string message;
    int code = 0;
    testing::internal::CaptureStdout();
    try {
        vembra::call_table_function(karp, inputs, {}, 1);
    } catch (const vembra::VemError &e) {
        code = e.code;
        message = e.message;
    }
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();
    tavolib::karp::allocate = saved;
    EXPECT_EQ(code, 999);
    EXPECT_EQ(message,
              "Error in Karp: memory allocation failed; karp_big computes the same in linear space");
    EXPECT_EQ(printed, "Error in Karp... memory allocation failed...\n"
                       "You may try Karp_Big, which is twice slower\n"
                       "but only requires a linear space\n");

    const std::vector<Value> out = vembra::call_table_function(karp, inputs, {}, 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].re, std::vector<double>{4});
}

TEST(FordBellmanHost, OutputsAndTheMarkerOfUnreachedNodes)
{
    // 2 -> 1 (5), 2 -> 3 (1) from node 2: node 1 is reached and its
    // predecessor is 2; node 4 is not reached and reports 0.
    const std::vector<Value> out = vembra::call_table_function(
        row("hFordBellman"),
        {matrix(2, 2, {2, 1, 2, 3}), matrix(1, 2, {5, 1}), matrix(1, 1, {4}), matrix(1, 1, {2})},
        {}, 3);
    ASSERT_EQ(out.size(), 3u);
    const double minus_inf = -std::numeric_limits<double>::infinity();
    EXPECT_EQ(out[0].re, (std::vector<double>{5, 0, 1, minus_inf}));
    EXPECT_EQ(out[1].re, (std::vector<double>{2, 2, 2, 0}));
    EXPECT_EQ(out[2].re, std::vector<double>{2});
}

} // namespace
