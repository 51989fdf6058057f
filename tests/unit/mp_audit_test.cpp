// Second-reading checks of the max-plus gateways: rules that the other
// max-plus tests leave out.
#include "mpmore_harness.h"

#include "host/vembra_numerics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace mpt;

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

} // namespace
