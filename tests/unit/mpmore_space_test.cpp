// Every operation checks its room before it writes: with the arena made
// smaller step by step, each call either gives the same result as with
// room to spare or fails with error 17, and never writes past the free
// space (the sanitizer build would catch the stray write).
#include "mpmore_harness.h"

#include <gtest/gtest.h>

namespace {

using namespace mpt;

// One operation to repeat at many arena sizes. insertion takes precedence over function; target
// matters only for insertions and lhs, the number of results asked for, only for functions.
struct Op {
    const char *what;
    bool function; // impelm_ instead of impmatops_
    int code;
    std::vector<Value> operands;
    bool insertion;
    Value target;
    int lhs;
};

Op gateway_op(const char *what, int code, std::vector<Value> operands) {
    return {what, false, code, std::move(operands), false, Value(), 1};
}
Op function_op(const char *what, int code, std::vector<Value> args, int lhs = 1) {
    return {what, true, code, std::move(args), false, Value(), lhs};
}
// The code stored here is not used to run the operation, because run_op sends insertions to
// insert, which takes none.
Op insertion_op(const char *what, const Value &target, std::vector<Value> operands) {
    return {what, false, 2, std::move(operands), true, target, 1};
}

// The insertion flag has to be tested first: insertions also have function set to false and would
// otherwise go to matop without their target.
Outcome run_op(const Op &op) {
    if (op.insertion)
        return insert(op.target, op.operands);
    return op.function ? elm(op.code, op.operands, op.lhs) : matop(op.code, op.operands);
}

TEST(ArenaSpace, EveryOperationFitsOrFailsWithError17) {
    const Value a = mat(4, 4, {1, 2, kEps, 4, 5, 6, 7, 8, 9, kEps, 11, 12, 13, 14, 15, 16});
    const Value c = cmat(2, 3, {1, 2, 3, 4, 5, 6}, {kEps, 1, 2, kEps, 3, 4});
    // The list mixes operations that need scratch space, grow their result, return two results or
    // turn real input into complex, since each has its own demands on free space.
    const std::vector<Op> ops = {
        gateway_op("power", 18, {a, scalar(3)}),
        gateway_op("element-wise power", 18, {row({1, 2, 3, 4, 5}), scalar(2)}),
        gateway_op("right division", 9, {a, a}),
        gateway_op("left division", 10, {c, c}),
        gateway_op("transpose", 17, {c}),
        gateway_op("comparison", 13, {scalar(3), a}),
        gateway_op("column concatenation", 1, {c, c}),
        gateway_op("row concatenation", 4, {a, a}),
        gateway_op("extraction", 3, {colon(), row({4, 1, 4, 2}, 1), a}),
        insertion_op("growth", a, {scalar(5, 1), scalar(6, 1), scalar(1)}),
        insertion_op("one-index growth", row({1, 2}), {scalar(40, 1), scalar(1)}),
        insertion_op("deletion", a, {colon(), scalar(2, 1), empty()}),
        function_op("diag of a row", 10, {row({1, 2, 3, 4, 5, 6})}),
        function_op("identity", 13, {plain(6), plain(7)}),
        function_op("kron", 19, {a, a}),
        function_op("sqrt of negatives", 27, {row({-1, -4, -9, -16})}),
        function_op("sort with permutation", 18, {row({5, 3, 1, 4, 2})}, 2),
        function_op("size with two results", 7, {a}, 2),
        function_op("matrix exponential", 26, {mat(3, 3, {0, 1, 0, 0, 0, 1, 0, 0, 0})}),
    };
    for (const Op &op : ops) {
        SCOPED_TRACE(op.what);
        // The previous operation's loop leaves a small arena behind, so the reference run needs
        // the default size set again.
        vembra::set_stack_size(vembra::kDefaultStackSize);
        const Outcome roomy = run_op(op);
        ASSERT_EQ(roomy.error, 0);
        int fitted = 0;
        // An odd step visits even and odd sizes alike, so the limit is met at varying distances
        // from the end of the arena.
        for (int size = 32; size <= 1200; size += 7) {
            vembra::set_stack_size(size);
            Outcome tight;
            // Lack of room shows up in two ways: pushing the operands throws, while the operation
            // itself reports error 17 in its outcome. Both are accepted, any other code is not.
            try {
                tight = run_op(op);
            } catch (const vembra::VemError &e) {
                ASSERT_EQ(e.code, 17); // the operands themselves did not fit
                continue;
            }
            if (tight.error == 17)
                continue;
            ASSERT_EQ(tight.error, 0) << "arena of " << size;
            // The counts must agree before the loop indexes both lists.
            ASSERT_EQ(tight.results.size(), roomy.results.size());
            for (size_t k = 0; k < roomy.results.size(); ++k)
                EXPECT_TRUE(same_value(tight.results[k], roomy.results[k])) << "arena of " << size;
            // A tight arena must not change whether the target is updated in place or a new value
            // is returned.
            EXPECT_EQ(tight.in_place, roomy.in_place);
            ++fitted;
        }
        EXPECT_GT(fitted, 0) << "never fitted: the loop proves nothing";
    }
    // The stack size persists after the test, so it is restored for whatever runs next in the same
    // process.
    vembra::set_stack_size(vembra::kDefaultStackSize);
}

} // namespace
