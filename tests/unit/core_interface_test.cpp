// The interpreter interface, exercised through the rows of the test
// plug-in with call_table_function: every type letter in and out, named
// options, list items, several outputs, every way to fail -- and after
// every call, successful or not, an empty arena.
#include "host/libvembra.h"
#include "vembra/core/arena.h"
#include "vembra/core/call_state.h"
#include "vembra/core/host_call.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vembra;

namespace {

// A 1 x n row, of type 1 unless told otherwise; 257 makes it max-plus.
Value row(std::vector<double> v, int type = 1) {
    Value x = Value::matrix(1, int(v.size()));
    x.type = type;
    x.re.assign(v.begin(), v.end());
    return x;
}

Value strings(int m, int n, std::vector<std::string> s) {
    Value v = Value::string_matrix(m, n);
    v.strs = std::move(s);
    return v;
}

Value bools(std::vector<int> b) {
    Value v = Value::bool_matrix(1, int(b.size()));
    v.bools = std::move(b);
    return v;
}

// The plug-in is loaded once for the suite. The stack size is global, so it is set before each
// test and put back after it, which lets a test choose a smaller arena without affecting the next.
class Interface : public ::testing::Test {
protected:
    static void SetUpTestSuite() { load_plugins(VEMBRA_TEST_PLUGIN_DIR); }
    void SetUp() override { set_stack_size(100000); }
    void TearDown() override { set_stack_size(kDefaultStackSize); }

    static std::vector<Value> call(const std::string &name, const std::vector<Value> &in,
                                   const std::vector<NamedArg> &options = {}, int nlhs = 1) {
        const TableFunction *fn = find_table_function(name);
        // A missing row is a std::runtime_error and not a VemError. The tests that expect failures
        // catch only VemError, so a misspelt name cannot pass for the expected error.
        if (fn == nullptr)
            throw std::runtime_error("no row " + name);
        return call_table_function(*fn, in, options, nlhs);
    }
    // The arena is at its base when the stack is empty, the bottom is back at VEMBRA_MAXVARS and
    // no cell at the upper end is taken. A failed call must meet the same four conditions as a
    // successful one.
    static void expect_clean() {
        EXPECT_TRUE(arena_empty());
        EXPECT_EQ(vstk_.stack_top, 0);
        EXPECT_EQ(vstk_.stack_bottom, VEMBRA_MAXVARS);
        EXPECT_EQ(free_end(), stack_size() + 1);
    }
};

TEST_F(Interface, RowsReadAndCreateEveryTypeLetter) {
    {
        auto out = call("tp_sum", {row({1, 2, 3, 4})});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].re, std::vector<double>{10});
        EXPECT_EQ(out[0].type, 1);
    }
    {
        // "i" in and out; the input comes back as doubles, type word kept.
        auto out = call("tp_ints", {row({1, -2, 3}, 257)}, {}, 2);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].re, (std::vector<double>{2, -4, 6}));
        EXPECT_EQ(out[0].type, 1);
        EXPECT_EQ(out[1].re, (std::vector<double>{1, -2, 3}));
        EXPECT_EQ(out[1].type, 257);
        // Truncation toward zero, as such hosts convert.
        out = call("tp_ints", {row({2.9, -2.9})}, {}, 1);
        // 2.9 becomes 2 and -2.9 becomes -2, and the row doubles them. Rounding down would have
        // given -6 for the second, rounding to nearest 6 and -6.
        EXPECT_EQ(out[0].re, (std::vector<double>{4, -4}));
        // The ends of the int32 range are integers too.
        out = call("tp_read", {Value::string("i"), row({2147483647.0, -2147483648.0})});
        // tp_read answers with the shape it was given, here 1 x 2. What counts is that both ends
        // were accepted; the values one beyond them stand among the failures below.
        EXPECT_EQ(out[0].re, (std::vector<double>{1, 2}));
    }
    {
        auto out = call("tp_upper", {Value::string("abc xyz")});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, Kind::String);
        EXPECT_EQ(out[0].strs, std::vector<std::string>{"ABC XYZ"});
        out = call("tp_upper", {Value::string("")});
        EXPECT_EQ(out[0].strs, std::vector<std::string>{""});
    }
    {
        auto out = call("tp_join", {strings(2, 2, {"a", "c", "bb", ""})}, {}, 2);
        // The empty fourth string still gets its separator, hence the comma at the end.
        EXPECT_EQ(out[0].strs, std::vector<std::string>{"a,c,bb,"});
        EXPECT_EQ(out[1].re, (std::vector<double>{2, 2}));
    }
    {
        auto out = call("tp_not", {bools({1, 0, 0})});
        EXPECT_EQ(out[0].kind, Kind::Bool);
        EXPECT_EQ(out[0].bools, (std::vector<int>{0, 1, 1}));
    }
    expect_clean();
}

