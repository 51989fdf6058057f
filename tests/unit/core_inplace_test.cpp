// Insertions in place into the matrix the arena keeps between calls: a
// gateway of this file writes A(k) = b into the named slot and then ends
// the way each case says.  Whatever it left half done, the target keeps
// its values, the arena is at its base, and the next insertion starts
// from the target's values, not from the slot's.
#include "host/libvembra.h"
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"
#include "vembra/core/routing.h"
#include "vembra/lang/interp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace vembra;
using vembra::detail::Gateways;

namespace {

// Marker and NewResult are the ways to succeed, the other three are ways to fail. A gateway takes
// no parameters, so a test sets `ending` before the call and the gateway reads it there.
// insert_gateway meets ShapeError before it writes, while insert_two_gateway writes first in each
// case, so there even a shape error leaves a changed slot behind.
enum class End { Marker, ErrorAfterWrite, ThrowAfterWrite, ShapeError, NewResult };
End ending = End::Marker;

// A(k) = b for a full target: operands k, b and the reference to A.
int insert_gateway(void) {
    // The operands take the last rhs_count slots of the stack. With stack_top 3 and three operands
    // first is 1, so k, b and the reference lie in slots 1, 2 and 3.
    const int first = vstk_.stack_top - com_.rhs_count + 1;
    auto data = [](int slot) {
        int il = iadr(variable_start(slot));
        // A negative type word marks a reference, whose second word holds the start of the
        // variable it stands for. Following it lets one helper find the entries of an operand by
        // value and those of the named slot.
        if (istk(il) < 0)
            il = iadr(istk(il + 1));
        // The header is four ints, the room of two doubles, so the entries start at the next whole
        // double.
        return sadr(il + 4);
    };
    const int k = int(stk(data(first)));
    const double b = stk(data(first + 1));
    const int ref_il = iadr(variable_start(first + 2));
    const int named = istk(ref_il + 2);
    int code = 15;
    switch (ending) {
    // Leaves before the write below, so in this case the slot still holds the target's values when
    // the call fails.
    case End::ShapeError:
        return error_(&code);
    case End::NewResult: { // a 1 x 1 result in the first slot
        // The result's header is laid over operand k. That loses nothing, because k and b are
        // already in local variables.
        const int il = iadr(variable_start(first));
        istk(il) = 257;
        istk(il + 1) = 1;
        istk(il + 2) = 1;
        istk(il + 3) = 0;
        stk(sadr(il + 4)) = b;
        // The start of the next slot marks the end of this one. It must be one past the single
        // entry, or the result's extent would be that of the old operand.
        variable_start(first + 1) = sadr(il + 4) + 1;
        vstk_.stack_top = first;
        return 0;
    }
    default:
        break;
    }
    // k counts from 1, so k = 2 writes the entry at offset 1. The write goes through the reference
    // into the named slot; the Value in the test is not touched here.
    stk(data(first + 2) + k - 1) = b;
    if (ending == End::ErrorAfterWrite) {
        code = 999;
        return error_(&code);
    }
    if (ending == End::ThrowAfterWrite)
        throw std::runtime_error("lost its way");
    // Success without a result of its own: the first slot gets a marker with two negative words
    // and the third word of the reference, which says that the result is the named slot itself.
    const int il = iadr(variable_start(first));
    istk(il) = -1;
    istk(il + 1) = -1;
    istk(il + 2) = named;
    istk(il + 3) = 0;
    // The marker has no entries, so it ends after its four ints, two doubles on.
    variable_start(first + 1) = variable_start(first) + 2;
    vstk_.stack_top = first;
    return 0;
}

// A 1 x n row with type word 257, the max-plus type that the router may pass by reference. A row
// left at type 1 is copied instead, as a later test shows.
Value mp_row(std::vector<double> re) {
    Value v = Value::matrix(1, int(re.size()));
    v.type = 257;
    v.re.assign(re.begin(), re.end());
    return v;
}

// The arena, the parked copy and `ending` are global and outlive a test. They are therefore reset
// before each one, and the parked copy is dropped again afterwards so that it cannot shift
// free_end for the next test.
class InPlace : public ::testing::Test {
protected:
    void SetUp() override {
        g.matops = insert_gateway;
        ending = End::Marker;
        drop_parked();
    }
    void TearDown() override { drop_parked(); }

