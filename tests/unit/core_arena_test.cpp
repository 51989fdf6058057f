// Marshaling between Values and the arena: every layout written and read
// back, references, the named area, the in-place marker, room checks, and
// readers that refuse malformed headers instead of reading wild.
#include "host/libvembra.h"
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

using namespace vembra;

namespace {

// Nothing compares the length of re with m times n, and assign replaces whatever matrix() put
// there. The malformed-value test relies on this: full(2, 2, {1, 2, 3}) is a 2x2 header with only
// three values.
Value full(int m, int n, std::vector<double> re, int type = 1) {
    Value v = Value::matrix(m, n);
    v.type = type;
    v.re.assign(re.begin(), re.end());
    return v;
}

// Passing true to matrix() marks the value complex. As in full, the lengths of re and im are the
// caller's business.
Value cfull(int m, int n, std::vector<double> re, std::vector<double> im, int type = 1) {
    Value v = Value::matrix(m, n, true);
    v.type = type;
    v.re.assign(re.begin(), re.end());
    v.im.assign(im.begin(), im.end());
    return v;
}

// counts holds the entries of each row and cols their 1-based columns, row after row: counts {2,
// 0, 1} with cols {1, 4, 2} puts entries at (1,1), (1,4) and (3,2). The value is complex exactly
// when im is not empty, so a complex sparse value without entries cannot be built here. A boolean
// sparse (type 6) passes an empty re, because its positions say everything. Consistency is not
// checked, so that tests can build broken values.
Value sparse(int m, int n, std::vector<int> counts, std::vector<int> cols, std::vector<double> re,
             int type = 261, std::vector<double> im = {}) {
    Value v;
    v.kind = Kind::Sparse;
    v.type = type;
    v.rows = m;
    v.cols = n;
    v.row_count = std::move(counts);
    v.col_index = std::move(cols);
    v.re.assign(re.begin(), re.end());
    v.complex = !im.empty();
    v.im.assign(im.begin(), im.end());
    return v;
}

Value bools(int m, int n, std::vector<int> b) {
    Value v = Value::bool_matrix(m, n);
    v.bools = std::move(b);
    return v;
}

Value strings(int m, int n, std::vector<std::string> s) {
    Value v = Value::string_matrix(m, n);
    v.strs = std::move(s);
    return v;
}

// NaN counts as equal to NaN, which a plain comparison would deny and so fail the "NaN kept"
// layout. Infinities compare as usual, and 0 equals -0.
bool same_doubles(const vembra::Doubles &a, const vembra::Doubles &b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (!(a[k] == b[k] || (std::isnan(a[k]) && std::isnan(b[k]))))
            return false;
    return true;
}

::testing::AssertionResult same(const Value &a, const Value &b) {
    // Shape and kind are compared before the contents, so a failure names the first level of
    // difference. Type is compared separately from kind because values of one kind can carry
    // different type codes, such as 1 and 257 for full matrices.
    if (a.kind != b.kind || a.type != b.type || a.rows != b.rows || a.cols != b.cols || a.complex != b.complex)
        return ::testing::AssertionFailure() << "header differs: kind " << int(a.kind) << "/" << int(b.kind)
                                             << " type " << a.type << "/" << b.type << " shape " << a.rows
                                             << "x" << a.cols << "/" << b.rows << "x" << b.cols;
    if (!same_doubles(a.re, b.re) || !same_doubles(a.im, b.im))
        return ::testing::AssertionFailure() << "values differ";
    if (a.bools != b.bools || a.strs != b.strs || a.row_count != b.row_count || a.col_index != b.col_index)
        return ::testing::AssertionFailure() << "integer or string data differ";
    if (a.items.size() != b.items.size())
        return ::testing::AssertionFailure() << "item counts differ";
    for (std::size_t k = 0; k < a.items.size(); ++k) {
        // Lists are compared recursively, and each level adds its item number on the way out. The
        // innermost item therefore comes first: "values differ in item 2 in item 1" means the
        // second item of the first item.
        auto r = same(a.items[k], b.items[k]);
        if (!r)
            return r << " in item " << k + 1;
    }
    return ::testing::AssertionSuccess();
}

class Arena : public ::testing::Test {
protected:
    void SetUp() override {
        set_stack_size(100000);
        reset_arena();
    }
    // The arena is cleared first because set_stack_size throws while variables are present. The
    // size is then put back for whatever runs next, as some tests shrink it to 64 or 5000.
    void TearDown() override {
        clear_arena();
        set_stack_size(100000);
    }
};

struct Layout {
    const char *name;
    Value value;
};

// The values shared by the round-trip test and the random corruption test, so a layout added here
// is covered by both. Negative dimensions are legitimate when both are negative: -1 by -1 holds
// one value, and the loop range -3 by -1 holds three.
std::vector<Layout> layouts() {
    const double inf = INFINITY;
    return {
        {"real 2x3", full(2, 3, {1, 2, 3, 4, 5, 6})},
        {"max-plus with -inf", full(1, 3, {-inf, 0, inf}, 257)},
        {"complex", cfull(2, 1, {1, 2}, {-inf, 3}, 257)},
        {"empty", full(0, 0, {})},
        {"empty 0x3", full(0, 3, {})},
        {"identity-shaped", full(-1, -1, {2.5})},
        {"identity-shaped complex", cfull(-1, -1, {1}, {2})},
        {"loop range", full(-3, -1, {1, 0.5, 3}, 257)},
        {"NaN kept", full(1, 1, {NAN})},
        {"boolean", bools(2, 2, {1, 0, 0, 1})},
        {"boolean odd count", bools(1, 3, {1, 1, 0})},
        {"boolean empty", bools(0, 0, {})},
        {"sparse max-plus", sparse(3, 4, {2, 0, 1}, {1, 4, 2}, {5, -1, 7})},
        {"sparse without entries", sparse(2, 2, {0, 0}, {}, {})},
        {"sparse plain complex", sparse(2, 2, {1, 1}, {2, 1}, {1, 2}, 5, {3, 4})},
        {"boolean sparse", sparse(2, 3, {1, 2}, {3, 1, 2}, {}, 6)},
        {"string", Value::string("hello")},
        {"empty string", Value::string("")},
        {"string matrix", strings(2, 2, {"a", "bcd", "", "efghijk"})},
        {"list", Value::list({full(1, 1, {3}), Value::string("x"), bools(1, 1, {1})})},
        {"empty list", Value::list({})},
        {"nested list", Value::list({Value::list({full(1, 2, {1, 2})}), Value::empty()})},
        {"typed list", Value::tlist({strings(1, 3, {"graph", "name", "n"}), Value::string("g"),
                                     full(1, 1, {4})})},
    };
}

TEST_F(Arena, EveryLayoutRoundTripsAndEndsWhereItsSizeSays) {
    for (const Layout &c : layouts()) {
        SCOPED_TRACE(c.name);
        clear_arena();
        const int k = push_value(c.value);
        EXPECT_EQ(k, 1);
        // Starts are counted in doubles, so this ties the size computed in advance to the space
        // the writer really took. A size too small would let the next variable overwrite the tail
        // of this one.
        EXPECT_EQ(variable_start(2) - variable_start(1), value_doubles(c.value));
        // A second variable right after the first must not disturb it.
        push_value(full(1, 1, {42}));
        EXPECT_TRUE(same(read_value(1), c.value));
        EXPECT_TRUE(same(read_value(2), full(1, 1, {42})));
    }
}

TEST_F(Arena, LayoutWordsAreThoseTheGatewaysRead) {
    push_value(full(2, 1, {7, 8}, 257));
    // iadr turns an index in doubles into the index of the first integer word of the same place,
    // and sadr goes back, rounding up to a whole double. A full matrix has four header words
    // (type, rows, columns, complex flag), so its values start at sadr(il + 4).
    int il = iadr(variable_start(1));
    EXPECT_EQ(istk(il), 257);
    EXPECT_EQ(istk(il + 1), 2);
    EXPECT_EQ(istk(il + 2), 1);
    EXPECT_EQ(istk(il + 3), 0);
    EXPECT_EQ(stk(sadr(il + 4)), 7);

    push_value(bools(1, 2, {0, 1}));
    il = iadr(variable_start(2));
    EXPECT_EQ(istk(il), 4);
    EXPECT_EQ(istk(il + 3), 0);
    EXPECT_EQ(istk(il + 4), 1);
    // Booleans have no flag word: three header words, then one integer per element. Here words il
    // to il + 4 are used, five in all, which round up to three doubles. With il = 1 the next start
    // is (1 + 5) / 2 + 1 = 4.
    EXPECT_EQ(variable_start(3), (il + 3 + 2) / 2 + 1);

    push_value(sparse(2, 3, {1, 1}, {3, 2}, {9, 10}));
    il = iadr(variable_start(3));
    EXPECT_EQ(istk(il + 4), 2);   // nel
    EXPECT_EQ(istk(il + 5), 1);   // row counts
    EXPECT_EQ(istk(il + 7), 3);   // column indices
    EXPECT_EQ(istk(il + 8), 2);
    // Five header words, two row counts and two column indices end at word il + 8, and the values
    // begin at the next whole double. With il = 1 the integers fill words 1 to 9, that is doubles
    // 1 to 5, and the formula gives 10 / 2 + 1 = 6.
    EXPECT_EQ(stk((il + 5 + 2 + 2) / 2 + 1), 9);
    EXPECT_EQ(stk((il + 5 + 2 + 2) / 2 + 2), 10);
}

TEST_F(Arena, StringsAreNulTerminatedBytes) {
    push_value(strings(1, 2, {"ab", "cde"}));
    const int il = iadr(variable_start(1));
    // There is one offset more than there are strings, 1-based and counting the terminating NUL:
    // "ab" takes 3 bytes, so the second string starts at 1 + 3 = 4, and "cde" takes 4, so the end
    // is 4 + 4 = 8.
    EXPECT_EQ(istk(il + 4), 1);
    EXPECT_EQ(istk(il + 5), 4);
    EXPECT_EQ(istk(il + 6), 8);
    // The text follows the three offsets, at integer word il + 7. Words and bytes both count from
    // 1, so that word's first byte is 4 * (il + 6) + 1.
    const char *bytes = &cstk(4 * (il + 4 + 2) + 1);
    EXPECT_STREQ(bytes, "ab");
    EXPECT_STREQ(bytes + 3, "cde");
}

TEST_F(Arena, ReferencesAreFollowedAndNamedVariablesSitAtTheTop) {
    // Named variables are numbered downwards from VEMBRA_MAXVARS - 1 and stacked downwards from
    // the end of the arena, while call variables grow up from 1. The entry at VEMBRA_MAXVARS is
    // the end mark that gives the first named variable its upper limit, and free_end is the start
    // of the lowest named one.
    const int named = write_named(full(1, 2, {5, 6}, 257));
    EXPECT_EQ(named, VEMBRA_MAXVARS - 1);
    EXPECT_EQ(vstk_.stack_bottom, named);
    EXPECT_EQ(variable_start(VEMBRA_MAXVARS), stack_size() + 1);
    EXPECT_EQ(free_end(), variable_start(named));
    const int second = write_named(Value::string("s"));
    EXPECT_EQ(second, named - 1);
    EXPECT_EQ(variable_start(second + 1), variable_start(named));

    push_value(full(1, 1, {1}));
    // A reference is a negative type word, the start of its target and the target's number, and it
    // takes two doubles whatever the target's size. Both read_value and type_at look through it,
    // so they report the named matrix and its type 257.
    const int ref = push_reference(named);
    const int il = iadr(variable_start(ref));
    EXPECT_LT(istk(il), 0);
    EXPECT_EQ(istk(il + 1), variable_start(named));
    EXPECT_EQ(istk(il + 2), named);
    EXPECT_EQ(variable_start(ref + 1), variable_start(ref) + 2);
    EXPECT_TRUE(same(read_value(ref), full(1, 2, {5, 6}, 257)));
    EXPECT_EQ(type_at(ref), 257);
    EXPECT_FALSE(arena_empty());
    clear_arena();
    EXPECT_TRUE(arena_empty());
    EXPECT_EQ(free_end(), stack_size() + 1);
}

TEST_F(Arena, InPlaceMarkerIsRecognisedOnlyWithBothWords) {
    push_value(full(1, 1, {0}));
    int il = iadr(variable_start(1));
    // The marker is -1 in the first two words with the named variable's number in the third. An
    // ordinary reference also starts with a negative word, but its second word is a real start, so
    // testing the first word alone would confuse the two.
    istk(il) = -1;
    istk(il + 1) = -1;
    istk(il + 2) = 9998;
    int named = 0;
    EXPECT_TRUE(is_inplace_marker(1, &named));
    EXPECT_EQ(named, 9998);
    istk(il + 1) = variable_start(1); // a reference, not the marker
    EXPECT_FALSE(is_inplace_marker(1, &named));
}

TEST_F(Arena, NoRoomIsError17AndTooManyVariablesError18) {
    set_stack_size(64);
    reset_arena();
    EXPECT_EQ(stack_size(), 64);
    try {
        push_value(full(1, 100, std::vector<double>(100, 1.0)));
        FAIL() << "no error";
    } catch (const VemError &e) {
        EXPECT_EQ(e.code, 17);
        EXPECT_NE(e.message.find("stacksize"), std::string::npos) << e.message;
    }
    // The named area and the call variables share the room.
    write_named(full(1, 40, std::vector<double>(40, 1.0)));
    // The data alone decides these cases, without counting headers: 40 + 30 is 70 doubles against
    // a room of 64. Below, 40 + 10 fits, and 20 more named doubles again make 70.
    EXPECT_THROW(push_value(full(1, 30, std::vector<double>(30, 1.0))), VemError);
    push_value(full(1, 10, std::vector<double>(10, 1.0)));
    EXPECT_THROW(write_named(full(1, 20, std::vector<double>(20, 1.0))), VemError);

    // A value that fills the room exactly fits, as a call variable and as
    // a named one; one double more is error 17, short of one double.
    for (bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "call variable");
        clear_arena();
        // A 1x0 matrix has no data, so its size is the header alone. Subtracting it from the free
        // room gives the largest element count that fits, without writing the header's size into
        // the test.
        const std::int64_t header = value_doubles(full(1, 0, {}));
        const int room = free_end() - variable_start(1);
        const int fill = int(room - header);
        auto put = [&](int n) {
            Value v = full(1, n, std::vector<double>(size_t(n), 1.0));
            return named ? write_named(v) : push_value(v);
        };
        EXPECT_NO_THROW(put(fill));
        // The filling value must go first, or the shortage reported next would be far more than
        // one double.
        clear_arena();
        try {
            put(fill + 1);
            ADD_FAILURE() << "no error";
        } catch (const VemError &e) {
            EXPECT_EQ(e.code, 17);
            EXPECT_EQ(iop_.error_word, 1) << e.message;
        }
    }