TEST_F(Interface, ListsTypedListsAndTheirItems) {
    Value l = Value::list({Value::scalar(3.5), strings(1, 2, {"x", "y"}), row({1, 2, 3})});
    auto out = call("tp_list", {l});
    // Three items, the scalar 3.5, two strings, and 1 + 2 + 3 = 6.
    EXPECT_EQ(out[0].re, (std::vector<double>{3, 3.5, 2, 6}));
    // An empty row is a row: a graph without arcs has [] lists.
    l.items[2] = Value::empty();
    out = call("tp_list", {l});
    EXPECT_EQ(out[0].re, (std::vector<double>{3, 3.5, 2, 0}));

    // The first item of a typed list holds its type name and then the field names, so "graph" is
    // what comes back as the type.
    Value t = Value::tlist({strings(1, 2, {"graph", "n"}), Value::scalar(4)});
    out = call("tp_tlist", {t}, {}, 2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].strs, std::vector<std::string>{"graph"});
    EXPECT_EQ(out[1].kind, Kind::TList);
    ASSERT_EQ(out[1].items.size(), 2u);
    EXPECT_EQ(out[1].items[1].re, std::vector<double>{4});
    expect_clean();
}

TEST_F(Interface, NamedOptionsFollowThePositionalInputs) {
    auto out = call("tp_options", {Value::scalar(7)});
    // Options that were not given show as -1, and the last entry counts the given ones.
    EXPECT_EQ(out[0].re, (std::vector<double>{7, -1, -1, -1, 0}));
    out = call("tp_options", {Value::scalar(7)},
               {{"dims", row({3, 4})}, {"name", Value::string("abcd")}, {"alpha", Value::scalar(2)}});
    // The options are given in another order than the row reports them: alpha is 2, the name has 4
    // characters, the dims add up to 3 + 4 = 7, and 3 options were given.
    EXPECT_EQ(out[0].re, (std::vector<double>{7, 2, 4, 7, 3}));
    // rhs_count counts the options too; lhs_count is at least 1.
    out = call("tp_counts", {Value::scalar(1), Value::scalar(2)}, {{"x", Value::scalar(3)}}, 0);
    // Two inputs and one option make 3, and the 0 outputs asked for count as 1.
    EXPECT_EQ(out[0].re, (std::vector<double>{3, 1, 1}));
    expect_clean();
}

