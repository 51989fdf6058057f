// The interpreter as an embedder sees it: errors and their sites, display,
// save files bit for bit, idle handlers, and the vembra program itself.
#include "host/libvembra.h"
#include "vembra/core/host_call.h"
#include "vembra/lang/idle.h"
#include "vembra/lang/interp.h"
#include "vembra/lang/savefile.h"
#include "vembra/lang/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <pthread.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace vembra;
using namespace vembra::lang;

namespace {

// The status is the program's exit code, or -1 when the shell did not end by a normal exit.
struct ProgramRun {
    int status;
    std::string out, err;
};

// Runs the built vembra program (next to the plug-in folder) with a shell
// command line and collects its outputs.
ProgramRun run_vembra(const std::string &args) {
    // The program sits one level above the plug-in directory that the build passes in as a macro.
    std::string exe = std::string(VEMBRA_BUILD_PLUGIN_DIR) + "/../vembra";
    char out_path[] = "/tmp/lang_interp_outXXXXXX", err_path[] = "/tmp/lang_interp_errXXXXXX";
    // mkstemp fills in the XXXXXX in place and creates the files, so each run gets its own pair.
    // The descriptors are closed at once because the shell opens the files again by name.
    int fo = mkstemp(out_path), fe = mkstemp(err_path);
    close(fo);
    close(fe);
    // The arguments go to the shell unquoted, so each caller brings its own quoting. Standard
    // input is /dev/null, so a program that reads it meets the end of file instead of waiting on a
    // terminal.
    std::string cmd = "'" + exe + "' " + args + " </dev/null >" + out_path + " 2>" + err_path;
    int rc = std::system(cmd.c_str());
    auto slurp = [](const char *p) {
        std::ifstream in(p);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // system() returns a wait status, not an exit code, hence the macros. Both files are read
    // here, before they are removed below.
    ProgramRun r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out_path), slurp(err_path)};
    std::remove(out_path);
    std::remove(err_path);
    return r;
}

// The process id keeps test processes running side by side apart; within one process the name must
// differ. The stream is a temporary, so the text is flushed and closed before the path is
// returned. The caller removes the file.
std::string temp_file(const std::string &name, const std::string &text) {
    std::string path = "/tmp/lang_interp_" + std::to_string(getpid()) + "_" + name;
    std::ofstream(path) << text;
    return path;
}

} // namespace

TEST(LangProgram, DoneWhenCommandPrintsTheRowAndExitsZero) {
    // A'*A is [10 14; 14 20], so row 2 prints 14 and 20. The outer double quotes are the shell's,
    // which leaves the transpose quote inside them alone.
    ProgramRun r = run_vembra("-e \"A = [1 2; 3 4]; B = A'*A; disp(B(2,:)); check_equal(size(B), [2 2])\"");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "   14   20\n");
    EXPECT_EQ(r.err, "");
}

TEST(LangProgram, FailingCheckExitsOneAndShowsBothSides) {
    ProgramRun r = run_vembra("-e \"check_equal([1 2], [1 3])\"");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("error 998: check_equal failed: [1 2]"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("is not [1 3]"), std::string::npos) << r.err;
}

TEST(LangProgram, ScriptErrorNamesFileAndLineAndStops) {
    // The third line adds a 1x2 to a 1x3 matrix, which is error 8. The disp on the fourth line
    // shows whether the script went on after it.
    std::string path = temp_file("fails.vem", "x = 1;\ny = 2;\nz = [1 2] + [1 2 3];\ndisp(99)\n");
    ProgramRun r = run_vembra("'" + path + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("error 8: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(at " + path + ":3)"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("99"), std::string::npos) << "ran past the error";
    std::remove(path.c_str());
}

TEST(LangProgram, ScriptArgumentsAndOptions) {
    // The shell keeps 'a b' together, so args has two elements and args(2) is c. mprintf adds no
    // newline, so the output is compared exactly.
    std::string path = temp_file("args.vem", "check_equal(args, [\"a b\", \"c\"]);\nmprintf(\"%s\", args(2));\n");
    ProgramRun r = run_vembra("'" + path + "' 'a b' c");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "c");
    std::remove(path.c_str());
    EXPECT_EQ(run_vembra("--help").status, 0);
    EXPECT_NE(run_vembra("--no-such-option").status, 0);
    EXPECT_EQ(run_vembra("-e 'quit(3)'").status, 3);
    EXPECT_EQ(run_vembra("/no/such/file.vem").status, 1);
    EXPECT_EQ(run_vembra("/dev/zero").status, 1) << "a device is no script";
}