    clear_arena();
    // The top is moved by hand instead of pushing thousands of variables. The next number would be
    // VEMBRA_MAXVARS - 1, and the push must fail for want of a number although the arena has room.
    vstk_.stack_top = VEMBRA_MAXVARS - 2;
    try {
        push_value(Value::empty());
        FAIL() << "no error";
    } catch (const VemError &e) {
        EXPECT_EQ(e.code, 18);
    }
}

TEST_F(Arena, StackSizeChangesOnlyBetweenCallsAndWithinBounds) {
    // The arena is still empty here, so only the bounds can cause these two errors. None of the
    // refused calls may alter the size, which is checked after the third.
    EXPECT_THROW(set_stack_size(kMinStackSize - 1), VemError);
    EXPECT_THROW(set_stack_size(kMaxStackSize + 1), VemError);
    push_value(Value::empty());
    EXPECT_THROW(set_stack_size(5000), VemError);
    EXPECT_EQ(stack_size(), 100000);
    clear_arena();
    set_stack_size(5000);
    EXPECT_EQ(stack_size(), 5000);
}

TEST_F(Arena, MalformedValuesAreRefusedBeforeTheyAreWritten) {
    // Three values for four elements, a column index 3 in a matrix of 2 columns, and row counts
    // that add up to 3 for 2 entries. After each refusal stack_top must still be 0, so no
    // half-written variable stays in the table.
    Value short_data = full(2, 2, {1, 2, 3});
    Value bad_sparse = sparse(2, 2, {1, 1}, {1, 3}, {1, 2});
    Value bad_counts = sparse(2, 2, {2, 1}, {1, 2}, {1, 2});
    for (const Value *v : {&short_data, &bad_sparse, &bad_counts}) {
        clear_arena();
        EXPECT_THROW(push_value(*v), VemError);
        EXPECT_EQ(vstk_.stack_top, 0);
    }
}