TEST_F(Interface, SeveralOutputsAndRowsWithoutOutput) {
    auto out = call("tp_three", {}, {}, 3);
    ASSERT_EQ(out.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(out[std::size_t(k)].re, std::vector<double>{double(k + 1)});
    out = call("tp_three", {}, {}, 0);
    // Asking for no output still yields the first one, as a statement without an assignment does.
    EXPECT_EQ(out.size(), 1u);
    // The last created variable may be created again, with a new shape.
    out = call("tp_create", {Value::scalar(0)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].rows, 1);
    EXPECT_EQ(out[0].re, (std::vector<double>{1, 2, 3}));

    // Must exist before the call, since it collects only what is written while it lives.
    ConsoleCapture capture;
    out = call("tp_print", {}, {}, 1);
    // The row creates no output, and asking for one is not an error here. Asking tp_one for two
    // when it has one is, as the table below shows.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(capture.text(), "tp_print: hello 42\nsecond line\n");
    expect_clean();
}

// One failing call and what it must report. The inputs are built as Values beforehand, so the
// fault lies in the call and not in the making of its arguments.
struct FailCase {
    const char *name;
    std::vector<Value> in;
    std::vector<NamedArg> options;
    int nlhs;
    // The error number. Several faults share 53 or 999, so the message has to be compared as well.
    int code;
    std::string message; // exact, or a part when it starts with '~'
};

std::vector<FailCase> failures() {
    Value complex = Value::complex_scalar(1, 2);
    // Has the layout tp_list reads: a scalar, a one-row string matrix and a row. Each variant
    // below spoils exactly one item, so the message must name that one. Unchanged, it serves as a
    // plain list where a typed list is wanted.
    Value l3 = Value::list({Value::scalar(1), strings(1, 1, {"a"}), row({1})});
    Value wide_first = l3, tall_names = l3, tall_ints = l3;
    // items counts from 0 and the messages from 1, so items[0] is reported as item 1.
    wide_first.items[0] = row({1, 2});
    tall_names.items[1] = strings(2, 1, {"a", "b"});
    tall_ints.items[2] = Value::matrix(2, 1);
    // Cases of one row of the plug-in stand together. The integers 2147483648 and -2147483649 lie
    // one beyond the int32 range on each side. A size of -1 x 2 is refused with 999 before room
    // matters, while 100000 x 1000 is a proper size of 10^8 entries that an arena of 100000 cannot
    // hold, hence 17.
    return {
        {"tp_sum", {}, {}, 1, 39, "tp_sum: wrong number of input arguments: 1 expected"},
        {"tp_ints", {row({1})}, {}, 3, 41, "tp_ints: wrong number of output arguments: 1 to 2 expected"},
        {"tp_sum", {Value::string("a")}, {}, 1, 53, "tp_sum: argument 1 must be a real matrix"},
        {"tp_sum", {complex}, {}, 1, 52, "tp_sum: argument 1 must be a real matrix, not a complex one"},
        {"tp_ints", {row({1, 3e10})}, {}, 1, 53,
         "tp_ints: argument 1 must hold integers (finite values within the int32 range)"},
        {"tp_ints", {row({NAN})}, {}, 1, 53, "~must hold integers"},
        {"tp_read", {Value::string("i"), row({2147483648.0})}, {}, 1, 53, "~must hold integers"},
        {"tp_read", {Value::string("i"), row({-2147483649.0})}, {}, 1, 53, "~must hold integers"},
        {"tp_upper", {strings(1, 2, {"a", "b"})}, {}, 1, 53, "tp_upper: argument 1 must be a string"},
        {"tp_not", {row({1})}, {}, 1, 53, "tp_not: argument 1 must be a boolean matrix"},
        {"tp_list", {row({1})}, {}, 1, 53, "tp_list: argument 1 must be a list"},
        {"tp_list", {Value::list({Value::scalar(1)})}, {}, 1, 53,
         "tp_list: argument 1 has no item 2 (it has 1)"},
        {"tp_list", {wide_first}, {}, 1, 89, "tp_list: item 1 of argument 1 must be a scalar, not 1x2"},
        {"tp_list", {tall_names}, {}, 1, 60, "tp_list: item 2 of argument 1 must have 1 rows, not 2"},
        {"tp_list", {tall_ints}, {}, 1, 60, "tp_list: item 3 of argument 1 must be a row, not 2x1"},
        {"tp_tlist", {l3}, {}, 1, 53, "tp_tlist: argument 1 must be a typed list"},
        {"tp_options", {Value::scalar(1)}, {{"beta", Value::scalar(2)}}, 1, 999,
         "tp_options: unknown option \"beta\" (known: alpha, name, dims)"},
        {"tp_options", {Value::scalar(1)}, {{"dims", row({1, 2, 3})}}, 1, 60,
         "tp_options: option \"dims\" must have 2 entries, not 3"},
        {"tp_options", {Value::scalar(1)}, {{"alpha", row({1, 2})}}, 1, 89,
         "tp_options: option \"alpha\" must be a scalar, not 1x2"},
        {"tp_options", {Value::scalar(1)}, {{"alpha", Value::scalar(1)}, {"alpha", Value::scalar(2)}}, 1, 999,
         "tp_options: option \"alpha\" is given twice"},
        {"tp_fail_print", {}, {}, 1, 999, "tp_fail_print: the arc list is bad at arc 7"},
        {"tp_cerro", {}, {}, 1, 999, "ERROR : incompatible dimension in matrix product"},
        {"tp_vemerror", {Value::string("edge")}, {}, 1, 999,
         "tp_vemerror: first argument \"edge\" should be \"arc\" or \"node\""},
        {"tp_buffer", {}, {}, 1, 999, "power of max-plus complexes not implemented"},
        {"tp_code", {Value::scalar(8), Value::scalar(0)}, {}, 1, 8, "tp_code: inconsistent addition"},
        {"tp_code", {Value::scalar(53), Value::scalar(2)}, {}, 1, 53,
         "tp_code: wrong type of argument: a real or complex matrix is expected: argument 2"},
        {"tp_code", {Value::scalar(17), Value::scalar(3)}, {}, 1, 17, "~enlarge it with stacksize(n)"},
        {"tp_code", {Value::scalar(0), Value::scalar(0)}, {}, 1, 999, "tp_code failed"},
        {"tp_one", {}, {}, 2, 41, "tp_one: wrong number of output arguments: at most 1 available"},
        {"tp_throw", {}, {}, 1, 999, "tp_throw: the plug-in failed: thrown inside the plug-in"},
        {"tp_twice", {}, {}, 1, 8, "tp_twice: inconsistent addition"},
        {"tp_create", {Value::scalar(1)}, {}, 1, 999, "tp_create: variable 1 is an input and cannot be created"},
        {"tp_create", {Value::scalar(2)}, {}, 1, 999,
         "tp_create: variables are created in order; variable 2 comes next, not 3"},
        {"tp_create", {Value::scalar(3)}, {}, 1, 999, "tp_create: variable 2 exists and cannot be created again"},
        {"tp_create", {Value::scalar(4)}, {}, 1, 999, "tp_create: cannot create a variable of type letter \"z\""},
        {"tp_big", {Value::scalar(-1), Value::scalar(2)}, {}, 1, 999,
         "tp_big: cannot create a variable of size -1x2"},
        {"tp_big", {Value::scalar(100000), Value::scalar(1000)}, {}, 1, 17, "~tp_big: not enough room"},
    };
}

TEST_F(Interface, EveryFailureHasItsNumberAndMessageAndLeavesTheArenaEmpty) {
    for (const FailCase &c : failures()) {
        SCOPED_TRACE(c.name + std::string(" -> ") + c.message);
        // A new capture for each case, so the console checks at the end see the output of this
        // call alone.
        ConsoleCapture capture;
        try {
            call(c.name, c.in, c.options, c.nlhs);
            ADD_FAILURE() << "no error";
        } catch (const VemError &e) {
            EXPECT_EQ(e.code, c.code);
            // The tilde is only a sign for the comparison and is cut off before the search. Such
            // cases fix the part of the message that matters and leave the rest open.
            if (c.message[0] == '~') {
                EXPECT_NE(e.message.find(c.message.substr(1)), std::string::npos) << e.message;
            } else {
                EXPECT_EQ(e.message, c.message);
            }
        }
        // Outside the try block, so the arena is checked whether the call failed as expected or
        // not.
        expect_clean();
        if (std::string(c.name) == "tp_fail_print") {
            EXPECT_EQ(capture.text(), "") << "the message must be said once, as the error";
        }
        // The row fails and then goes on: the first error is the one reported, with code 8, and
        // text printed after it still reaches the console.
        if (std::string(c.name) == "tp_twice") {
            EXPECT_EQ(capture.text(), "printed after the failure\n");
        }
        // Text printed before the failure is ordinary output and stays on the console. It must not
        // be taken into the error message.
        if (std::string(c.name) == "tp_buffer") {
            EXPECT_EQ(capture.text(), "a note before the failure\n");
        }
    }
}

// Every type letter against every kind of value: the shape when the
// letter fits, otherwise the argument-type error -- never a wrong read.
TEST_F(Interface, EveryTypeLetterAgainstEveryKindOfValue) {
    Value sparse;
    sparse.kind = Kind::Sparse;
    sparse.type = 261;
    sparse.rows = 2;
    sparse.cols = 2;
    // A 2 x 2 matrix with a single entry: row 1 has one, row 2 has none, and the entry 4 stands in
    // column 2.
    sparse.row_count = {1, 0};
    sparse.col_index = {2};
    sparse.re = {4};
    // One kind of value with the answer expected for each type letter.
    struct Kindred {
        const char *name;
        Value value;
        // expected [m n] per letter d i b c S l t, or {error code, 0} as {-code}
        std::vector<std::vector<double>> expected;
    };
    // A negative code in a vector of length 1 cannot be mistaken for a shape, which has two
    // entries. One comparison therefore serves for success and failure.
    const std::vector<double> e52 = {-52}, e53 = {-53};
    // A string has two readings: "abc" is 1 x 3 as characters and 1 x 1 as a string matrix. A
    // typed list also passes as a list, but not the other way round. A complex matrix has its own
    // number 52, and a sparse one fits no letter.
    const std::vector<Kindred> kinds = {
        {"real 2x3", Value::matrix(2, 3), {{2, 3}, {2, 3}, e53, e53, e53, e53, e53}},
        {"complex", Value::complex_scalar(1, 2), {e52, e52, e53, e53, e53, e53, e53}},
        {"max-plus", row({1, 2}, 257), {{1, 2}, {1, 2}, e53, e53, e53, e53, e53}},
        {"empty", Value::empty(), {{0, 0}, {0, 0}, e53, e53, e53, e53, e53}},
        {"boolean", bools({1, 0}), {e53, e53, {1, 2}, e53, e53, e53, e53}},
        {"string", Value::string("abc"), {e53, e53, e53, {1, 3}, {1, 1}, e53, e53}},
        {"strings 2x1", strings(2, 1, {"a", "b"}), {e53, e53, e53, e53, {2, 1}, e53, e53}},
        {"list", Value::list({Value::scalar(1), Value::string("x")}), {e53, e53, e53, e53, e53, {2, 1}, e53}},
        {"typed list", Value::tlist({strings(1, 1, {"t"}), Value::scalar(1)}),
         {e53, e53, e53, e53, e53, {2, 1}, {2, 1}}},
        {"sparse", sparse, {e53, e53, e53, e53, e53, e53, e53}},
    };
    // In the order of the columns of `expected`; the two have to change together.
    const char letters[] = "dibcSlt";
    for (const Kindred &k : kinds) {
        // Seven letters; the array has an eighth element, the terminating zero, which must not be
        // tried.
        for (int l = 0; l < 7; ++l) {
            SCOPED_TRACE(std::string(k.name) + " as " + letters[l]);
            const std::vector<double> &want = k.expected[std::size_t(l)];
            try {
                auto out = call("tp_read", {Value::string(std::string(1, letters[l])), k.value});
                // If the letter was accepted where an error is wanted, the shape differs from the
                // negative code and the comparison fails, so a wrong acceptance needs no check of
                // its own.
                EXPECT_EQ(out.at(0).re, want);
            } catch (const VemError &e) {
                EXPECT_EQ(std::vector<double>{double(-e.code)}, want) << e.message;
                // rfind from position 0 finds the text only at the very start, so this is a test
                // for the prefix. The value is the second input, after the letter.
                EXPECT_EQ(e.message.rfind("tp_read: argument 2 must be", 0), 0u) << e.message;
            }
            expect_clean();
        }
    }
    try {
        call("tp_read", {Value::string("x"), Value::scalar(1)});
        ADD_FAILURE() << "no error";
    } catch (const VemError &e) {
        // An unknown letter is a mistake of the plug-in and not of the argument, so it has the
        // general number 999 and not 53.
        EXPECT_EQ(e.code, 999);
        EXPECT_EQ(e.message, "tp_read: unknown type letter \"x\" for argument 2");
    }
}

TEST_F(Interface, MalformedResultsOfAPlugInAreErrorsNotCrashes) {
    for (int mode = 1; mode <= 9; ++mode) {
        SCOPED_TRACE(mode);
        try {
            call("tp_bad", {Value::scalar(mode)});
            ADD_FAILURE() << "no error";
        } catch (const VemError &e) {
            EXPECT_EQ(e.code, 999);
            // The message must begin with the name of the row, so the user can tell which function
            // returned the malformed result.
            EXPECT_EQ(e.message.rfind("tp_bad: ", 0), 0u) << e.message;
        }
        expect_clean();
    }
}

// Like a fault-injection loop: grow the request until the arena is too
// small; every call must either succeed with the right shape or fail
// with error 17, and leave the arena empty.
TEST_F(Interface, TinyArenaGivesError17AtEverySize) {
    // Replaces the 100000 of SetUp; TearDown puts the default back.
    set_stack_size(64);
    bool refused = false;
    // 12 x 12 is 144 entries, more than the 64 cells, so the loop is sure to reach sizes that
    // cannot fit. Already 8 x 8 would need the whole arena for its entries alone.
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        try {
            auto out = call("tp_big", {Value::scalar(n), Value::scalar(n)});
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].rows, n);
            EXPECT_EQ(out[0].cols, n);
            // Each call starts from an empty arena, so once a size was refused no larger one may
            // fit. If one did, the earlier call would have been refused for another reason than
            // room.
            EXPECT_FALSE(refused) << "a larger request fitted after a smaller one was refused";
        } catch (const VemError &e) {
            EXPECT_EQ(e.code, 17) << e.message;
            refused = true;
        }
        expect_clean();
    }
    // Without this the loop would also pass if no request had ever met the limit.
    EXPECT_TRUE(refused);
    // Inputs that do not fit are refused while they are laid.
    try {
        // 100 entries against 64 cells: the error arises before the plug-in gets control, and what
        // was laid so far must still be cleared away.
        call("tp_sum", {Value::matrix(1, 100)});
        ADD_FAILURE() << "no error";
    } catch (const VemError &e) {
        EXPECT_EQ(e.code, 17);
    }
    expect_clean();
}

