// help(): every entry in one of the groups, the groups in their order,
// the whole entry of a plug-in function with help("name"), and the page
// docs/functions.md holding the same entries as the plug-in.
#include "host_row_fixture.h"
#include "stdout_capture.h"

#include "vembra/lang/builtins.h"
#include "vembra/lang/interp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using vembra::lang::Interpreter;

std::string help_text(Interpreter &in, const std::string &call)
{
    return capture::printed([&] { EXPECT_TRUE(in.run_protected(call, "")) << call; });
}

const char *const kFunctions[] = {"Howard",  "Semi_Howard", "Karp",   "Max_Full",   "in_span",
                                  "weakbasis", "include_span", "product", "rowbasis", "solve2",
                                  "solve3",  "weakbasis2",  "star",   "plus",       "hFordBellman"};

TEST(UsabilityHelp, EveryBuiltinIsInAListedGroup)
{
    const auto &groups = vembra::lang::help_groups();
    for (const vembra::lang::Builtin *b : vembra::lang::all_builtins())
        EXPECT_NE(std::find(groups.begin(), groups.end(), vembra::lang::builtin_group(b)), groups.end())
            << b->name << " is in group \"" << vembra::lang::builtin_group(b) << "\"";
}

TEST(UsabilityHelp, ListIsGroupedAndEntriesAreWhole)
{
    hostrow::row("Howard"); // loads tavolib
    Interpreter in;
    const std::string all = help_text(in, "help()");
    // The groups in order, each with a header line.
    std::size_t at = 0;
    for (const std::string &group : vembra::lang::help_groups()) {
        const std::size_t header = all.find("\n" + group + ":\n");
        ASSERT_NE(header, std::string::npos) << group;
        EXPECT_GT(header, at) << group << " out of order";
        at = header;
    }
    // A plug-in function has a real line in its group, not a row number.
    const std::string algorithms = help_text(in, "help(\"algorithms\")");
    EXPECT_NE(algorithms.find("  Howard        [chi, v, pi, nc, ni] = Howard(ij, A, n): cycle times"),
              std::string::npos)
        << algorithms;
    EXPECT_EQ(algorithms.find("row 1 of"), std::string::npos);
    EXPECT_EQ(algorithms.find("\nmatrices:"), std::string::npos) << "one group only";
    EXPECT_EQ(algorithms.find("0-BASED"), std::string::npos) << "the list shows first lines only";
    // help("Howard") shows the whole entry.
    const std::string howard = help_text(in, "help(\"Howard\")");
    for (const char *part : {"ij   2 x m arc list", "0-BASED", "Errors (999)", "Example:", "(tavolib)"})
        EXPECT_NE(howard.find(part), std::string::npos) << part << " in " << howard;
    EXPECT_NE(help_text(in, "help(\"hFordBellman\")").find("1-BASED"), std::string::npos);
    // A function of the session is listed in its own group.
    EXPECT_TRUE(in.run_protected("function y = twice(x)\n y = 2 * x;\nend", ""));
    EXPECT_NE(help_text(in, "help()").find("functions of the session:\n  twice"), std::string::npos);
    EXPECT_FALSE(in.run_protected("help(\"no_such_thing\")", ""));
    EXPECT_EQ(in.last_error_message, "help: no function or group named no_such_thing");
}

TEST(UsabilityHelp, FunctionsPageHoldsEveryEntryOfThePlugIn)
{
    std::ifstream page(std::string(VEMBRA_SOURCE_DIR) + "/docs/functions.md");
    ASSERT_TRUE(page.good());
    std::stringstream text;
    text << page.rdbuf();
    const std::string doc = text.str();
    for (const char *name : kFunctions) {
        const vembra::TableFunction &fn = hostrow::row(name);
        ASSERT_FALSE(fn.help.empty()) << name;
        EXPECT_NE(doc.find("## " + std::string(name) + "\n\n```\n" + fn.help + "\n```\n"), std::string::npos)
            << name << " differs from its help entry";
    }
}

} // namespace
