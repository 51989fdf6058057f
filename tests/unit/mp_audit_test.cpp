// Second-reading checks of the max-plus gateways: rules that the other
// max-plus tests leave out.
#include "mpmore_harness.h"

#include "host/vembra_numerics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

using namespace mpt;

// The display needs a matrix to show: called without one it fails with
// error 39 and reads nothing below the stack.
TEST(MpAudit, DisplayWithoutAnArgumentIsRefused) {
    testing::internal::CaptureStdout();
    Outcome r = elm(39, {});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(r.error, 39);

    // The display entry called on its own with an empty stack shows nothing.
    vembra::detail::begin_call("mp_audit");
    testing::internal::CaptureStdout();
    inttalg_p__();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    vembra::detail::end_call();
}

// Functions without a rule of their own for results take exactly one:
// the call is refused before it prints, writes or reads anything.
TEST(MpAudit, OneResultFunctionsRefuseTwoResultsFirst) {
    testing::internal::CaptureStdout();
    Outcome shown = elm(39, {row({1, 2})}, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(shown.error, 41);

    EXPECT_EQ(elm(35, {row({1}), plain(2), plain(3), plain(4)}, 2).error, 41);

    const std::string path = ::testing::TempDir() + "mp_audit_units.bin";
    int unit = vembra_unit_open(path.c_str(), "wb");
    ASSERT_GT(unit, 0);
    EXPECT_EQ(elm(37, {row({7}), plain(unit)}, 2).error, 41);
    ASSERT_EQ(elm(37, {row({1, 2}), plain(unit)}).error, 0);
    ASSERT_EQ(vembra_unit_close(unit), 0);

    unit = vembra_unit_open(path.c_str(), "rb");
    ASSERT_GT(unit, 0);
    EXPECT_EQ(elm(38, {plain(unit)}, 2).error, 41);
    // The refused load took nothing from the file: the first record (the
    // refused save wrote none) is still there.
    Outcome loaded = elm(38, {plain(unit)});
    ASSERT_EQ(loaded.error, 0);
    EXPECT_TRUE(same_value(loaded.value(), row({1, 2}))) << show(loaded.value());
    vembra_unit_close(unit);
    std::remove(path.c_str());
}

// A call that asks for no result gets the one result all the same, as
// every other function of the gateway gives it.
TEST(MpAudit, ChangeOfAlgebraCountsNoResultsAsOne) {
    Outcome r = elm(34, {row({1, 2}), plain(0)}, 0);
    ASSERT_EQ(r.error, 0);
    EXPECT_TRUE(same_value(r.value(), row({1, 2}, 1))) << show(r.value());
    EXPECT_EQ(elm(34, {row({1, 2}), plain(1)}, 2).error, 41);
}

// The first element of a real 1 x 1 matrix is written where it stands:
// nothing past its one double, even when a named variable begins right
// after it.
TEST(MpAudit, FirstElementWritesNothingPastARealResult) {
    vembra::set_stack_size(32);
    int tight = 0;
    for (int n = 1; n <= 32; ++n) {
        SCOPED_TRACE(n);
        const Value named_value = row(std::vector<double>(size_t(n), 7.0));
        vembra::detail::begin_call("mp_audit");
        int named = 0;
        try {
            named = vembra::write_named(named_value);
            vembra::push_value(scalar(5));
        } catch (const vembra::VemError &e) {
            EXPECT_EQ(e.code, 17); // they do not fit side by side
            vembra::detail::end_call();
            continue;
        }
        tight += variable_start(2) == variable_start(vstk_.stack_bottom);
        reset_words(36, 1, 1);
        impelm_();
        EXPECT_EQ(com_.call_failed ? com_.error_number : 0, 0);
        EXPECT_TRUE(same_value(vembra::read_value(1), scalar(5)));
        try {
            EXPECT_TRUE(same_value(vembra::read_value(named), named_value));
        } catch (const vembra::VemError &e) {
            ADD_FAILURE() << "the named variable was overwritten: " << e.what();
        }
        vembra::detail::end_call();
    }
    vembra::set_stack_size(vembra::kDefaultStackSize);
    EXPECT_EQ(tight, 1) << "no case where the named variable follows the argument";
}

// max and min of a list: element by element over its members (matrices
// of one shape), the first member holding the extreme winning ties; the
// second result names the member.
TEST(MpAudit, ExtremaOverTheMembersOfAList) {
    const Value members = Value::list({row({1, 5, 2}), row({4, 5, 2}, 1), row({3, 3, 1})});
    Outcome most = elm(16, {members}, 2);
    ASSERT_EQ(most.error, 0);
    ASSERT_EQ(most.results.size(), 2u);
    EXPECT_TRUE(same_value(most.results[0], row({4, 5, 2}))) << show(most.results[0]);
    EXPECT_TRUE(same_value(most.results[1], row({2, 1, 1}))) << show(most.results[1]);
    Outcome least = elm(17, {members});
    ASSERT_EQ(least.error, 0);
    ASSERT_EQ(least.results.size(), 1u);
    EXPECT_TRUE(same_value(least.value(), row({1, 3, 1}))) << show(least.value());

    EXPECT_EQ(elm(16, {Value::list({row({1}), cmat(1, 1, {1}, {2})})}).error, 52);
    EXPECT_EQ(elm(16, {Value::list({row({1}), row({1, 2})})}).error, 42);
    EXPECT_EQ(elm(16, {Value::list({row({1}), text("a")})}).error, 53);
    EXPECT_EQ(elm(16, {Value::list({})}).error, 45);
}

// One gateway call of the sweeps below.
struct Call {
    const char *what;
    int (*gateway)(void);
    int code;
    std::vector<Value> operands;
    int lhs = 1;
};

// A result too large for any arena reports an overflow no smaller than
// the largest one a space check can store, never a single double.
TEST(MpAudit, ResultsBeyondEveryArenaReportTheLargestOverflow) {
    const Value a = mat(2, 2, {1, 2, 3, 4});
    const std::vector<Call> calls = {
        {"unit matrix", impelm_, 15, {plain(1e5), plain(1e5)}},
        {"diag of a row", impelm_, 10, {row({1, 2}), plain(1e5)}},
        {"kron", impelm_, 19, {row(std::vector<double>(50000, 1.0)), row(std::vector<double>(50000, 2.0))}},
        {"magic square", impelm_, 22, {text("magic"), plain(1e5)}},
        {"growth", nullptr, 2, {plain(1e5), plain(1e5), scalar(1)}},
    };
    for (const Call &call : calls) {
        SCOPED_TRACE(call.what);
        Outcome r = call.gateway ? run(call.gateway, call.code, call.operands)
                                 : insert(a, call.operands);
        EXPECT_EQ(r.error, 17);
        EXPECT_EQ(iop_.error_word, INT_MAX);
    }
}

// With a named variable laid right above the free space, every operation
// either fits or fails with error 17, and the named variable is never
// touched: no write goes past the free space.
TEST(MpAudit, NoOperationWritesIntoTheNamedArea) {
    const Value a = mat(3, 3, {1, 2, kEps, 4, 5, 6, 7, kEps, 9});
    const Value c = cmat(2, 2, {1, 2, 3, 4}, {kEps, 1, 2, kEps});
    const std::vector<Call> calls = {
        {"sum", impmatops_, 6, {a, scalar(2)}},
        {"sum with a complex scalar", impmatops_, 6, {a, cmat(1, 1, {1}, {2})}},
        {"dual sum", impmatops_, 31, {scalar(2), a}},
        {"subtraction", impmatops_, 7, {scalar(2), c}},
        {"unary minus", impmatops_, 7, {c}},
        {"product", impmatops_, 8, {a, a}},
        {"complex product", impmatops_, 8, {c, c}},
        {"scaling", impmatops_, 8, {scalar(1), c}},
        {"range", impmatops_, 5, {scalar(1), scalar(9)}},
        {"right division", impmatops_, 9, {a, a}},
        {"left division by a scalar", impmatops_, 10, {cmat(1, 1, {1}, {2}), a}},
        {"power", impmatops_, 18, {a, scalar(3)}},
        {"identity power", impmatops_, 18, {a, scalar(0)}},
        {"element-wise power", impmatops_, 18, {scalar(2), row({1, 2, 3})}},
        {"transpose", impmatops_, 17, {c}},
        {"comparison", impmatops_, 11, {scalar(1), c}},
        {"column concatenation", impmatops_, 1, {c, mat(2, 1, {1, 2})}},
        {"row concatenation", impmatops_, 4, {mat(1, 3, {1, 2, 3}), a}},
        {"extraction", impmatops_, 3, {row({3, 1}, 1), row({1, 2}, 1), a}},
        {"sum of entries", impelm_, 8, {c}},
        {"product of entries", impelm_, 9, {a}},
        {"diag of a row", impelm_, 10, {row({1, 2, 3})}},
        {"diag of a matrix", impelm_, 10, {a, plain(-1)}},
        {"upper triangle", impelm_, 11, {c}},
        {"identity", impelm_, 13, {plain(3), plain(4)}},
        {"unit matrix", impelm_, 15, {a}},
        {"maximum with its place", impelm_, 16, {a}, 2},
        {"maximum of two", impelm_, 16, {a, a}, 2},
        {"maximum over a list", impelm_, 16, {Value::list({a, a, a})}, 2},
        {"sort with permutation", impelm_, 18, {row({3, 1, 2})}, 2},
        {"kron", impelm_, 19, {a, row({0, 1})}},
        {"kron with reciprocals", impelm_, 21, {row({1, 2}), a}},
        {"clean", impelm_, 31, {a, plain(3)}},
        {"change of algebra", impelm_, 34, {a, plain(0)}},
        {"first element", impelm_, 36, {c}},
        {"absolute value", impelm_, 1, {c}},
        {"second part", impelm_, 3, {c}},
        {"size", impelm_, 7, {a}, 2},
        {"size option", impelm_, 7, {a, text("*")}},
        {"magic square", impelm_, 22, {text("magic"), plain(4)}},
        {"reshape", impelm_, 22, {a, plain(1), plain(9)}},
        {"arc tangent", impelm_, 25, {a, a}},
        {"exponential", impelm_, 26, {mat(2, 2, {0, 1, 0, 0})}},
        {"square root", impelm_, 27, {row({-1, 4})}},
        {"logarithm", impelm_, 28, {row({-1, 4})}},
        {"sign", impelm_, 30, {row({-1, 4})}},
        {"floor", impelm_, 32, {c}},
        {"four-argument form", impelm_, 35, {a, plain(1), plain(2), plain(3)}},
    };
    vembra::set_stack_size(200);
    for (const Call &call : calls) {
        SCOPED_TRACE(call.what);
        int fitted = 0;
        for (int n = 1; n <= 200; ++n) {
            const Value named_value = row(std::vector<double>(size_t(n), 7.0));
            vembra::detail::begin_call("mp_audit");
            int named = 0;
            try {
                named = vembra::write_named(named_value);
                for (const Value &v : call.operands)
                    vembra::push_value(v);
            } catch (const vembra::VemError &e) {
                EXPECT_EQ(e.code, 17);
                vembra::detail::end_call();
                continue;
            }
            reset_words(call.code, int(call.operands.size()), call.lhs);
            call.gateway();
            const int error = com_.call_failed ? com_.error_number : 0;
            EXPECT_TRUE(error == 0 || error == 17) << "error " << error << " with " << n;
            fitted += error == 0;
            try {
                EXPECT_TRUE(same_value(vembra::read_value(named), named_value)) << "with " << n;
            } catch (const vembra::VemError &e) {
                ADD_FAILURE() << "the named variable was overwritten with " << n << ": " << e.what();
            }
            vembra::detail::end_call();
        }
        EXPECT_GT(fitted, 0);
    }
    vembra::set_stack_size(vembra::kDefaultStackSize);
}

} // namespace
