// impelm_ through the arena: the frame's checks and the change of
// algebra (mp / plain).
#include "mp_stack_fixture.h"

using namespace mptest;

TEST(MpElm, ChangeOfAlgebra) {
    struct Case {
        const char *name;
        Mat x;
        // 1 asks for max-plus and 0 for plain. The value is a double because the fraction is
        // dropped: 1.7 acts as 1, while 2 and NaN give error 999.
        double code;
        int error;
        int type; // expected type word when error is 0
    } cases[] = {
        {"plain to max-plus", mat(2, 1, {1, 2}, 1), 1, 0, 257},
        {"max-plus to plain", mat(1, 2, {-kInf, 2}), 0, 0, 1},
        {"truncated code", mat(1, 1, {3}, 1), 1.7, 0, 257},
        {"unknown algebra", mat(1, 1, {3}, 1), 2, 999, 0},
        {"NaN code", mat(1, 1, {3}, 1), NAN, 999, 0},
        {"a boolean has no algebra", mat(1, 1, {0}, 4), 1, 53, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        s.push(c.x);
        // The code goes on top of the matrix, making the matrix argument 1 and the code argument
        // 2.
        s.push(scalar(c.code, 1));
        ASSERT_EQ(s.run(impelm_, 34, 2), c.error);
        if (c.error)
            continue;
        // Two arguments went in and one result is left in their place.
        EXPECT_EQ(vstk_.stack_top, 1);
        // Only the type word may differ from the input, so even -kInf must pass into the plain
        // algebra unchanged.
        Mat want = c.x;
        want.type = c.type;
        EXPECT_TRUE(equal(s.top(), want)); // data untouched, arena clean
    }
}

TEST(MpElm, FrameChecks) {
    struct Case {
        const char *name;
        // Error 39 stands for a wrong number of arguments and 41 for a wrong number of results.
        int fn, rhs, lhs, error;
    } cases[] = {
        {"change of algebra needs two arguments", 34, 1, 1, 39},
        {"change of algebra gives one result", 34, 2, 2, 41},
        {"negative argument count", 34, -1, 1, 39},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Stack s;
        s.push(scalar(1, 1));
        s.push(scalar(1, 1));
        // Two scalars are on the stack in each case; only the counts handed to run change.
        EXPECT_EQ(s.run(impelm_, c.fn, c.rhs, c.lhs), c.error);
    }
    // Results that would reach the reserved area: error 18.
    Stack s;
    s.push(scalar(1));
    vstk_.stack_top = vstk_.stack_bottom - 1;
    EXPECT_EQ(s.run(impelm_, 39, 1, 1), 18);
}

TEST(MpElm, TraceLineAtLevelFour) {
    Stack s;
    s.push(mat(1, 1, {2}, 1));
    s.push(scalar(1, 1));
    iop_.trace_level = 4;
    testing::internal::CaptureStdout();
    // The call words are filled in by hand for the same kind of call as in ChangeOfAlgebra:
    // function 34, two arguments, one result.
    com_.error_number = 0;
    com_.call_failed = 0;
    com_.function_number = 34;
    com_.rhs_count = 2;
    com_.lhs_count = 1;
    // Eight characters are stored but the trace line shows just the first four, after the
    // gateway's name.
    std::memcpy(cha1_.message_buffer, "abcdefgh", 8);
    impelm_();
    std::string got = testing::internal::GetCapturedStdout();
    iop_.trace_level = 0;
    EXPECT_EQ(got, "impelmabcd\n");
    EXPECT_EQ(com_.call_failed, 0);
}
