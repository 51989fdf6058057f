// Insertions in place into a named sparse max-plus matrix, through the
// host and the real plug-in.  Each one must give exactly what the
// copying kernel (mpdspis_) gives from the same matrix and print what it
// prints; a failure must leave the matrix as it was, the arena at its
// base, and the next insertion working from the matrix, not the slot.
#include "host/libvembra.h"
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"
#include "vembra/core/routing.h"
#include "vembra/lang/interp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

using namespace vembra;
using vembra::detail::Gateways;

namespace {

using Kernel = void (*)(int *, int *, double *, int *, int *, int *, int *, int *, int *, int *, int *,
                        double *, int *, int *, double *, int *, int *, int *);

bool plugin_loaded() {
    load_default_plugins();
    return have_gateway("impspops_") && find_plugin_symbol("mpdspis_") != nullptr;
}

Value sparse_maxplus(int rows, int cols) {
    Value v;
    v.kind = Kind::Sparse;
    v.type = 261;
    v.rows = rows;
    v.cols = cols;
    v.row_count.assign(std::size_t(rows), 0);
    return v;
}

// An empty list stands for the colon.
Value index_list(const std::vector<int> &numbers) {
    if (numbers.empty()) {
        Value colon = Value::matrix(-1, -1);
        colon.re = {1.0};
        return colon;
    }
    Value v = Value::matrix(1, int(numbers.size()));
    for (std::size_t k = 0; k < numbers.size(); ++k)
        v.re[k] = numbers[k];
    return v;
}

// A(rows, cols) = b by the plug-in's kernel on A's arrays (an empty list
// for all): the result, and what the kernel printed.
Value kernel_insert(const Value &a, const std::vector<int> &rows, const std::vector<int> &cols, const Value &b,
                    std::string &printed) {
    auto kernel = reinterpret_cast<Kernel>(find_plugin_symbol("mpdspis_"));
    std::vector<int> inda = a.row_count, i = rows, j = cols;
    inda.insert(inda.end(), a.col_index.begin(), a.col_index.end());
    std::vector<double> av(a.re.begin(), a.re.end()), bv(b.re.begin(), b.re.end());
    int ma = a.rows, na = a.cols, nela = int(a.re.size());
    int ni = i.empty() ? -1 : int(i.size()), nj = j.empty() ? -1 : int(j.size());
    int mb = b.rows, nb = b.cols, mr = 0, nr = 0, cap = nela + ma * na + 2, ierr = 0;
    std::vector<double> r(static_cast<std::size_t>(cap));
    std::vector<int> indr(static_cast<std::size_t>(ma + cap));
    {
        ConsoleCapture out;
        kernel(&ma, &na, av.data(), &nela, inda.data(), i.data(), &ni, j.data(), &nj, &mb, &nb, bv.data(), &mr,
               &nr, r.data(), &cap, indr.data(), &ierr);
        printed = out.text();
    }
    EXPECT_EQ(ierr, 0);
    Value result = sparse_maxplus(mr, nr);
    result.row_count.assign(indr.begin(), indr.begin() + mr);
    result.col_index.assign(indr.begin() + mr, indr.begin() + mr + cap);
    result.re.assign(r.begin(), r.begin() + cap);
    return result;
}

void expect_same(const Value &got, const Value &want) {
    EXPECT_EQ(got.rows, want.rows);
    EXPECT_EQ(got.cols, want.cols);
    EXPECT_EQ(got.row_count, want.row_count);
    EXPECT_EQ(got.col_index, want.col_index);
    EXPECT_EQ(got.re, want.re);
}

class SparseInPlace : public ::testing::Test {
protected:
    void SetUp() override {
        if (!plugin_loaded())
            GTEST_SKIP() << "tavolib plug-in not found (the test build makes it)";
        g = detail::loaded_gateways();
        drop_parked();
    }
    void TearDown() override { drop_parked(); }

    // a(rows, cols) = b through the host; what it printed.
    std::string insert(Value &a, const std::vector<int> &rows, const std::vector<int> &cols, const Value &b) {
        OperatorCall call;
        call.code = 2;
        call.operands = {index_list(rows), index_list(cols), b};
        call.target = &a;
        call.target_only = true;
        ConsoleCapture out;
        with_room([&] { return detail::route_operator(call, g); });
        return out.text();
    }

