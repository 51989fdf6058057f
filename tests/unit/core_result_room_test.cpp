// Results written into room the host gives outside the stack: the host
// takes the buffer over as the value's numbers (no copy), and a header
// that claims such room without having it is refused.  A gateway of this
// file writes the element-wise maximum of its two operands the way each
// case says; the last tests run the real plug-in through the interpreter.
#include "host/libvembra.h"
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"
#include "vembra/core/routing.h"
#include "vembra/lang/interp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vembra;
using vembra::detail::Gateways;

namespace {

enum class Way { Room, ComplexRoom, WrongCount, RoomThenFail, SmallRoom, BeyondStack };
Way way = Way::Room;
const double *given_room = nullptr;

int max_gateway(void) {
    const int first = vstk_.stack_top - com_.rhs_count + 1;
    const int il = iadr(variable_start(first));
    const int m = istk(il + 1), n = istk(il + 2);
    const long long mn = (long long)m * n;
    const double *a = &stk(sadr(il + 4));
    const double *b = &stk(sadr(iadr(variable_start(first + 1)) + 4));
    const bool complex = way == Way::ComplexRoom;
    const long long asked = way == Way::WrongCount    ? mn + 1
                            : way == Way::BeyondStack ? (long long)stack_.size + 1
                                                      : mn * (complex ? 2 : 1);
    double *out = vembra_result_room(first, asked);
    given_room = out;
    if (way == Way::SmallRoom || way == Way::BeyondStack) {
        if (out != nullptr)
            throw std::runtime_error("room for a small result");
        out = &stk(sadr(il + 4)); // then the data stay on the stack
    } else if (out == nullptr) {
        throw std::runtime_error("no room given");
    }
    for (long long k = 0; k < mn; ++k)
        out[k] = std::max(a[k], b[k]);
    if (complex)
        for (long long k = 0; k < mn; ++k)
            out[mn + k] = -double(k);
    if (way == Way::RoomThenFail) {
        int code = 8;
        return error_(&code);
    }
    const bool in_room = way != Way::SmallRoom && way != Way::BeyondStack;
    istk(il) = 257;
    istk(il + 3) = (complex ? 1 : 0) + (in_room ? 2 : 0);
    variable_start(first + 1) = sadr(il + 4) + (in_room ? 0 : int(mn));
    vstk_.stack_top = first;
    return 0;
}

Value mp_matrix(int m, int n, double shift) {
    Value v = Value::matrix(m, n);
    v.type = 257;
    for (std::size_t k = 0; k < v.re.size(); ++k)
        v.re[k] = std::fmod(double(k) * 7.0 + shift, 13.0);
    return v;
}

class ResultRoom : public ::testing::Test {
protected:
    void SetUp() override {
        g.matops = max_gateway;
        way = Way::Room;
        drop_parked();
    }
    void TearDown() override { drop_parked(); }

    Value sum(const Value &a, const Value &b) {
        OperatorCall call;
        call.code = 6;
        call.operands = {a, b};
        return detail::route_operator(call, g);
    }

