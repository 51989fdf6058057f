// The fuzzer of the language reaches a function only by chance unless its
// dictionary names it: every builtin and every plug-in function must be
// there, and a new one is caught here rather than never fuzzed.
#include "vembra/core/host_call.h"
#include "vembra/lang/interp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace {

std::set<std::string> dictionary_words() {
    std::ifstream in(std::string(VEMBRA_SOURCE_DIR) + "/tests/fuzz/language.dict");
    std::set<std::string> words;
    std::string line;
    while (std::getline(in, line))
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"')
            words.insert(line.substr(1, line.size() - 2));
    return words;
}

TEST(FuzzDictionary, NamesEveryBuiltinAndPlugInFunction) {
    const std::set<std::string> words = dictionary_words();
    ASSERT_FALSE(words.empty()) << "tests/fuzz/language.dict not found";
    for (const vembra::lang::Builtin *b : vembra::lang::all_builtins())
        EXPECT_TRUE(words.count(b->name)) << b->name << " is missing from tests/fuzz/language.dict";
    vembra::load_plugins(VEMBRA_BUILD_PLUGIN_DIR);
    const auto table = vembra::table_functions();
    EXPECT_GE(table.size(), 15u);
    for (const vembra::TableFunction &t : table)
        EXPECT_TRUE(words.count(t.host_name)) << t.host_name << " is missing from tests/fuzz/language.dict";
    for (const char *constant : {"mpzero", "mpone", "mptop"})
        EXPECT_TRUE(words.count(constant)) << constant;
}

} // namespace