// Each case corrupts what a plug-in could corrupt; reading must throw.
TEST_F(Arena, ReadingChecksEveryHeaderWord) {
    struct Case {
        const char *name;
        Value laid;
        std::function<void(int il)> corrupt;
    };
    // Each change damages one rule. Rows and columns of 1 << 20 multiply to 2^40, whose low 32
    // bits are zero, so a product taken in 32 bits would pass for an empty matrix. The reference
    // to a reference points at itself: (il + 1) / 2 turns the integer index back into the
    // variable's own start, and following it without a check would never end. The decreasing
    // string offsets become 1, 0, which would give the first string a negative length.
    const std::vector<Case> cases = {
        {"rows beyond the arena", full(1, 1, {1}), [](int il) { istk(il + 1) = 1 << 30; }},
        {"rows times cols overflow", full(1, 1, {1}), [](int il) { istk(il + 1) = istk(il + 2) = 1 << 20; }},
        {"negative columns", full(1, 1, {1}), [](int il) { istk(il + 2) = -4; }},
        {"complex flag 3", full(1, 1, {1}), [](int il) { istk(il + 3) = 3; }},
        {"unknown type", full(1, 1, {1}), [](int il) { istk(il) = 77; }},
        {"reference outside", full(1, 1, {1}), [](int il) { istk(il) = -1; istk(il + 1) = -9; }},
        {"reference past the end", full(1, 1, {1}), [](int il) { istk(il) = -1; istk(il + 1) = 1 << 30; }},
        {"reference to a reference", full(1, 1, {1}), [](int il) { istk(il) = -1; istk(il + 1) = (il + 1) / 2; }},
        {"sparse counts", sparse(2, 2, {1, 1}, {1, 2}, {1, 2}), [](int il) { istk(il + 5) = 5; }},
        {"sparse column", sparse(2, 2, {1, 1}, {1, 2}, {1, 2}), [](int il) { istk(il + 8) = 3; }},
        {"sparse nel", sparse(2, 2, {1, 1}, {1, 2}, {1, 2}), [](int il) { istk(il + 4) = 1 << 30; }},
        {"string offset", Value::string("abc"), [](int il) { istk(il + 5) = 1 << 30; }},
        {"string offsets decrease", strings(1, 2, {"ab", "c"}), [](int il) { istk(il + 5) = 0; }},
        {"list offsets", Value::list({Value::empty()}), [](int il) { istk(il + 3) = 1; }},
        {"list item count", Value::list({Value::empty()}), [](int il) { istk(il + 1) = 1 << 30; }},
        {"boolean count", bools(1, 1, {1}), [](int il) { istk(il + 1) = 1 << 30; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_arena();
        push_value(c.laid);
        c.corrupt(iadr(variable_start(1)));
        try {
            read_value(1, "tp_test");
            ADD_FAILURE() << "no error";
        } catch (const VemError &e) {
            EXPECT_EQ(e.code, 999);
            // Searching with rfind from position 0 matches only at the very beginning, so the name
            // given to read_value must lead the message.
            EXPECT_EQ(e.message.rfind("tp_test: ", 0), 0u) << e.message;
        }
    }
    // A variable number outside the table, or a start outside the arena.
    clear_arena();
    EXPECT_THROW(read_value(0), VemError);
    EXPECT_THROW(read_value(VEMBRA_MAXVARS + 5), VemError);
    // variable_start gives access to the table entry itself, so a bad start can be planted
    // directly.
    variable_start(3) = -100;
    EXPECT_THROW(read_value(3), VemError);
}

// Random words written over the headers of every layout: the reader must
// either give a value or throw, and never touch memory outside the arena
// (the sanitizer build checks the second part).
TEST_F(Arena, RandomlyCorruptedHeadersNeverReadOutsideTheArena) {
    // The fixed seed, with plain remainders instead of library distributions, gives the same
    // corruptions on every run and platform, so a failing round can be repeated.
    std::mt19937 random(20261222);
    const std::vector<Layout> all = layouts();
    // Type codes the layouts use, small counts and extreme values. Purely random words would
    // nearly always fail at the first check, while these get further into the reader.
    const int words[] = {-1, 0, 1, 2, 3, 4, 5, 6, 8, 10, 15, 16, 257, 261, -3, 1 << 30, -(1 << 30), 2147483647};
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        const Layout &c = all[std::size_t(random()) % all.size()];
        clear_arena();
        push_value(c.value);
        const int il = iadr(variable_start(1));
        // The variable's length in integer words, two to a double. Positions are taken modulo
        // this, so the test itself writes only inside the variable, in its header or its data.
        const int span = 2 * (variable_start(2) - variable_start(1));
        for (int hits = 1 + int(random() % 3); hits > 0; --hits) {
            const int at = il + int(random() % std::uint32_t(span));
            istk(at) = random() % 2 ? words[random() % (sizeof words / sizeof words[0])] : int(random());
        }
        try {
            // The result is ignored, because a hit on the data, or one that leaves the header
            // consistent, still gives a readable value.
            read_value(1);
        } catch (const VemError &e) {
            EXPECT_EQ(e.code, 999);
            ++refused;
        }
    }
    // Guards the test itself: if the corruptions stopped reaching the checks, every round would
    // pass without proving anything.
    EXPECT_GT(refused, 100);
}

// A hundred nested lists must be refused with an error, while the two levels in layouts() are
// accepted. This test does not use the fixture, so it sets the arena size and clears up by itself.
TEST(ArenaEmpty, DeepListsAreRefusedNotRecursedForever) {
    Value v = Value::empty();
    for (int k = 0; k < 100; ++k)
        v = Value::list({v});
    set_stack_size(100000);
    EXPECT_THROW(push_value(v), VemError);
    clear_arena();
}

} // namespace