TEST_F(Interface, ErrorTextsNameTheFaultAndTheRemedy) {
    for (int code : {5, 6, 8, 9, 10, 11, 12, 14, 15, 17, 18, 20, 21, 36, 39, 41, 42, 43, 52, 53, 57, 60}) {
        SCOPED_TRACE(code);
        const std::string text = error_message(code);
        EXPECT_FALSE(text.empty());
        // A number without a text of its own gives "error" and the number, as the last line of
        // this test shows. Finding that form here means that a listed code has lost its text.
        EXPECT_EQ(text.find("error "), std::string::npos) << text;
    }
    // A detail follows the standard text after a colon. With 999 there is no standard text, so the
    // detail stands alone.
    EXPECT_EQ(error_message(8, "shapes 2x3 and 3x2 do not match"),
              "inconsistent addition: shapes 2x3 and 3x2 do not match");
    EXPECT_NE(error_message(17).find("stacksize"), std::string::npos);
    EXPECT_EQ(error_message(999, "a text"), "a text");
    EXPECT_EQ(error_message(12345), "error 12345");
}

// Reading an input the call was not given fails with the host's message,
// through getrhsvar_ and getlistrhsvar_ alike, and reads nothing.
TEST(InterfaceInputs, AnInputTheCallWasNotGivenIsRefused) {
    char type_d[] = "d";
    // The call has one input, so 2 is just past the end, 0 just before the start, and -5 well
    // outside.
    for (int k : {0, 2, -5}) {
        for (bool list_item : {false, true}) {
            SCOPED_TRACE(std::to_string(k) + (list_item ? " list item" : ""));
            // Sets up by hand what a table call does before its gateway runs, so the two read
            // functions can be called directly and their return value seen.
            detail::begin_call("reader");
            push_value(Value::scalar(1));
            detail::call_state().highest = vstk_.stack_top; // as a table call lays its input
            // -7 is a value no successful read gives for a size, so finding it afterwards shows
            // that the outputs were not written.
            int number = k, item = 1, m = -7, n = -7, l = -7;
            const int ok = list_item ? getlistrhsvar_(&number, &item, type_d, &m, &n, &l, 1)
                                     : getrhsvar_(&number, type_d, &m, &n, &l, 1);
            EXPECT_EQ(ok, 0);
            // The refusal is recorded in the call's state as well as returned as 0, so the failure
            // is known even if the caller ignores the return value.
            EXPECT_NE(com_.call_failed, 0);
            EXPECT_EQ(com_.error_number, 999);
            // The same text is wanted from both functions. The scalar laid here is no list, so
            // getlistrhsvar_ must check the number of the argument before it looks at items.
            EXPECT_EQ(detail::call_state().host_message,
                      "reader: argument " + std::to_string(k) + " was not given");
            EXPECT_EQ(m, -7);
            EXPECT_EQ(l, -7);
            // Closes the call in each pass, since the failure and its message belong to the call
            // and the next pass begins a new one.
            detail::end_call();
        }
    }
}

TEST(Console, CaptureNestsAndVemprintOutsideACallPrintsAtOnce) {
    ConsoleCapture outer;
    console_write("a");
    {
        ConsoleCapture inner;
        vemprint("%s=%d\n", "x", 3);
        // Read while the inner capture is still alive, which shows that the text was not held back
        // until the end of some call.
        EXPECT_EQ(inner.text(), "x=3\n");
    }
    console_write("b");
    // Output goes to the innermost capture only. When that one ends the outer goes on, so it has
    // "a" and "b" but not the inner line.
    EXPECT_EQ(outer.text(), "ab");
}

} // namespace
