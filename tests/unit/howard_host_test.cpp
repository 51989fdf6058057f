// The host functions "Howard" and "Semi_Howard" through the interpreter's
// call path: argument reading, 1-based arc lists, the order of the
// outputs, and the exact message of every failure (with no outputs).
#include "host_row_fixture.h"
#include "vembra/core/host_call.h"

#include "algorithms/policy_state.h"
#include "host/libvembra.h"
#include "host/table_functions.h"
#include "tavolib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using hostrow::row;
using vembra::Value;

// Builds an n x 1 real column. Scalar arguments go through it too: column({4}) is the 1 x 1 node
// count 4.
Value column(const std::vector<double> &x)
{
    Value v = Value::matrix(static_cast<int>(x.size()), 1);
    v.re.assign(x.begin(), x.end());
    return v;
}

// A 2 x narcs arc list from (tail, head) pairs, 1-based.
Value arcs(const std::vector<double> &pairs)
{
    // Two numbers make one column, and storage is column-major, so the pairs can be copied as they
    // stand: {1, 2, 2, 1} becomes the columns (1, 2) and (2, 1), which are the arcs 1->2 and 2->1.
    // The list must have even length, or the division drops the last number from the dimensions
    // while the copy below keeps it.
    Value v = Value::matrix(2, static_cast<int>(pairs.size() / 2));
    v.re.assign(pairs.begin(), pairs.end());
    return v;
}

// Copies the numbers in storage order and drops the shape, so a test that cares about rows and
// columns has to check them on the Value itself.
std::vector<double> values(const Value &v)
{
    return {v.re.begin(), v.re.end()};
}

// The message of the failure of a call, or "" when it succeeds.
std::string failure(const std::string &name, const std::vector<Value> &inputs, int *code,
                    size_t *noutputs)
{
    // Five outputs are asked for whatever the name, which suits Howard and Semi_Howard. Only
    // VemError is turned into a message; the runtime_error that row() throws for an unknown name
    // passes through and fails the test.
    try {
        *noutputs = vembra::call_table_function(row(name), inputs, {}, 5).size();
        *code = 0;
        return "";
    } catch (const vembra::VemError &e) {
        *code = e.code;
        *noutputs = 0;
        return e.message;
    }
}

TEST(HowardHost, WorkedExampleOutputsInOrder)
{
    // Circuit 1->2->1 has mean 1 and 3->4->3 has mean 2, joined by arc 2->3 of weight 0. Node 2
    // therefore moves to node 3, giving v(2) = 0 - 2 + 2 = 0 and then v(1) = 1 - 2 + 0 = -1.
    const Value ij = arcs({1, 2, 2, 1, 3, 4, 4, 3, 2, 3});
    const std::vector<Value> out =
        vembra::call_table_function(row("Howard"), {ij, column({1, 1, 2, 2, 0}), column({4})}, {}, 5);
    // An assertion and not an expectation, because the lines below index out[0] to out[4].
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(values(out[0]), (std::vector<double>{2, 2, 2, 2})); // chi
    EXPECT_EQ(values(out[1]), (std::vector<double>{-1, 0, 2, 2})); // v
    EXPECT_EQ(values(out[2]), (std::vector<double>{1, 2, 3, 2}));  // pi, 0-based
    // The host returns components before iterations, while the C function takes the iterations
    // pointer first. The two values differ here (1 and 2), so a swap would show.
    EXPECT_EQ(values(out[3]), (std::vector<double>{1}));           // NComponents
    EXPECT_EQ(values(out[4]), (std::vector<double>{2}));           // NIterations
    EXPECT_EQ(out[0].rows, 4);
    EXPECT_EQ(out[0].cols, 1);
}

TEST(HowardHost, SemiHowardSelfLoop)
{
    // The inputs are arcs, weights, node count, durations; the C function instead takes the
    // durations before the node count. Weight 6 over duration 2 gives the cycle time 3.
    const std::vector<Value> out = vembra::call_table_function(
        row("Semi_Howard"), {arcs({1, 1}), column({6}), column({1}), column({2})}, {}, 5);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(values(out[0]), (std::vector<double>{3}));
    EXPECT_EQ(values(out[1]), (std::vector<double>{3}));
    EXPECT_EQ(values(out[2]), (std::vector<double>{0}));
    EXPECT_EQ(values(out[3]), (std::vector<double>{1}));
    EXPECT_EQ(values(out[4]), (std::vector<double>{1}));
}