    Gateways g;
};

// Random blocks on one matrix, each statement checked against the
// kernel on the matrix as the last one left it: new entries (shifting
// all after them), changed ones, removed ones (PCZERO), several rows
// gaining and losing at once, repeated and unordered indices, a 1 x 1 B
// spread over a block, whole rows or columns named by a colon; A stores
// some PCZERO entries of its own.
TEST_F(SparseInPlace, RandomBlocksGiveTheKernelsEntriesAndRecord) {
    const double eps = -INFINITY;
    std::mt19937 rng(7);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const int m = 9, n = 11;
    Value a = sparse_maxplus(m, n);
    for (int i = 0; i < m; ++i)
        for (int j = 1; j <= n; ++j)
            if (pick(3) == 0) {
                ++a.row_count[std::size_t(i)];
                a.col_index.push_back(j);
                a.re.push_back(pick(5) == 0 ? eps : pick(20));
            }
    int kept = 0, relaid = 0;
    auto step = [&](const std::vector<int> &rows, const std::vector<int> &cols, const Value &b) {
        std::string want_text;
        const Value want = kernel_insert(a, rows, cols, b, want_text);
        const std::size_t before = a.re.size();
        EXPECT_EQ(insert(a, rows, cols, b), want_text);
        expect_same(a, want);
        EXPECT_TRUE(arena_empty());
        // No entry more: always where it lies.  Entries more: where it
        // lies while its slot has room, else a new matrix laid afresh.
        if (a.re.size() <= before) {
            EXPECT_TRUE(is_parked(a));
        }
        (is_parked(a) ? kept : relaid) += a.re.size() > before;
    };
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A colon now and then, never two.
        const int colon = pick(8);
        std::vector<int> rows(colon == 0 ? 0 : std::size_t(1 + pick(3)));
        std::vector<int> cols(colon == 1 ? 0 : std::size_t(1 + pick(4)));
        for (int &r : rows)
            r = 1 + pick(m);
        for (int &c : cols)
            c = 1 + pick(n);
        const bool one = pick(3) == 0;
        Value b = Value::matrix(one ? 1 : rows.empty() ? m : int(rows.size()),
                                one ? 1 : cols.empty() ? n : int(cols.size()));
        b.type = 257;
        // Removals as often as new entries, so the count goes both ways.
        for (double &x : b.re)
            x = pick(2) == 0 ? eps : pick(20);
        step(rows, cols, b);
        if (round % 50 == 49) {
            Value copy = a; // no longer in step with the slot
            EXPECT_FALSE(is_parked(copy));
            std::string text;
            const Value from_copy = kernel_insert(copy, {1}, {1}, Value::scalar(3), text);
            const Value kept_a = a;
            insert(copy, {1}, {1}, Value::scalar(3));
            expect_same(copy, from_copy);
            expect_same(a, kept_a);
        }
    }
    // Filled an entry at a time from empty, the slot runs out of room.
    for (int j = 1; j <= n; ++j)
        step({}, {j}, Value::scalar(-INFINITY));
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j)
            step({i}, {j}, Value::scalar(i + j));
    EXPECT_GT(kept, 0) << "no new entry went in where the matrix lies";
    EXPECT_GT(relaid, 0) << "the slot never ran out of room";
}

enum class End { Real, ErrorAfterWrite, ThrowAfterWrite };
End ending = End::Real;
int (*real_gateway)(void) = nullptr;

// The real sparse gateway, or one that scribbles on the named slot
// (values and a row count) and then fails.
int scribbling_gateway(void) {
    if (ending == End::Real)
        return real_gateway();
    const int ref = iadr(variable_start(vstk_.stack_top));
    const int il = iadr(istk(ref + 1));
    const int m = istk(il + 1), nel = istk(il + 4);
    istk(il + 5) += 1;
    for (int k = 0; k < nel; ++k)
        stk(sadr(il + 5 + m + nel) + k) = 99;
    if (ending == End::ThrowAfterWrite)
        throw std::runtime_error("lost its way");
    int code = 999;
    return error_(&code);
}

