// Routing of max-plus operators and builtins, through the test plug-in's
// stand-in gateways: operand order, references, the in-place marker, the
// sparse gateway declining, hand-offs, the loop range, and the arena
// empty after every call.
#include "host/libvembra.h"
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"
#include "vembra/core/routing.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vembra;
using vembra::detail::Gateways;

namespace {

// The numbers go in column by column, and the assign replaces the storage that the shape laid out,
// so the list must hold m * n of them: nothing here checks it.
Value mp(int m, int n, std::vector<double> re) {
    Value v = Value::matrix(m, n);
    v.type = 257;
    v.re.assign(re.begin(), re.end());
    return v;
}

// Entries are listed row by row: counts has one number per row, cols the 1-based column of each
// entry. With counts {1, 1}, cols {2, 1} and re {4, 5}, a 2 x 2 matrix holds 4 at (1, 2) and 5 at
// (2, 1).
Value sp(int m, int n, std::vector<int> counts, std::vector<int> cols, std::vector<double> re) {
    Value v;
    v.kind = Kind::Sparse;
    v.type = 261;
    v.rows = m;
    v.cols = n;
    v.row_count = std::move(counts);
    v.col_index = std::move(cols);
    v.re.assign(re.begin(), re.end());
    return v;
}

// Each test routes through a fresh Gateways filled from the test plug-in, while the arena, vstk_
// and recu_ are global and outlive a test. SetUp therefore resets recu_, and TearDown checks that
// the calls, failed ones included, left the stack empty.
class Routing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { load_plugins(VEMBRA_TEST_PLUGIN_DIR); }
    void SetUp() override {
        // EXPECT and not ASSERT, since the ASSERT macros return without a value and cannot stand
        // in a lambda that returns one.
        auto gate = [](const char *name) {
            auto f = reinterpret_cast<int (*)(void)>(find_plugin_symbol(name));
            EXPECT_NE(f, nullptr) << name;
            return f;
        };
        g.matops = gate("tp_matops");
        g.elm = gate("tp_elm");
        g.spops = gate("tp_spops");
        g.spelm = gate("tp_spelm");
        // A test may leave another level behind, as the loop range test does with 3.
        recu_.level = 1;
        recu_.code[0] = 0;
    }
    void TearDown() override { expect_clean(); }

    static void expect_clean() {
        EXPECT_TRUE(arena_empty());
        EXPECT_EQ(vstk_.stack_top, 0);
        EXPECT_EQ(vstk_.stack_bottom, VEMBRA_MAXVARS);
    }
    // The operands are moved into the call, but the target stays the caller's own Value, so an
    // insertion shows up there as well as in the result.
    Value op(int code, std::vector<Value> operands, Value *target = nullptr, bool loop = false) {
        OperatorCall call;
        call.code = code;
        call.operands = std::move(operands);
        call.target = target;
        call.feeds_for_loop = loop;
        return detail::route_operator(call, g);
    }
    // Gives 0 when nothing is thrown. last_message then still holds the text of an earlier
    // failure, so read it only after a call that gave a code.
    int error_of(int code, std::vector<Value> operands, Value *target = nullptr) {
        try {
            op(code, std::move(operands), target);
        } catch (const VemError &e) {
            last_message = e.message;
            return e.code;
        }
        return 0;
    }

    Gateways g;
    std::string last_message;
};

// The sum is the larger of each pair: max(1, 3) = 3 and max(5, 2) = 5.
TEST_F(Routing, OperatorResultIsReadFromTheFirstOperandsSlot) {
    Value r = op(6, {mp(1, 2, {1, 5}), mp(1, 2, {3, 2})});
    EXPECT_EQ(r.type, 257);
    EXPECT_EQ(r.re, (std::vector<double>{3, 5}));
    EXPECT_EQ(error_of(6, {mp(1, 2, {1, 5}), mp(2, 1, {3, 2})}), 8);
    EXPECT_EQ(last_message, "inconsistent addition: shapes 1x2 and 2x1 do not match");
}