// A plug-in's own line of help names the arguments and warns of the cost.
TEST(LangProgram, HelpShowsThePlugInsLines) {
    ProgramRun r = run_vembra("-e 'help(\"solve2\")'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("solve2(A, B, eps): generators of the solutions of A x = B x"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("grow exponentially with the rows"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(tavolib)"), std::string::npos) << r.out;
}

TEST(LangInterp, ErrorsLeaveTheInterpreterUsable) {
    Interpreter in;
    ConsoleCapture cap;
    // The failing statement comes second in the chunk, so the first has already taken effect when
    // the error strikes.
    EXPECT_FALSE(in.run_protected("x = 1; y = undefined_name;", "s.vem"));
    EXPECT_EQ(in.error_site(), " (at s.vem:1)");
    EXPECT_EQ(in.last_error_code, 4);
    // x was set before the failure and stays; the next chunk runs.
    EXPECT_TRUE(in.run_protected("check_equal(x, 1); z = x + 1;", ""));
    // ASSERT rather than EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(in.find_variable("z"), nullptr);
    EXPECT_EQ(in.find_variable("z")->re.at(0), 2.0);
    // A failure deep inside a function unwinds to the top scope.
    EXPECT_FALSE(in.run_protected("function r = g(n)\n  if n == 0, r = [1 2] * [3 4]; else, r = g(n - 1); end\nend\ng(5)", "f.vem"));
    EXPECT_EQ(in.last_error_code, 10);
    EXPECT_EQ(in.error_site(), " (at f.vem:2 in g)");
    // z exists only at the top level, so finding it shows that the six open calls of g were left
    // behind.
    EXPECT_TRUE(in.run_protected("check_equal(z, 2)", ""));
}

TEST(LangInterp, DisplayUsesTheDisplayWords) {
    Interpreter in;
    // The line length is a global that outlives the interpreter, and lines(20) below changes it,
    // so it is put back for later tests.
    int saved_ll = iop_.line_length;
    {
        // Each block opens its own capture, so the text holds that block's output alone.
        ConsoleCapture cap;
        ASSERT_TRUE(in.run_protected("A = [1 2.5; -3 4]", ""));
        // Each column is as wide as its widest entry, after a gap of three spaces: "-3" makes the
        // first column 2 wide, "2.5" makes the second 3 wide.
        EXPECT_EQ(cap.text(), " A  =\n\n    1   2.5\n   -3     4\n\n");
    }
    {
        ConsoleCapture cap;
        ASSERT_TRUE(in.run_protected("b = [true false], s = [\"ab\", \"c\"], c = 1 - 2i, e = []", ""));
        EXPECT_NE(cap.text().find(" b  =\n\n   T   F\n"), std::string::npos) << cap.text();
        EXPECT_NE(cap.text().find(" s  =\n\n   ab   c\n"), std::string::npos) << cap.text();
        EXPECT_NE(cap.text().find("   1-2i\n"), std::string::npos) << cap.text();
        EXPECT_NE(cap.text().find(" e  =\n\n    []\n"), std::string::npos) << cap.text();
    }
    {
        // A narrow line splits the columns into blocks.
        ConsoleCapture cap;
        // Each column takes 3 spaces and 4 digits, 7 in all. Two fit in 20 characters, three would
        // need 21, so the seven columns split as 2, 2, 2 and 1, and the last block is headed by a
        // single number.
        ASSERT_TRUE(in.run_protected("lines(20); w = 1000:1006", ""));
        EXPECT_NE(cap.text().find("column 1 to 2"), std::string::npos) << cap.text();
        EXPECT_NE(cap.text().find("column 7"), std::string::npos) << cap.text();
    }
    iop_.line_length = saved_ll;
    {
        ConsoleCapture cap;
        ASSERT_TRUE(in.run_protected("format(\"e\", 10); p = pi, format(\"v\", 10); q = pi", ""));
        EXPECT_NE(cap.text().find("3.1415927e+00"), std::string::npos) << cap.text();
        // The newline in the pattern matters: the "e" form has an exponent after the same digits
        // and cannot match it.
        EXPECT_NE(cap.text().find("3.1415927\n"), std::string::npos) << cap.text();
    }
    {
        ConsoleCapture cap;
        ASSERT_TRUE(in.run_protected("quiet = 5;", ""));
        EXPECT_EQ(cap.text(), "");
    }
}

