// The max-plus type end to end through the host's routing: operands laid
// by the host, the gateways found in the loaded plug-in, results read
// back, console captured, and the arena empty after every call.
#include "host/libvembra.h"
#include "include/tavolib.h"
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using vembra::Value;

namespace {

const double E = -INFINITY;

// Values are laid by columns, so {0, E, 3, 1} is the matrix [0 3; eps 1]. Type 257 marks the
// max-plus real matrix, where a plain one is 1.
Value maxplus(int m, int n, std::vector<double> re) {
    Value v = Value::matrix(m, n);
    v.type = 257;
    v.re.assign(re.begin(), re.end());
    return v;
}

class MpHostRoute : public ::testing::Test {
protected:
    // tavolib alone: this program links it already, and loading the graph
    // plug-in beside it would define the plug-in description twice.
    static void SetUpTestSuite() {
        if (!vembra::have_gateway("impmatops_"))
            vembra::load_plugin_file(std::string(VEMBRA_BUILD_PLUGIN_DIR) + "/tavolib.so");
    }
    // A fatal failure in SetUp makes gtest skip the test body, so a missing plug-in gives one
    // clear message per test instead of failed calls.
    void SetUp() override {
        ASSERT_TRUE(vembra::have_gateway("impmatops_")) << "the tavolib plug-in did not load";
    }
    // Runs one operator by its code and checks the arena straight afterwards, so a leak is pinned
    // to the call that caused it. An error arrives as an exception and ends the test.
    static Value op(int code, std::vector<Value> operands) {
        vembra::OperatorCall call;
        call.code = code;
        call.operands = std::move(operands);
        Value v = vembra::call_algebra_operator(call);
        EXPECT_TRUE(vembra::arena_empty());
        return v;
    }
};

void expect_values(const Value &v, int type, int m, int n, std::vector<double> re) {
    EXPECT_EQ(v.type, type);
    EXPECT_EQ(v.rows, m);
    EXPECT_EQ(v.cols, n);
    // Fatal, because the loop below indexes both vectors up to the expected length.
    ASSERT_EQ(v.re.size(), re.size());
    for (size_t k = 0; k < re.size(); ++k)
        EXPECT_EQ(v.re[k], re[k]) << k;
}

} // namespace

TEST_F(MpHostRoute, TheIssueExample) {
    Value a = maxplus(2, 2, {0, E, 3, 1});
    // The product takes the maximum of sums: element (1,2) is max(0 + 3, 3 + 1) = 4 and (2,2) is
    // max(eps + 3, 1 + 1) = 2.
    Value aa = op(8, {a, a});
    expect_values(aa, 257, 2, 2, {0, E, 4, 2});
    Value b = op(6, {aa, Value::scalar(2)});
    expect_values(b, 257, 2, 2, {2, 2, 4, 2});
    // Code 31 is the dual sum, an elementwise minimum: min(3, 4) = 3 and min(eps, 2) = eps, which
    // gives a back.
    Value c = op(31, {a, b});
    expect_values(c, 257, 2, 2, {0, E, 3, 1});
    // One max-plus operand among plain ones is enough to route the range here.
    Value x = op(5, {maxplus(1, 1, {0}), Value::scalar(0.5), Value::scalar(2)});
    expect_values(x, 257, 1, 5, {0, 0.5, 1, 1.5, 2});
    // Function 34 returns the same numbers under plain type 1.
    std::vector<Value> p = vembra::call_algebra_function(34, {b, Value::scalar(0)}, 1);
    ASSERT_EQ(p.size(), 1u);
    expect_values(p[0], 1, 2, 2, {2, 2, 4, 2});
    EXPECT_TRUE(vembra::arena_empty());
}