TEST_F(Routing, InsertionInPlaceReadsTheNamedSlotBack) {
    Value a = mp(1, 3, {1, 2, 3});
    // The operands are the index and then the new value; the matrix itself travels as the target.
    // Element 2 becomes 9.
    Value r = op(2, {Value::scalar(2), Value::scalar(9)}, &a);
    EXPECT_EQ(a.re, (std::vector<double>{1, 9, 3}));
    EXPECT_EQ(r.re, a.re);
    EXPECT_EQ(a.type, 257);
}

TEST_F(Routing, InsertionThatGrowsReplacesTheTarget) {
    Value a = mp(1, 3, {1, 2, 3});
    // Index 5 on three columns makes five: column 4, which nobody set, is filled with -INFINITY,
    // the max-plus zero.
    op(2, {Value::scalar(5), Value::scalar(7)}, &a);
    ASSERT_EQ(a.cols, 5);
    EXPECT_EQ(a.re, (std::vector<double>{1, 2, 3, -INFINITY, 7}));
    Value b = mp(1, 1, {4});
    EXPECT_EQ(error_of(2, {Value::scalar(0), Value::scalar(7)}, &b), 21);
    EXPECT_EQ(b.re, std::vector<double>{4}) << "a failed insertion leaves the target alone";
    EXPECT_EQ(error_of(2, {Value::scalar(1), Value::scalar(7)}), 999) << "insertion needs a target";
}

TEST_F(Routing, ExtractionPassesTheMatrixLastAsAReference) {
    // The index comes first and the matrix after it: element 3 of {5, 6, 7, 8} is 7.
    Value r = op(3, {Value::scalar(3), mp(1, 4, {5, 6, 7, 8})});
    EXPECT_EQ(r.re, std::vector<double>{7});
    EXPECT_EQ(error_of(3, {Value::scalar(9), mp(1, 2, {5, 6})}), 21);
    EXPECT_EQ(last_message, "index out of range");
}

TEST_F(Routing, RangeFeedingALoopIsCompactAndTheRecursionStateIsRestored) {
    Value r = op(5, {mp(1, 1, {1}), mp(1, 1, {3})});
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(r.re, (std::vector<double>{1, 2, 3}));
    // A level other than the one SetUp gives, so that the check below tells a restored level from
    // a reset one.
    recu_.level = 3;
    r = op(5, {mp(1, 1, {0}), mp(1, 1, {0.5}), mp(1, 1, {2})}, nullptr, true);
    // The negative shape marks a range that is not expanded: re holds start, step and end, 0, 0.5
    // and 2, where the full range would have the five values 0 to 2.
    EXPECT_EQ(r.rows, -3);
    EXPECT_EQ(r.cols, -1);
    EXPECT_EQ(r.re, (std::vector<double>{0, 0.5, 2}));
    EXPECT_EQ(recu_.level, 3);
    EXPECT_EQ(recu_.code[1], 0);
}

TEST_F(Routing, SparseOperandsGoToTheSparseGatewayThenFullWhenItDeclines) {
    // == is answered by the sparse gateway itself.
    Value eq = op(11, {sp(2, 2, {1, 0}, {2}, {4}), sp(2, 2, {1, 0}, {2}, {4})});
    EXPECT_EQ(eq.kind, Kind::Bool);
    // + is declined: both operands are made full and the full gateway runs.
    Value sum = op(6, {sp(2, 2, {1, 1}, {2, 1}, {4, 5}), mp(2, 2, {0, 0, 0, 0})});
    EXPECT_EQ(sum.kind, Kind::Matrix);
    EXPECT_EQ(sum.re, (std::vector<double>{0, 5, 4, 0}));
    // Range has no sparse code: straight to full.
    Value range = op(5, {sp(1, 1, {1}, {1}, {2}), mp(1, 1, {3})});
    EXPECT_EQ(range.re, (std::vector<double>{2, 3}));
    // A sparse target is made full before a full insertion.
    Value a = sp(1, 2, {1}, {2}, {8});
    op(2, {Value::scalar(1), Value::scalar(6)}, &a);
    EXPECT_EQ(a.kind, Kind::Matrix);
    EXPECT_EQ(a.re, (std::vector<double>{6, 8}));
}