    // Runs A(k) = b through the router. The order of the operands is the one insert_gateway reads,
    // and the target goes in by pointer, so the caller's Value is what changes.
    void insert(Value &target, int k, double b) {
        OperatorCall call;
        call.code = 2;
        call.operands = {Value::scalar(k), Value::scalar(b)};
        call.target = &target;
        call.target_only = true;
        detail::route_operator(call, g);
    }

    Gateways g;
};

TEST_F(InPlace, OnlyTheWrittenPositionComesBackAndTheMatrixStaysParked) {
    Value a = mp_row({1, 2, 3, 4});
    insert(a, 2, 9);
    EXPECT_TRUE(is_parked(a));
    // Taken after the first insertion, so the comparison below covers only an insertion that finds
    // its matrix parked. The 9 written first must still be there after the second call writes 7 at
    // position 4.
    const double *buffer = a.re.data();
    insert(a, 4, 7);
    EXPECT_EQ(a.re, (std::vector<double>{1, 9, 3, 7}));
    EXPECT_EQ(a.re.data(), buffer) << "the target's buffer was replaced";
    EXPECT_TRUE(arena_empty());
    EXPECT_EQ(vstk_.stack_top, 0);
}

TEST_F(InPlace, AFailedInsertionLeavesTheTargetAndDropsTheParkedCopy) {
    struct Case {
        const char *name;
        End end;
        int code;
    };
    const Case cases[] = {
        {"error after writing", End::ErrorAfterWrite, 999},
        {"exception after writing", End::ThrowAfterWrite, 999},
        {"shape error", End::ShapeError, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Value a = mp_row({1, 2, 3});
        // This succeeds and parks {5, 2, 3}, so the failing call below works on a kept slot and
        // not on a fresh one.
        insert(a, 1, 5); // parked
        ending = c.end;
        try {
            insert(a, 2, 8);
            ADD_FAILURE() << "the insertion did not fail";
        } catch (const VemError &e) {
            // A std::runtime_error thrown in the gateway must also arrive as a VemError, with code
            // 999.
            EXPECT_EQ(e.code, c.code);
        }
        // In the first two cases the slot already had 8 at position 2 when the call ended. The
        // target must still show 2 there.
        EXPECT_EQ(a.re, (std::vector<double>{5, 2, 3}));
        EXPECT_FALSE(has_parked());
        EXPECT_TRUE(arena_empty());
        // Kept copies lie at the upper end of the arena. One past its last cell therefore means
        // that their room has been given back too.
        EXPECT_EQ(free_end(), stack_size() + 1);
        ending = End::Marker;
        insert(a, 3, 6);
        EXPECT_EQ(a.re, (std::vector<double>{5, 2, 6})) << "the half-written slot was used again";
    }
}

TEST_F(InPlace, ValuesThatLeftTheBufferOrTheStampAreLaidAfresh) {
    Value a = mp_row({1, 2, 3});
    insert(a, 1, 5);
    Value copy = a;
    EXPECT_FALSE(is_parked(copy)) << "a copy has its own buffer";
    // Holds {5, 2, 3}. The next insertion turns a into {5, 6, 3}, and assigning older back
    // restores the earlier values, so the address of the buffer alone cannot tell that the slot is
    // out of date.
    Value older = a;
    insert(a, 2, 6);
    a = older; // the same buffer, with values from before the last insertion
    EXPECT_FALSE(is_parked(a));
    insert(a, 3, 7);
    // A reused slot would have carried the 6 at position 2. Laid from {5, 2, 3}, the insertion
    // gives {5, 2, 7}.
    EXPECT_EQ(a.re, (std::vector<double>{5, 2, 7}));
    insert(copy, 2, 8);
    EXPECT_EQ(copy.re, (std::vector<double>{5, 8, 3}));
    EXPECT_EQ(a.re, (std::vector<double>{5, 2, 7}));
}

TEST_F(InPlace, AResultInANewSlotReplacesTheTargetAndFreesTheRoom) {
    Value a = mp_row({1, 2, 3});
    insert(a, 1, 5);
    ending = End::NewResult;
    // The gateway answers with a 1 x 1 result and no marker, so the row of three becomes the
    // single value 4 and its parked copy stands for nothing any more.
    insert(a, 1, 4);
    EXPECT_EQ(a.rows, 1);
    EXPECT_EQ(a.re, std::vector<double>{4});
    EXPECT_FALSE(has_parked());
    EXPECT_EQ(free_end(), stack_size() + 1);
}

TEST_F(InPlace, ACallShortOfRoomRunsAgainWithoutTheParkedCopy) {
    Value a = mp_row({1, 2, 3});
    insert(a, 1, 5);
    ASSERT_TRUE(has_parked());
    int runs = 0;
    auto call = [&] {
        ++runs;
        // Fails only while a copy is parked, so the second run can succeed only if with_room
        // dropped the copy in between.
        if (has_parked())
            throw VemError(17, "no room");
        return 1;
    };
    EXPECT_EQ(with_room(call), 1);
    EXPECT_EQ(runs, 2);
    runs = 0;
    // The previous run left nothing parked, so error 17 must come straight through after one run.
    EXPECT_THROW(with_room([&] { ++runs; throw VemError(17, "no room"); }), VemError);
    EXPECT_EQ(runs, 1) << "without a parked copy there is nothing to gain by running again";
    // Parks a copy again, since the next case needs one at the moment with_room starts.
    insert(a, 1, 5);
    runs = 0;
    auto dropping = [&] {
        if (++runs == 1) {
            // with_room has to know from before the call that a copy was parked. Asking only after
            // the failure it would find none and give up, though the room has grown.
            drop_parked(); // as a failed call does before the error reaches with_room
            throw VemError(17, "no room");
        }
        return 2;
    };
    EXPECT_EQ(with_room(dropping), 2);
    EXPECT_EQ(runs, 2);
}

// Insertions past the last column widen the target before the gateway
// runs, so that it changes the target where it lies.  This gateway writes
// A(i, j) = b into the named slot, then ends as `ending` says.
int insert_two_gateway(void) {
    // Four operands here: i, j, b and the reference, in slots first to first + 3. The first three
    // come by value and are read without following a reference.
    const int first = vstk_.stack_top - com_.rhs_count + 1;
    const int i = int(stk(sadr(iadr(variable_start(first)) + 4)));
    const int j = int(stk(sadr(iadr(variable_start(first + 1)) + 4)));
    const double b = stk(sadr(iadr(variable_start(first + 2)) + 4));
    const int ref_il = iadr(variable_start(first + 3));
    const int il = iadr(istk(ref_il + 1));
    // Checks the header of the named slot, not the Value. Without it a target that was not widened
    // would be written past its last column.
    if (i > istk(il + 1) || j > istk(il + 2))
        throw std::runtime_error("the target was not widened first");
    // Entries are stored by columns. With 2 rows, i = 1 and j = 40 give offset 39 * 2 + 0 = 78.
    stk(sadr(il + 4) + (j - 1) * istk(il + 1) + i - 1) = b;
    int code = ending == End::ShapeError ? 15 : 999;
    if (ending == End::ShapeError || ending == End::ErrorAfterWrite)
        return error_(&code);
    if (ending == End::ThrowAfterWrite)
        throw std::runtime_error("lost its way");
    // The marker is written over the reference itself, so its third word stays as it was. The
    // result is then the last slot, first + 3, and not the first.
    istk(ref_il) = -1;
    istk(ref_il + 1) = -1;
    istk(ref_il + 3) = 0;
    vstk_.stack_top = first + 3;
    return 0;
}

TEST_F(InPlace, AppendedColumnsKeepTheMatrixParkedAndAFailureTakesThemBack) {
    g.matops = insert_two_gateway;
    Value a = Value::matrix(2, 1);
    a.type = 257;
    a.re = {1, 2};
    auto put = [&](int i, int j, double b) {
        OperatorCall call;
        call.code = 2;
        call.operands = {Value::scalar(i), Value::scalar(j), Value::scalar(b)};
        call.target = &a;
        call.target_only = true;
        detail::route_operator(call, g);
    };
    for (int j = 2; j <= 40; ++j) {
        // Each pass adds one column to a matrix of 2 rows and writes only row 1. The other new
        // entry must be filled with minus infinity, the neutral element of max.
        put(1, j, j);
        ASSERT_TRUE(is_parked(a)) << "column " << j;
    }
    EXPECT_EQ(a.cols, 40);
    EXPECT_EQ(a.re[2 * 39], 40);
    EXPECT_EQ(a.re[2 * 39 + 1], -INFINITY);
    for (End end : {End::ErrorAfterWrite, End::ThrowAfterWrite, End::ShapeError}) {
        // Taken anew in each pass, because the insertion at the end of the pass before has changed
        // the matrix.
        const Doubles before = a.re;
        ending = end;
        // Column 45 would widen the matrix by five columns before the gateway fails. Both the
        // column count and the entries must go back to those of 40 columns.
        EXPECT_THROW(put(2, 45, 9), VemError);
        EXPECT_EQ(a.cols, 40);
        EXPECT_EQ(a.re, before);
        EXPECT_FALSE(has_parked());
        EXPECT_TRUE(arena_empty());
        ending = End::Marker;
        put(2, 3, 7); // laid afresh, not the half-written slot
        // Row 2 of column 3 is offset 2 * 2 + 1 = 5.
        EXPECT_EQ(a.re[5], 7);
        EXPECT_EQ(a.re[2 * 39 + 1], -INFINITY);
    }
}

// Operators on named max-plus variables pass them by reference: laid once
// in the named area and kept there (parked) for the next statements.  A
// gateway below reads both referenced operands, writes their element-wise
// maximum into the first slot, and ends the way each case says; the
// interpreter case runs the real plug-in.
enum class ReadEnd { Result, ScribbleAndFail, Throw };
ReadEnd read_ending = ReadEnd::Result;
// Where the last call found its two operands, as read from the references. Equal positions in two
// calls show that a copy was found again and not laid anew.
int seen_positions[2] = {0, 0};

int max_gateway(void) {
    const int first = vstk_.stack_top - com_.rhs_count + 1;
    int data[2];
    for (int k = 0; k < 2; ++k) {
        const int il = iadr(variable_start(first + k));
        // A test that expects references must not pass by way of copies, so an operand by value
        // fails the call.
        if (istk(il) >= 0)
            throw std::runtime_error("an operand came by value");
        // Both positions are kept in locals before the result is laid, because the result starts
        // in the first slot and can overwrite the references.
        data[k] = sadr(iadr(istk(il + 1)) + 4);
        seen_positions[k] = istk(il + 1);
    }
    // The column count of the first operand serves for both, so the operands must be rows of equal
    // length.
    const int n = istk(iadr(istk(iadr(variable_start(first)) + 1)) + 2);
    if (read_ending == ReadEnd::ScribbleAndFail) {
        stk(data[0]) = 1e9; // a faulty plug-in writing into what it was only to read
        int code = 8;
        return error_(&code);
    }
    if (read_ending == ReadEnd::Throw)
        throw std::runtime_error("lost its way");
    const int il = iadr(variable_start(first));
    const int out = sadr(il + 4);
    for (int k = 0; k < n; ++k)
        stk(out + k) = std::max(stk(data[0] + k), stk(data[1] + k));
    istk(il) = 257;
    istk(il + 1) = 1;
    istk(il + 2) = n;
    istk(il + 3) = 0;
    variable_start(first + 1) = out + n;
    vstk_.stack_top = first;
    return 0;
}

class NamedOperands : public ::testing::Test {
protected:
    void SetUp() override {
        g.matops = max_gateway;
        read_ending = ReadEnd::Result;
        drop_parked();
    }
    void TearDown() override { drop_parked(); }

    // The operands go in as pointers in `named`, not as copies in `operands`. The addresses let
    // the router recognise a Value whose copy is still parked.
    Value sum(const Value &a, const Value &b) {
        OperatorCall call;
        call.code = 6;
        call.named = {&a, &b};
        return detail::route_operator(call, g);
    }

    Gateways g;
};

TEST_F(NamedOperands, BothAreKeptAndTheNextCallFindsThemWhereTheyWere) {
    const Value a = mp_row({1, 5, 3}), b = mp_row({4, 2, 6});
    EXPECT_EQ(sum(a, b).re, (std::vector<double>{4, 5, 6}));
    EXPECT_TRUE(is_parked(a));
    EXPECT_TRUE(is_parked(b));
    EXPECT_TRUE(arena_empty());
    // Copied out because the next call overwrites seen_positions. With the operands swapped, the
    // two positions must come back swapped as well.
    const int first[2] = {seen_positions[0], seen_positions[1]};
    EXPECT_EQ(sum(b, a).re, (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(seen_positions[0], first[1]);
    EXPECT_EQ(seen_positions[1], first[0]);
    EXPECT_EQ(sum(a, a).re, a.re) << "one value as both operands";
    Value copy = a;
    EXPECT_FALSE(is_parked(copy)) << "a copy has its own buffer";
    // Changes only the copy: {9, 5, 3} with {4, 2, 6} gives {9, 5, 6}, where a's parked entries
    // would have given 4 first.
    copy.re[0] = 9;
    EXPECT_EQ(sum(copy, b).re, (std::vector<double>{9, 5, 6}));
}

TEST_F(NamedOperands, AFailureDropsEveryKeptCopyAndLeavesTheArenaAtItsBase) {
    const Value a = mp_row({1, 5, 3}), b = mp_row({4, 2, 6});
    sum(a, b);
    for (ReadEnd end : {ReadEnd::ScribbleAndFail, ReadEnd::Throw}) {
        read_ending = end;
        EXPECT_THROW(sum(a, b), VemError);
        EXPECT_FALSE(has_parked());
        EXPECT_TRUE(arena_empty());
        EXPECT_EQ(free_end(), stack_size() + 1);
        read_ending = ReadEnd::Result;
        // Laid afresh, the first entry is max(1, 4) = 4. From the scribbled slot it would be 1e9.
        // This call also parks both operands again for the next pass.
        EXPECT_EQ(sum(a, b).re, (std::vector<double>{4, 5, 6})) << "the scribbled slot was used again";
    }
}

// Set anew by each call of the gateway below, so it tells about the latest call only.
bool first_by_reference = false;

// Leaves operand 1 as the result, noting how it came.
int first_operand_gateway(void) {
    const int first = vstk_.stack_top - com_.rhs_count + 1;
    first_by_reference = istk(iadr(variable_start(first))) < 0;
    vstk_.stack_top = first;
    return 0;
}

TEST_F(NamedOperands, OperandsThatAreNotDenseMaxplusAreCopiedAsBefore) {
    Value plain = mp_row({1, 2});
    plain.type = 1;
    const Value b = mp_row({3, 0});
    g.matops = first_operand_gateway;
    OperatorCall call;
    call.code = 6;
    // One operand of type 1 is enough for both to be copied: b would qualify by its type, yet it
    // must not be parked afterwards.
    call.named = {&plain, &b};
    EXPECT_EQ(detail::route_operator(call, g).re, plain.re);
    EXPECT_FALSE(first_by_reference);
    EXPECT_FALSE(is_parked(b));
    // Starts from a blank call, so nothing from the first one carries over. Both operands are
    // max-plus now, which leaves the operator code as the reason for copying.
    call = OperatorCall();
    call.code = 7; // the subtraction is not among the operators that read in place
    call.named = {&b, &b};
    detail::route_operator(call, g);
    EXPECT_FALSE(first_by_reference);
}

TEST_F(NamedOperands, CopiesOfOtherValuesGiveWayWhenTheyCrowdTheArena) {
    // A row of 40 takes 42 cells with its header. Three copies use 126 of the 200 and leave 74 for
    // a call. A fourth would leave 32, too few for a result of 42.
    set_stack_size(200);
    auto row = [](double x) { return mp_row(std::vector<double>(40, x)); };
    const Value a = row(1), b = row(2), c = row(3), d = row(4);
    sum(a, b);
    sum(c, b);
    ASSERT_TRUE(is_parked(a) && is_parked(b) && is_parked(c));
    EXPECT_EQ(sum(d, b).re, std::vector<double>(40, 4)); // a and c go, b moves up to the top
    EXPECT_FALSE(is_parked(a));
    EXPECT_FALSE(is_parked(c));
    ASSERT_TRUE(is_parked(b) && is_parked(d));
    // With 200 cells this is 159, so b fills cells 159 to 200, the very top.
    EXPECT_EQ(seen_positions[1], stack_size() + 1 - 42) << "b was not moved up";
    EXPECT_EQ(sum(b, a).re, std::vector<double>(40, 2)) << "b's moved copy lost its values";
    EXPECT_EQ(sum(d, d).re, std::vector<double>(40, 4));
    drop_parked();
    set_stack_size(kDefaultStackSize);
}

// Through the real plug-in.
TEST(NamedOperandsStatements, ExtractionsFromCopiesLeaveNoCopiesThatCrowdTheArena) {
    load_default_plugins();
    if (!have_gateway("impmatops_"))
        FAIL() << "tavolib plug-in not found (the test build makes it)";
    drop_parked();
    set_stack_size(25000); // one 100 x 100 operand and the block, not two operands
    Value a = Value::matrix(100, 100);
    a.type = 257;
    // The colon is passed as a matrix of size -1 x -1 with one entry, so the extraction takes
    // whole rows of columns 1 to 80.
    Value colon = Value::matrix(-1, -1), cols = Value::matrix(1, 80);
    colon.re = {1.0};
    for (int j = 0; j < 80; ++j)
        cols.re[std::size_t(j)] = j + 1;
    // A round needs about 10000 cells for the matrix and 8000 for the result. A copy left by the
    // round before would add 10000 more and pass the 25000, so a single leftover shows up as a
    // failure.
    for (int round = 0; round < 3; ++round) {
        OperatorCall call;
        call.code = 3;
        call.operands = {colon, cols, a}; // the matrix as the call's own copy
        EXPECT_EQ(call_algebra_operator(call).cols, 80) << "round " << round;
    }
    drop_parked();
    set_stack_size(kDefaultStackSize);
}

// Through the interpreter and the real plug-in.
TEST(NamedOperandsStatements, ReferencesNeverOutliveTheValuesTheyStandFor) {
    load_default_plugins();
    if (!have_gateway("impmatops_"))
        FAIL() << "tavolib plug-in not found (the test build makes it)";
    drop_parked();
    vembra::lang::Interpreter in;
    // Entries are stored by columns, so A is {1, 3, 2, 4} and B is {4, 0, 0, 5}. The sum is the
    // element-wise maximum and parks both variables.
    in.run_source("A = mp([1 2; 3 4]); B = mp([4 0; 0 5]); C = A + B; D = A';", "test");
    EXPECT_TRUE(is_parked(*in.find_variable("A")));
    EXPECT_TRUE(is_parked(*in.find_variable("B")));
    EXPECT_TRUE(arena_empty());
    // Each statement tries to make a parked copy stale: B changes after E took its value, and A is
    // replaced by a matrix of the same shape. A stale A would give G = {1, 3, 2, 4}.
    in.run_source("E = B; B(1, 1) = mp(7); F = E + A; A = A'; G = A + A;", "test");
    EXPECT_EQ(in.find_variable("E")->re, (std::vector<double>{4, 0, 0, 5}));
    EXPECT_EQ(in.find_variable("F")->re, (std::vector<double>{4, 3, 2, 5}));
    EXPECT_EQ(in.find_variable("A")->re, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(in.find_variable("G")->re, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(in.find_variable("B")->re, (std::vector<double>{7, 0, 0, 5}));
    EXPECT_TRUE(arena_empty());
    drop_parked();
}

} // namespace