TEST_F(MpHostRoute, FailuresReportTheirNumberAndLeaveTheArenaEmpty) {
    // Codes 6 and 7 fail on unequal shapes with separate numbers, code 8 on inner sizes 3 and 2,
    // and the range because its end is infinite.
    struct Case {
        int code;
        std::vector<Value> operands;
        int error;
    } cases[] = {
        {6, {maxplus(1, 2, {1, 2}), maxplus(2, 1, {3, 4})}, 8},
        {7, {maxplus(1, 2, {1, 2}), maxplus(2, 1, {3, 4})}, 9},
        {8, {maxplus(2, 3, {1, 2, 3, 4, 5, 6}), maxplus(2, 3, {1, 2, 3, 4, 5, 6})}, 10},
        {5, {maxplus(1, 1, {1}), Value::scalar(INFINITY)}, 17},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.code);
        vembra::OperatorCall call;
        call.code = c.code;
        call.operands = c.operands;
        try {
            vembra::call_algebra_operator(call);
            ADD_FAILURE() << "no error";
        } catch (const vembra::VemError &e) {
            EXPECT_EQ(e.code, c.error);
        }
        EXPECT_TRUE(vembra::arena_empty());
    }
}

TEST_F(MpHostRoute, DisplayGoesToTheConsole) {
    vembra::ConsoleCapture capture;
    vembra::call_algebra_function(39, {maxplus(2, 2, {0, E, 3, 1})}, 1);
    // The values come by columns but print by rows, and epsilon shows as "-.".
    EXPECT_EQ(capture.text(), "\n[  0     3 ]\n[ -.     1 ]\n");
    EXPECT_TRUE(vembra::arena_empty());
}

TEST_F(MpHostRoute, RangeFeedingALoopIsCompact) {
    vembra::OperatorCall call;
    call.code = 5;
    call.operands = {maxplus(1, 1, {1}), Value::scalar(3)};
    // With this flag the range 1:3 is not expanded: the sizes are -3 and -1 and the three values
    // are start, step and end, the step being 1 when it is not given.
    call.feeds_for_loop = true;
    Value r = vembra::call_algebra_operator(call);
    EXPECT_EQ(r.rows, -3);
    EXPECT_EQ(r.cols, -1);
    ASSERT_EQ(r.re.size(), 3u);
    EXPECT_EQ(r.re[0], 1);
    EXPECT_EQ(r.re[1], 1);
    EXPECT_EQ(r.re[2], 3);
    EXPECT_TRUE(vembra::arena_empty());
}

// Operands laid with the host's own arena routines: a named variable
// passed by reference as operand 1 is read through the reference and
// left as it was, for the operators and for the display.
TEST_F(MpHostRoute, HostReferencesAreFollowedAndLeftAlone) {
    struct Case {
        int code;
        Value other;
        std::vector<double> want;
    } cases[] = {
        {6, Value::scalar(3), {3, 3, 3, 4}},
        {8, Value::scalar(1), {2, 3, 4, 5}},
        {7, Value::scalar(1), {0, 1, 2, 3}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.code);
        vembra::reset_arena();
        Value named = Value::matrix(2, 2);
        named.re = {1, 2, 3, 4};
        const int k = vembra::write_named(named);
        vembra::push_reference(k);
        vembra::push_value(c.other);
        // The gateway is called directly here, so the fields the host would fill are set by hand,
        // and an error shows in call_failed rather than as an exception.
        com_.call_failed = 0;
        com_.error_number = 0;
        com_.function_number = c.code;
        com_.rhs_count = 2;
        com_.lhs_count = 1;
        impmatops_();
        ASSERT_EQ(com_.call_failed, 0) << com_.error_number;
        // The result has taken the place of both operands.
        ASSERT_EQ(vstk_.stack_top, 1);
        Value r = vembra::read_value(1);
        expect_values(r, 257, 2, 2, c.want);
        // Reading the variable itself, not the reference, shows that the operator did not work in
        // place on it.
        Value still = vembra::read_value(k);
        expect_values(still, 1, 2, 2, {1, 2, 3, 4});
        vembra::clear_arena();
    }
}
