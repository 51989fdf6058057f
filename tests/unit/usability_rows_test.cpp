// A failing hFordBellman shows one message: the host's, with nothing of
// the algorithm's own on standard output.
#include "host_row_fixture.h"
#include "stdout_capture.h"
#include "vembra/core/host_call.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hostrow::matrix;
using vembra::Value;

TEST(UsabilityRows, FailingFordBellmanPrintsOnlyItsMessage)
{
    struct Case {
        std::vector<Value> inputs;
        const char *message;
    };
    // Arcs 1->2 and 2->1 form one circuit through both nodes.
    const Value ring = matrix(2, 2, {1, 2, 2, 1});
    // The first case's circuit weighs 1 + 1 = 2, which is positive. The second's weighs -1 - 1 =
    // -2, so only the start node 3, beyond the 2 nodes, is at fault.
    const Case cases[] = {
        {{ring, matrix(1, 2, {1, 1}), matrix(1, 1, {2}), matrix(1, 1, {1})},
         "Error in FordBellman: the digraph has a circuit with positive weight"},
        {{ring, matrix(2, 1, {-1, -1}), matrix(1, 1, {2}), matrix(1, 1, {3})},
         "Error in FordBellman: initial point is out of range"},
    };
    const vembra::TableFunction &fn = hostrow::row("hFordBellman");
    for (const Case &c : cases) {
        // Stays empty when the call does not throw, so the comparison below fails then too.
        std::string message;
        const std::string printed = capture::printed([&] {
            // Caught inside the lambda, so the error never unwinds through the capture.
            try {
                vembra::call_table_function(fn, c.inputs, {}, 3);
            } catch (const vembra::VemError &e) {
                message = e.message;
            }
        });
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(printed, "") << c.message;
    }
}

} // namespace