TEST(LangInterp, SaveFilesKeepEveryBit) {
    Value m = real_matrix(1, 4);
    // A quiet NaN with a payload of its own. The bits are copied with memcpy because no arithmetic
    // would reliably produce them.
    std::uint64_t payload = 0x7ff8dead0000beefULL;
    double odd_nan;
    std::memcpy(&odd_nan, &payload, sizeof odd_nan);
    // Values that a decimal or careless format loses: the sign of zero, a NaN payload, the
    // smallest subnormal and an infinity.
    m.re = {-0.0, odd_nan, 5e-324, -INFINITY};
    Value c = complex_matrix(1, 1);
    c.re[0] = 0.1;
    c.im[0] = -0.0;
    Value s = string_matrix(1, 2);
    // The explicit length 10 keeps the text after the null byte, where a plain C string would
    // stop. The second string imitates the length prefix with which the file format starts a
    // string, as in "99:short" in the next test.
    s.strs = {std::string("nul\0inside", 10), "4:looks like a length"};
    Value mp = maxplus_matrix(2, 1, -INFINITY);
    std::vector<NamedValue> vars = {{"m", m}, {"c", c}, {"s", s}, {"l", list_value({mp, tlist_value({string_scalar("t")})})}};
    std::string path = "/tmp/lang_interp_bits_" + std::to_string(getpid());
    save_file(path, vars);
    std::vector<NamedValue> back = load_file(path);
    ASSERT_EQ(back.size(), vars.size());
    for (size_t k = 0; k < vars.size(); ++k) {
        EXPECT_EQ(back[k].first, vars[k].first);
        EXPECT_TRUE(same_value(back[k].second, vars[k].second)) << vars[k].first;
    }
    // Compared as bytes because == would miss errors here: -0.0 equals 0.0, and a NaN does not
    // equal itself.
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(std::memcmp(&back[0].second.re[k], &m.re[k], sizeof(double)), 0) << "element " << k;
    EXPECT_TRUE(std::signbit(back[1].second.im[0]));
    std::remove(path.c_str());
}

TEST(LangInterp, DamagedSaveFilesAreRefusedWhole) {
    // Each text is wrong in one way, and each must end in error 241. The huge header announces
    // 100000 x 100000 elements, about 80 GB of doubles, with a single one behind it.
    const char *damaged[] = {
        "vembra-save 1\nvar a\nmatrix 1 2 2 0\n3ff0000000000000\n",            // data cut short
        "vembra-save 1\nvar a\nmatrix 1 100000 100000 0\n0\n",                  // forged huge header
        "vembra-save 1\nvar a\nstring 1 1\n99:short\n",                          // string past the end
        "vembra-save 1\nvar a\nbool 1 1\n7\n",                                   // not a boolean
        "vembra-save 1\nvar a\nwidget 1\n",                                      // unknown kind
        "vembra-save 1\nvar a\nmatrix 1 1 1 0\nzzzzzzzzzzzzzzzz\n",             // not hexadecimal
        "vembra-save 1\nvar a\nsparse 5 2 2 1 0\n1\n1\n1\n3ff0000000000000\n", // counts do not add up
        "vembra-save 1\nvar a\nlist 2\nlist 1\n",                                // lists cut short
        "not a save file",
    };
    Interpreter in;
    ConsoleCapture cap;
    int k = 0;
    for (const char *text : damaged) {
        std::string path = temp_file("damaged" + std::to_string(k++), text);
        // The path goes in as a variable, so it needs no quoting inside the script text.
        in.set_variable("path", string_scalar(path));
        EXPECT_TRUE(in.run_protected("check_error(\"load(path)\", 241)", "")) << text;
        // A file that fails part way must leave no variable behind. The interpreter is shared by
        // the whole loop, so an a left by one case would also show up in the next.
        EXPECT_EQ(in.find_variable("a"), nullptr) << text;
        std::remove(path.c_str());
    }
    // The value is well formed; only the name is bad, as it starts with a digit.
    std::string path = temp_file("badname", "vembra-save 1\nvar 1x\nbool 1 1\n1\n");
    in.set_variable("path", string_scalar(path));
    EXPECT_TRUE(in.run_protected("check_error(\"load(path)\", 241)", ""));
    std::remove(path.c_str());
}