TEST_F(SparseInPlace, AFailureLeavesTheMatrixTheArenaAndTheNextInsertion) {
    real_gateway = g.spops;
    g.spops = scribbling_gateway;
    struct Case {
        const char *name;
        End end;
        std::vector<int> rows, cols;
        int b_rows, b_cols, code;
    };
    const Case cases[] = {
        {"error after writing", End::ErrorAfterWrite, {1}, {2}, 1, 1, 999},
        {"exception after writing", End::ThrowAfterWrite, {1}, {2}, 1, 1, 999},
        {"row 0", End::Real, {0}, {2}, 1, 1, 21},
        {"B of another shape", End::Real, {1, 2}, {2}, 1, 2, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Value a = sparse_maxplus(2, 3);
        a.row_count = {2, 1};
        a.col_index = {1, 3, 2};
        a.re = {1, 2, 3};
        ending = End::Real;
        insert(a, {2}, {3}, Value::scalar(4)); // parked, an entry more
        ASSERT_TRUE(is_parked(a));
        const Value before = a;
        ending = c.end;
        Value b = Value::matrix(c.b_rows, c.b_cols);
        b.type = 257;
        b.re.assign(b.re.size(), 8.0);
        try {
            insert(a, c.rows, c.cols, b);
            ADD_FAILURE() << "the insertion did not fail";
        } catch (const VemError &e) {
            EXPECT_EQ(e.code, c.code);
        }
        expect_same(a, before);
        EXPECT_TRUE(arena_empty());
        ending = End::Real;
        std::string text;
        const Value want = kernel_insert(a, {1}, {2}, Value::scalar(5), text);
        insert(a, {1}, {2}, Value::scalar(5));
        expect_same(a, want);
        EXPECT_EQ(a.re, (std::vector<double>{1, 5, 2, 3, 4})) << "the slot the failure wrote was used again";
    }
    g.spops = real_gateway;
}

// Through the interpreter: a statement in place prints, byte for byte,
// what the copying route prints (a 1 x 1 sparse B takes that route), the
// display of the result included, and leaves the same matrix.
TEST(SparseInPlaceStatements, PrintWhatTheCopyingRoutePrints) {
    if (!plugin_loaded())
        GTEST_SKIP() << "tavolib plug-in not found (the test build makes it)";
    drop_parked();
    const char *setup = "S = mpsparse(mp([1 -Inf 3; -Inf 5 -Inf; 7 8 -Inf])); ";
    // The block's peer is four statements, four records: the block
    // prints one, as its kernel would.
    const std::string record = " PCZERO in mpdspis= -Infinity\n";
    struct Case {
        const char *in_place, *copying;
        bool same_text;
    };
    const Case cases[] = {
        {"S(2, 3) = mp(4)", "S(2, 3) = mpsparse(mp(4))", true},
        {"S(1, 1) = mp(9);", "S(1, 1) = mpsparse(mp(9));", true},
        {"S(3, 1) = mp(-Inf)", "S(3, 1) = mpsparse(mp(-Inf))", true},
        {"S([3 1], [2 3]) = mp([4 -Inf; 6 7]);",
         "S(3, 2) = mpsparse(mp(4)); S(3, 3) = mpsparse(mp(-Inf)); S(1, 2) = mpsparse(mp(6));"
         " S(1, 3) = mpsparse(mp(7));",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in_place);
        lang::Interpreter one, other;
        one.run_source(setup, "test");
        other.run_source(setup, "test");
        ConsoleCapture out;
        one.run_source(c.in_place, "test");
        const std::string in_place = out.text();
        out.clear();
        other.run_source(c.copying, "test");
        expect_same(*one.find_variable("S"), *other.find_variable("S"));
        EXPECT_TRUE(is_parked(*one.find_variable("S")));
        EXPECT_FALSE(is_parked(*other.find_variable("S")));
        EXPECT_EQ(in_place, c.same_text ? out.text() : record);
        EXPECT_TRUE(arena_empty());
    }
    drop_parked();
}

} // namespace

namespace {

// An arena that holds S once but not S and a new S: a changed entry
// goes in where S lies; an entry more cannot (no room to grow) and the
// copying route has no room either, so the statement fails and S is as
// it was; with more room the same statement works.
TEST(SparseInPlaceStatements, ShortOfRoomTheMatrixStaysAsItWas) {
    if (!plugin_loaded())
        GTEST_SKIP() << "tavolib plug-in not found (the test build makes it)";
    drop_parked();
    lang::Interpreter in;
    Value s = sparse_maxplus(100, 100);
    for (int i = 0; i < 100; ++i)
        for (int j = 1; j <= 100; j += 5) {
            ++s.row_count[std::size_t(i)];
            s.col_index.push_back(j);
            s.re.push_back(i + j);
        }
    const std::int64_t size = value_doubles(s);
    in.set_variable("S", s);
    set_stack_size(size + 400);
    ConsoleCapture quiet;
    in.run_source("S(50, 6) = mp(-7);", "test");
    s.re[std::size_t(49 * 20 + 1)] = -7;
    expect_same(*in.find_variable("S"), s);
    try {
        in.run_source("S(50, 7) = mp(8);", "test");
        ADD_FAILURE() << "an entry more found room";
    } catch (const VemError &e) {
        // The copying route finds no room for its result: the sparse
        // kernel reports that as its capacity running out.
        EXPECT_EQ(e.code, 9999) << e.message;
    }
    expect_same(*in.find_variable("S"), s);
    EXPECT_TRUE(arena_empty());
    set_stack_size(kDefaultStackSize);
    in.run_source("S(50, 7) = mp(8);", "test");
    EXPECT_EQ(in.find_variable("S")->re.size(), s.re.size() + 1);
    EXPECT_EQ(in.find_variable("S")->row_count[49], 21);
    drop_parked();
}

} // namespace