    Gateways g;
};

TEST_F(ResultRoom, TheRoomBecomesTheValuesNumbers) {
    const Value a = mp_matrix(40, 30, 0), b = mp_matrix(40, 30, 5);
    const Value c = sum(a, b);
    ASSERT_EQ(c.rows, 40);
    ASSERT_EQ(c.cols, 30);
    EXPECT_EQ(c.re.data(), given_room) << "the result was copied";
    for (std::size_t k = 0; k < c.re.size(); ++k)
        ASSERT_EQ(c.re[k], std::max(a.re[k], b.re[k])) << k;
    EXPECT_FALSE(c.complex);
    EXPECT_TRUE(arena_empty());
}

TEST_F(ResultRoom, ComplexDataComeBackInTwoParts) {
    way = Way::ComplexRoom;
    const Value c = sum(mp_matrix(40, 30, 0), mp_matrix(40, 30, 5));
    ASSERT_TRUE(c.complex);
    ASSERT_EQ(c.re.size(), 1200u);
    ASSERT_EQ(c.im.size(), 1200u);
    EXPECT_EQ(c.im[0], 0.0);
    EXPECT_EQ(c.im[1199], -1199.0);
}

TEST_F(ResultRoom, SmallResultsAndRoomBeyondTheStackSizeAreNotGiven) {
    way = Way::SmallRoom;
    const Value c = sum(mp_matrix(3, 4, 0), mp_matrix(3, 4, 5));
    EXPECT_EQ(given_room, nullptr);
    EXPECT_EQ(c.re.size(), 12u);
    way = Way::BeyondStack; // the gateway throws if it is given room
    const Value d = sum(mp_matrix(40, 30, 0), mp_matrix(40, 30, 5));
    EXPECT_EQ(d.re[7], std::max(mp_matrix(40, 30, 0).re[7], mp_matrix(40, 30, 5).re[7]));
}

// The small-result way, with a header that says the data are in room.
int claims_room_gateway(void) {
    max_gateway();
    istk(iadr(variable_start(vstk_.stack_top)) + 3) = 2;
    return 0;
}

TEST_F(ResultRoom, AHeaderClaimingRoomItWasNotGivenIsRefused) {
    struct Case {
        Way way;
        int (*gateway)(void);
        int m;
    } cases[] = {
        {Way::SmallRoom, claims_room_gateway, 3}, // no room at all
        {Way::WrongCount, max_gateway, 40},       // room of another size
    };
    for (const Case &k : cases) {
        way = k.way;
        g.matops = k.gateway;
        try {
            sum(mp_matrix(k.m, 30, 0), mp_matrix(k.m, 30, 5));
            ADD_FAILURE() << "accepted, case " << int(k.way);
        } catch (const VemError &e) {
            EXPECT_EQ(e.code, 999);
            EXPECT_NE(e.message.find("data in a room the host did not give"), std::string::npos) << e.message;
        }
        EXPECT_TRUE(arena_empty());
    }
}

TEST_F(ResultRoom, AFailedCallDropsItsRoomAndTheNextCallWorks) {
    way = Way::RoomThenFail;
    const Value a = mp_matrix(40, 30, 0), b = mp_matrix(40, 30, 5);
    EXPECT_THROW(sum(a, b), VemError);
    EXPECT_TRUE(arena_empty());
    way = Way::Room;
    EXPECT_EQ(sum(a, b).re.data(), given_room);
}

// Through the interpreter and the real plug-in: sums and transpositions
// of named operands give what the same operators give on copies.
TEST(ResultRoomStatements, NamedSumsAndTranspositionsEqualTheCopiedOnes) {
    load_default_plugins();
    if (!have_gateway("impmatops_"))
        FAIL() << "tavolib plug-in not found (the test build makes it)";
    drop_parked();
    vembra::lang::Interpreter in;
    in.run_source("A = mp(round(100 * rand(60, 70)) - 50); B = mp(round(100 * rand(60, 70)) - 50);"
                  "A(3, 4) = mp(-Inf); B(5, 6) = mp(Inf);"
                  "C = A + B; D = A(:, :) + B(:, :); E = A .+ B; F = A(:, :) .+ B(:, :); T = A'; U = A(:, :)';"
                  "X = A(:, 3:50); W = A([5 3 9 9], :);",
                  "test");
    const Value *c = in.find_variable("C"), *d = in.find_variable("D");
    const Value *e = in.find_variable("E"), *f = in.find_variable("F");
    ASSERT_TRUE(c && d && e && f);
    EXPECT_EQ(c->rows, 60);
    EXPECT_EQ(c->cols, 70);
    EXPECT_EQ(c->re, d->re);
    EXPECT_EQ(e->re, f->re);
    const Value *t = in.find_variable("T"), *u = in.find_variable("U");
    ASSERT_TRUE(t && u);
    EXPECT_EQ(t->rows, 70);
    EXPECT_EQ(t->re, u->re);
    // Extractions: a run of whole columns, and rows picked one by one.
    const Value &a = *in.find_variable("A");
    const Value *x = in.find_variable("X"), *w = in.find_variable("W");
    ASSERT_TRUE(x && w);
    ASSERT_EQ(x->re.size(), 60u * 48u);
    for (std::size_t k = 0; k < x->re.size(); ++k)
        ASSERT_EQ(x->re[k], a.re[2 * 60 + k]) << k;
    const int picked[] = {5, 3, 9, 9};
    ASSERT_EQ(w->rows, 4);
    for (int j = 0; j < 70; ++j)
        for (int p = 0; p < 4; ++p)
            ASSERT_EQ(w->re[std::size_t(j * 4 + p)], a.re[std::size_t(j * 60 + picked[p] - 1)]) << j << " " << p;
    EXPECT_TRUE(arena_empty());
    drop_parked();
}

} // namespace
