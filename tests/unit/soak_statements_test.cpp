// Soak: ten thousand random statements, most of them failing (wrong
// shapes, bad indices, errors inside functions, malformed algorithm
// arguments, interrupted loops), in one session with the plug-ins loaded.
// After every statement the arena is empty, a failed assignment leaves its
// target as it was, and the session still computes; the sanitizer build's
// leak check covers what the failures might have kept.
#include "host/libvembra.h"
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"
#include "vembra/lang/interp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using vembra::lang::Interpreter;

// Writes random statements as source text, aimed at the variables and functions the test sets up
// (a, t, f and g). Each part comes from a small helper that mixes usable values with odd ones, so
// one statement can be wrong in shape, index or type at once. Draws all come from one seeded
// generator, so the same build repeats the same run and a failing statement number can be
// reproduced.
class Statements {
  public:
    explicit Statements(unsigned seed) : rng_(seed) {}

    // A statement assigning `t`, or a bare one; *loop tells whether it
    // runs a loop that an interrupt may stop.
    std::string next(bool *loop) {
        *loop = false;
        // Case 3 writes to a instead of t, so a can change during the run and later reads of it
        // may see another size.
        switch (pick(14)) {
        case 0: return "t = ones(" + dims() + ") * ones(" + dims() + ");";
        case 1: return "t = ones(" + dims() + ") + rand(" + dims() + ");";
        case 2: return "t = a(" + index() + ", " + index() + ");";
        case 3: return "a(" + index() + ", " + index() + ") = " + number() + ";";
        case 4: return "t = f(" + number() + ", " + index() + ");";
        case 5: return "t = g(" + dims() + ");";
        case 6: return "[t, v, p, c, n] = Howard(" + arcs() + ", " + column() + ", " + index() +
                       ");";
        case 7: return "t = Karp(" + arcs() + ", " + column() + ", " + index() + ", " +
                       index() + ");";
        case 8: return "[t, p, n] = hFordBellman(" + arcs() + ", " + column() + ", " +
                       index() + ", " + index() + ");";
        case 9: {
            static const char *const fns[] = {"star", "plus", "weakbasis", "solve2",
                                              "include_span", "rowbasis"};
            const std::string fn = fns[pick(6)];
            // m is text, not a value: where it is used twice below, both matrices have the same
            // dimensions but rand runs separately for each.
            const std::string m = "rand(" + dims() + ") * 4 - 2";
            if (fn == "star" || fn == "plus") return "t = " + fn + "(" + m + ");";
            if (fn == "weakbasis") return "t = weakbasis(" + m + ", " + number() + ");";
            return "t = " + fn + "(" + m + ", " + m + ", 0);";
        }
        case 10: return "t = mp(rand(" + dims() + ")) * mp(rand(" + dims() + "));";
        case 11: return "t = sparse([" + index() + " " + index() + "; " + index() + " " +
                        index() + "], [" + number() + " " + number() + "]);";
        case 12:
            *loop = true;
            // pick(50) may give 1:0, a loop without rounds. When k passes the last row of a, the
            // loop fails after earlier rounds have already assigned t.
            return "for k = 1:" + std::to_string(pick(50)) + ", t = a(k, 1) + k; end";
        default:
            // The shape error is caught inside the statement, so the catch branch assigns t and
            // the test sees no exception.
            return "try, t = [1 2] * [" + number() + " 4]; catch, t = lasterror(); end";
        }
    }

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    std::string index() {
        static const char *const odd[] = {"0", "-1", "2.5", "1e9", "(0/0)", "[]", "'x'",
                                          "[1 2]", "Inf"};
        // One index in three is odd. The others run from 1 to 6 while a starts as 3 by 3, so even
        // a well-formed index may be out of range.
        if (pick(3) == 0) return odd[pick(9)];
        return std::to_string(1 + pick(6));
    }
    std::string number() {
        static const char *const odd[] = {"-Inf", "Inf", "0/0", "1e308", "-0", "[]", "'s'"};
        if (pick(4) == 0) return odd[pick(7)];
        return std::to_string(pick(20) - 10);
    }
    // Sizes run from 0 to 4, so empty matrices occur, and two independent draws agree on an inner
    // dimension about one time in five.
    std::string dims() { return std::to_string(pick(5)) + ", " + std::to_string(pick(5)); }
    std::string arcs() {
        const int n = pick(5);
        std::string rows[2];
        for (std::string &r : rows)
            for (int k = 0; k < n; ++k) r += (k ? " " : "") + index();
        // One time in five the second row is left out. An entry such as [1 2] or [] can also make
        // the two rows differ in length.
        return pick(5) == 0 ? "[" + rows[0] + "]" : "[" + rows[0] + "; " + rows[1] + "]";
    }
    std::string column() {
        std::string c;
        for (int k = pick(5); k > 0; --k) c += number() + (k > 1 ? "; " : "");
        return "[" + c + "]";
    }