TEST_F(Routing, HandOffsRunTheFunctionGroupOrFailClearly) {
    // ^ hands off to function 29 of group 6, which answers error 43.
    EXPECT_EQ(error_of(18, {mp(2, 2, {0, 0, 0, 0}), mp(1, 1, {2})}), 43);
    EXPECT_EQ(error_of(17, {mp(1, 1, {1})}), 999);
    EXPECT_EQ(last_message, "polynomials are not supported");
    EXPECT_EQ(error_of(31, {mp(1, 1, {1}), mp(1, 1, {2})}), 999);
    EXPECT_NE(last_message.find("function group 9"), std::string::npos) << last_message;
    EXPECT_EQ(error_of(40, {mp(1, 1, {1})}), 43);
}

TEST_F(Routing, BuiltinsGoToTheFunctionGatewayWithTheirResults) {
    auto one = detail::route_function(7, {mp(2, 3, {0, 0, 0, 0, 0, 0})}, 1, g);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].re, (std::vector<double>{2, 3}));
    // The number of results asked for changes the answer: one result holds both sizes as {2, 3},
    // two results hold one size each.
    auto two = detail::route_function(7, {mp(2, 3, {0, 0, 0, 0, 0, 0})}, 2, g);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].re, std::vector<double>{2});
    EXPECT_EQ(two[1].re, std::vector<double>{3});
    // A slot left without a value is no result.
    EXPECT_TRUE(detail::route_function(14, {Value::string("uniform")}, 1, g).empty());
    try {
        detail::route_function(29, {mp(1, 1, {1})}, 1, g);
        ADD_FAILURE() << "no error";
    } catch (const VemError &e) {
        EXPECT_EQ(e.code, 43);
    }
    auto full = detail::route_sparse_function(3, {sp(1, 2, {1}, {2}, {8})}, 1, g);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].re, (std::vector<double>{-INFINITY, 8}));
}

TEST_F(Routing, WithoutThePlugInMaxPlusValuesAreAClearError) {
    // No gateway is set here, so the call must end in an error before any function pointer is
    // used.
    Gateways none;
    OperatorCall call;
    call.code = 6;
    call.operands = {mp(1, 1, {1}), mp(1, 1, {2})};
    try {
        detail::route_operator(call, none);
        ADD_FAILURE() << "no error";
    } catch (const VemError &e) {
        EXPECT_EQ(e.code, 999);
        EXPECT_EQ(e.message, "max-plus values need the tavolib plug-in");
    }
    EXPECT_THROW(detail::route_function(1, {mp(1, 1, {1})}, 1, none), VemError);
    // The sparse gateway has its own operator numbers, so a code such as 8 cannot be passed on
    // unchanged: it becomes 7.
    EXPECT_EQ(detail::sparse_code(8), 7);
    EXPECT_EQ(detail::sparse_code(17), 5);
    EXPECT_EQ(detail::sparse_code(9), 0);
}

TEST_F(Routing, TheRealGatewaysAreFoundByNameInTheLoadedPlugIns) {
    load_plugins(VEMBRA_BUILD_PLUGIN_DIR);
    Gateways real = detail::loaded_gateways();
    ASSERT_NE(real.matops, nullptr) << "tavolib must provide impmatops_";
    EXPECT_EQ(real.matops, reinterpret_cast<int (*)(void)>(find_plugin_symbol("impmatops_")));
    EXPECT_TRUE(have_gateway("impmatops_"));
    OperatorCall call;
    call.code = 6;
    call.operands = {mp(1, 2, {1, -INFINITY}), mp(1, 1, {3})};
    Value r = call_algebra_operator(call);
    EXPECT_EQ(r.re, (std::vector<double>{3, 3}));
}

} // namespace