TEST(LangInterp, IdleHandlersRunBetweenStatements) {
    Interpreter in;
    int calls = 0;
    // The handler holds a reference to calls, so it must be removed before calls goes out of
    // scope.
    int id = add_idle_handler([&calls] { ++calls; });
    ASSERT_TRUE(in.run_protected("a = 1; b = 2; c = 3;", ""));
    EXPECT_EQ(calls, 3);
    ASSERT_TRUE(in.run_protected("for k = 1:4, x = k; end", ""));
    // The three earlier calls, one for each of the four turns of the body, and one for the for
    // statement itself: 8.
    EXPECT_EQ(calls, 3 + 4 + 1);
    remove_idle_handler(id);
    // Handlers are registered outside the interpreter, so one left behind would also run in later
    // tests.
    EXPECT_FALSE(have_idle_handlers());
    ASSERT_TRUE(in.run_protected("d = 4;", ""));
    EXPECT_EQ(calls, 8);
    // A handler's error stops the statement like any other error.
    id = add_idle_handler([] { throw VemError(999, "event failed"); });
    EXPECT_FALSE(in.run_protected("e = 5; f = 6;", ""));
    EXPECT_EQ(in.last_error_message, "event failed");
    // The error came after the first statement, so the second one did not run.
    EXPECT_EQ(in.find_variable("f"), nullptr);
    remove_idle_handler(id);
}

TEST(LangInterp, LimitsBoundWork) {
    Interpreter in;
    ConsoleCapture cap;
    in.set_step_limit(1000);
    // The body is empty, so the turns of the loop must count as steps themselves.
    EXPECT_FALSE(in.run_protected("while true, end", ""));
    EXPECT_EQ(in.last_error_code, 26);
    // Zero lifts the limit; the checks below expect other errors than 26.
    in.set_step_limit(0);
    set_max_elements(1000);
    // 100 x 100 is 10000 elements, ten times the limit set above. The range below must obey the
    // same limit.
    EXPECT_FALSE(in.run_protected("x = zeros(100, 100);", ""));
    EXPECT_EQ(in.last_error_code, 17);
    EXPECT_FALSE(in.run_protected("y = 1:1e6;", ""));
    EXPECT_EQ(in.last_error_code, 17);
    // The element limit is not a member of the interpreter, so it is raised again for the code
    // that runs afterwards.
    set_max_elements(100'000'000);
    in.set_files_allowed(false);
    EXPECT_FALSE(in.run_protected("save(\"/tmp/never\", \"in\")", ""));
    EXPECT_EQ(in.last_error_code, 241);
    in.set_files_allowed(true);
    // Deep recursion through a function is error 26 at any nesting of
    // expressions, never a stack overflow.
    EXPECT_FALSE(in.run_protected("function r = down(n), r = 1 + (1 + (1 + (1 + down(n + 1)))); end; down(1)", ""));
    EXPECT_EQ(in.last_error_code, 26);
}

TEST(LangInterp, SmallThreadStacksAreGuardedToo) {
    // On a thread with a small stack, deep recursion through nested
    // expressions must end in error 26 before the stack runs out.
    struct Result {
        // The starting values are those of a success, so a thread body that stored nothing would
        // fail both checks at the end.
        bool ok = true;
        int code = 0;
    } result;
    // A lambda without captures converts to the plain function pointer that pthread_create takes,
    // so the result travels through the void pointer.
    auto body = [](void *p) -> void * {
        auto *r = static_cast<Result *>(p);
        Interpreter in;
        std::string deep;
        // Sixty open parentheses around each recursive call make every level of f cost far more
        // native stack than a plain call, so a limit that merely counted calls could come too
        // late.
        for (int k = 0; k < 60; ++k) deep += "(1 + ";
        deep += "f(n + 1)";
        for (int k = 0; k < 60; ++k) deep += ")";
        ConsoleCapture quiet;
        r->ok = in.run_protected("function r = f(n), r = " + deep + "; end; f(1)", "");
        r->code = in.last_error_code;
        return nullptr;
    };
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1024 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, body, &result), 0);
    // The thread writes into a local of this function, so it must be joined before the result is
    // read or goes out of scope.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.code, 26);
}