    std::mt19937 rng_;
};

bool same(const vembra::Value *x, const vembra::Value *y) {
    // A missing variable equals only another missing one.
    if (x == nullptr || y == nullptr) return x == y;
    // Bit for bit: NaN entries compare equal to themselves.
    return x->kind == y->kind && x->type == y->type && x->rows == y->rows &&
           x->cols == y->cols && x->strs == y->strs && x->bools == y->bools &&
           x->re.size() == y->re.size() && x->items.size() == y->items.size() &&
           std::equal(x->re.begin(), x->re.end(), y->re.begin(), [](double p, double q) {
               return p == q || (p != p && q != q);
           });
}

TEST(SoakStatements, TenThousandMostlyFailingStatementsLeaveTheSessionWhole) {
    vembra::load_plugin_file(std::string(VEMBRA_BUILD_PLUGIN_DIR) + "/tavolib.so");
    Interpreter in;
    // a0 is never a target of the generated statements, so it still holds 1 to 9 at the end. For a
    // scalar x, v in f has two elements, so k from 3 to 6 fails inside the function; g ends in
    // error() even when its division works.
    in.run_source("a = [1 2 3; 4 5 6; 7 8 9]; a0 = a;"
                  "function r = f(x, k)\n  v = [x, x];\n  r = v(k) * [1 2; 3 4];\nend\n"
                  "function r = g(m, n)\n  r = ones(m, n) \\ 1;\n  error('inside g', 7);\nend\n",
                  "setup");
    Statements make(20261225);
    int failed = 0, interrupted = 0;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 10000; ++i) {
        bool loop = false;
        const std::string s = make.next(&loop);
        const vembra::Value *before_ptr = in.find_variable("t");
        const bool had = before_ptr != nullptr;
        // A copy, because the statement may replace or change what the pointer refers to.
        const vembra::Value before = had ? *before_ptr : vembra::Value{};
        const bool interrupt = loop && i % 3 == 0;
        if (interrupt) vembra::lang::request_interrupt();
        bool threw = false;
        try {
            in.run_source(s, "soak");
        } catch (const vembra::VemError &e) {
            threw = true;
            if (e.message == "interrupted") ++interrupted;
        }
        // A loop that ends before it notices the request would otherwise leave it pending for the
        // next statement.
        vembra::lang::clear_interrupt();
        ASSERT_TRUE(vembra::arena_empty()) << "statement " << i << ": " << s;
        if (threw) {
            ++failed;
            const vembra::Value *after = in.find_variable("t");
            // A loop may have assigned t in the rounds before it stopped.
            if (!loop) {
                // If t did not exist before, a failed statement must not create it either.
                ASSERT_TRUE(same(had ? &before : nullptr, after))
                    << "statement " << i << " failed but changed t: " << s;
            }
        }
    }
    testing::internal::GetCapturedStdout();
    // 1 + 2 + ... + 9 = 45; the second term reads a but adds 0 whatever size it has reached.
    in.run_source("probe = sum(a0(:)) + 0 * sum(size(a));", "probe");
    ASSERT_NE(in.find_variable("probe"), nullptr);
    EXPECT_EQ(in.find_variable("probe")->re, std::vector<double>{45});
    EXPECT_TRUE(vembra::arena_empty());
    // Most statements fail, and some loops were stopped by an interrupt.
    std::printf("%d of 10000 statements failed, %d interrupted\n", failed, interrupted);
    EXPECT_GT(failed, 5000);
    // One statement in 14 is a loop and one loop in three gets a request, about 238 of 10000, so
    // 50 leaves a wide margin.
    EXPECT_GT(interrupted, 50);
}

} // namespace