TEST(HowardHost, ArcListIsOneBasedAgainAfterTheCall)
{
    // The rows shift the arc list to 0-based numbering in the host's own
    // storage: afterwards the arena must hold it as the caller gave it.
    const std::vector<double> pairs = {1, 2, 2, 1, 2, 2};
    struct Case {
        const char *name;
        std::vector<Value> inputs;
        int nlhs;
    };
    // The arc list has to be the first input of each case, since the check below reads variable 1.
    // Node 2 has a self-loop besides the circuit 1->2->1.
    const Case cases[] = {
        {"Howard", {arcs(pairs), column({1, 2, 3}), column({2})}, 5},
        {"Semi_Howard", {arcs(pairs), column({1, 2, 3}), column({2}), column({1, 1, 1})}, 5},
        {"Karp", {arcs(pairs), column({1, 2, 3}), column({2}), column({1})}, 1},
        {"hFordBellman", {arcs(pairs), column({-1, -2, -3}), column({2}), column({1})}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs are dropped; only the arena matters here. A failing call throws and ends the
        // test.
        vembra::call_table_function(row(c.name), c.inputs, {}, c.nlhs);
        // The start of variable 1 is converted to an integer index, moved four integers on to pass
        // what precedes the numbers, and converted back to an index of doubles. It must be read
        // before the next call puts its own inputs there.
        const double *held = &stk(sadr(iadr(variable_start(1)) + 4));
        // A list left in 0-based numbering would read 0, 1, 1, 0, 1, 1 here.
        EXPECT_EQ(std::vector<double>(held, held + pairs.size()), pairs);
    }
}

TEST(HowardHost, EveryFailureGivesItsMessageAndNoOutput)
{
    const double nan = std::nan("");
    struct Case {
        const char *name;
        std::vector<Value> inputs;
        std::string message;
    };
    // Several cases break two rules at once and so fix the order of the checks. With no nodes and
    // no arcs, the node count is reported. With arcs 1->2, 2->1, 2->6 on five nodes, nodes 3 to 5
    // have no successor, yet the out-of-range arc 3 is what gets reported.
    const Case cases[] = {
        {"Howard", {arcs({1, 2, 2, 1, 1, 3}), column({1, 1, 1}), column({3})},
         "Error in Howard: input matrix has one empty row"},
        {"Howard", {Value::empty(), Value::empty(), column({0})},
         "Error in Howard: number of nodes must be a positive integer"},
        // An empty node count has no first element: no nodes.
        {"Howard", {arcs({1, 1}), column({1}), Value::empty()},
         "Error in Howard: number of nodes must be a positive integer"},
        {"Howard", {Value::empty(), Value::empty(), column({2})},
         "Error in Howard: number of arcs must be a positive integer"},
        // Rows without columns hold no weights, where the arc list has two arcs.
        {"Howard", {arcs({1, 1, 1, 1}), Value::matrix(2, 0), column({1})},
         "Error in Howard: 0 weights given, 2 are needed (one per arc, as a row or a column)"},
        {"Howard", {arcs({1, 2, 2, 1, 2, 6}), column({1, 1, 1}), column({5})},
         "Error in Howard: arc 3 has a node number outside 1..5"},
        {"Howard", {arcs({1, 2, 0, 1}), column({1, 1}), column({2})},
         "Error in Howard: arc 2 has a node number outside 1..2"},
        {"Howard", {arcs({1, 1, 1, 1}), column({1, 1, 1}), column({1})},
         "Error in Howard: 3 weights given, 2 are needed (one per arc, as a row or a column)"},
        {"Howard", {Value::matrix(1, 3), column({1, 1}), column({1})},
         "Error in Howard: the arc list holds 3 node numbers, 2 x 2 are needed (one column per "
         "arc)"},
        {"Semi_Howard", {arcs({1, 2, 2, 1, 1, 3}), column({1, 1, 1}), column({3}), column({1, 1, 1})},
         "Error in Semi Howard: input matrix has one empty row"},
        {"Semi_Howard", {arcs({1, 1}), column({6}), column({1}), column({0})},
         "Error in Semi Howard: weight matrix has a circuit with non positive weight"},
        {"Semi_Howard", {arcs({1, 1}), column({6}), column({0}), column({1})},
         "Error in Semi Howard: number of nodes must be a positive integer"},
        {"Semi_Howard", {Value::empty(), Value::empty(), column({1}), Value::empty()},
         "Error in Semi Howard: number of arcs must be a positive integer"},
        {"Semi_Howard", {arcs({1, 1, 1, 3}), column({1, 1}), column({2}), column({1, 1})},
         "Error in Semi Howard: arc 2 has a node number outside 1..2"},
        {"Semi_Howard", {arcs({1, 1, 1, 1}), column({1, 1}), column({1}), column({1})},
         "Error in Semi Howard: 1 durations given, 2 are needed (one per arc)"},
        {"Semi_Howard", {arcs({1, 1}), column({nan}), column({1}), column({1})},
         "Error in Semi Howard: a node has only arcs whose weight per duration is not a "
         "number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Neither start value can pass the checks below, so both must have been set by failure().
        int code = -1;
        size_t n = 99;
        EXPECT_EQ(failure(c.name, c.inputs, &code, &n), c.message);
        // These failures all share code 999, so the message alone tells them apart.
        EXPECT_EQ(code, 999);
        EXPECT_EQ(n, 0u);
    }
}

TEST(HowardHost, ArgumentCountsAreCheckedWithTheRowName)
{
    // Howard takes three inputs and gets two. The wording belongs to the host, so only a nonzero
    // code and the row name are required.
    int code = -1;
    size_t n = 0;
    const std::string message =
        failure("Howard", {arcs({1, 1}), column({1})}, &code, &n);
    EXPECT_NE(code, 0);
    EXPECT_NE(message.find("Howard"), std::string::npos) << message;
    // Exactly five outputs.
    try {
        // Called directly because failure() always asks for five outputs.
        vembra::call_table_function(row("Howard"), {arcs({1, 1}), column({1}), column({1})}, {}, 2);
        ADD_FAILURE() << "two outputs accepted";
    } catch (const vembra::VemError &e) {
        EXPECT_NE(e.message.find("Howard"), std::string::npos) << e.message;
    }
}

TEST(HowardHost, AllocationFailureIsAnErrorNotAnExit)
{
    // The working arrays cannot be had: the call fails with the memory
    // texts, the session goes on, and the next call works again.
    auto *const saved = tavolib::policy::allocate_zeroed;
    // Both algorithms allocate through this one pointer, so replacing it makes each of them run
    // out of memory. It stays replaced for the whole process until it is put back.
    tavolib::policy::allocate_zeroed = [](std::size_t, std::size_t) -> void * { return nullptr; };
    const std::vector<Value> inputs = {arcs({1, 1}), column({2}), column({1})};
    int code = -1;
    size_t n = 99;
    testing::internal::CaptureStdout();
    const std::string message = failure("Howard", inputs, &code, &n);
    const std::string semi = failure("Semi_Howard", {arcs({1, 1}), column({2}), column({1}),
                                                     column({1})},
                                     &code, &n);
    const std::string printed = testing::internal::GetCapturedStdout();
    // Put back before the checks, so that a failed expectation cannot leave later tests without
    // memory.
    tavolib::policy::allocate_zeroed = saved;
    EXPECT_EQ(message, "Error in Howard: memory allocation failed");
    EXPECT_EQ(semi, "Error in Semi Howard: memory allocation failed");
    EXPECT_EQ(code, 999);
    EXPECT_EQ(n, 0u);
    // Both calls print the same line naming Howard; only the error message tells Semi Howard
    // apart.
    EXPECT_EQ(printed, "error in Howard... memory allocation failed...\n"
                       "error in Howard... memory allocation failed...\n");
    EXPECT_EQ(vembra::call_table_function(row("Howard"), inputs, {}, 5).size(), 5u);

    // The same through the C function: code 7, nothing written.
    tavolib::policy::allocate_zeroed = [](std::size_t, std::size_t) -> void * { return nullptr; };
    // The C function takes 0-based nodes, so this is a self-loop on node 0.
    const int ij[] = {0, 0};
    const double A[] = {1};
    double chi = 55, v = 55;
    int pi = 55, iterations = 55, components = 55;
    testing::internal::CaptureStdout();
    const int rc = Howard(ij, A, 1, 1, &chi, &v, &pi, &iterations, &components, 0);
    testing::internal::GetCapturedStdout();
    tavolib::policy::allocate_zeroed = saved;
    EXPECT_EQ(rc, HOWARD_NO_MEMORY);
    // The iteration count is the exception among the outputs: it is set to 0, while chi and
    // components keep their marker 55.
    EXPECT_EQ(iterations, 0);
    EXPECT_EQ(chi, 55);
    EXPECT_EQ(components, 55);
}

TEST(HowardGateway, RowNumbersOutsideTheTableAreRefused)
{
    // A copy of the Howard row with another row number reaches maxplusc_
    // with that function_number.
    for (int number : {0, 16, -3, 1000}) {
        // row() returns a const reference to the registered row; changing a copy leaves the real
        // one intact for other tests.
        vembra::TableFunction fn = row("Howard");
        fn.row = number;
        try {
            // The inputs are valid for Howard, so the row number is the only reason to fail.
            vembra::call_table_function(fn, {arcs({1, 1}), column({1}), column({1})}, {}, 5);
            ADD_FAILURE() << "row " << number << " ran";
        } catch (const vembra::VemError &e) {
            EXPECT_EQ(e.code, 999);
            EXPECT_EQ(e.message,
                      "maxplusc: no algorithm function number " + std::to_string(number) +
                          " in this tavolib");
        }
    }
}

TEST(HowardGateway, NegativeInputCountReachesTheRowAsZero)
{
    row("Howard"); // loads the plug-in
    // The shared block is filled by hand to enter the gateway without call_table_function. The
    // error fields are cleared first, so that what they hold afterwards comes from this call.
    com_.call_failed = 0;
    com_.error_number = 0;
    com_.function_number = 1;
    com_.rhs_count = -2;
    com_.lhs_count = 5;
    testing::internal::CaptureStdout();
    // The return value is 0 even though the call fails; the failure is reported through the shared
    // block.
    EXPECT_EQ(maxplusc_(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(com_.rhs_count, 0);
    EXPECT_NE(com_.call_failed, 0);
    EXPECT_EQ(com_.error_number, 39); // the host's input-count error
    // The block outlives the test, so the error is cleared for whatever runs next in this process.
    com_.call_failed = 0;
    com_.error_number = 0;
}

} // namespace
