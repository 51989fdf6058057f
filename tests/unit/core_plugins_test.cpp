// Loading plug-ins: folders, the search order, registration by host name,
// symbol look-up, and the errors for missing folders, files that are no
// plug-in and a host name given twice.
#include "vembra/core/host_call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

using namespace vembra;
namespace fs = std::filesystem;

namespace {

const std::string test_dir = VEMBRA_TEST_PLUGIN_DIR;

fs::path scratch(const std::string &name) {
    fs::path dir = fs::temp_directory_path() / ("vembra_core_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string error_of(const std::function<void()> &f) {
    try {
        f();
    } catch (const VemError &e) {
        return e.message;
    }
    return "";
}

TEST(Plugins, AFolderRegistersEveryRowByHostName) {
    auto names = load_plugins(test_dir);
    EXPECT_EQ(names, std::vector<std::string>{"testplugin"});
    const TableFunction *fn = find_table_function("tp_sum");
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->plugin, "testplugin");
    EXPECT_EQ(fn->gateway_name, "testplugin_");
    EXPECT_EQ(fn->row, 1);
    EXPECT_EQ(find_table_function("tp_no_such_row"), nullptr);
    bool listed = false;
    for (const TableFunction &t : table_functions())
        listed = listed || t.host_name == "tp_counts";
    EXPECT_TRUE(listed);
    // Loading the same folder again changes nothing and is no clash.
    EXPECT_EQ(load_plugins(test_dir), std::vector<std::string>{"testplugin"});
    EXPECT_NE(find_plugin_symbol("tp_matops"), nullptr);
    EXPECT_EQ(find_plugin_symbol("tp_no_such_symbol"), nullptr);
    EXPECT_FALSE(have_gateway("tp_no_such_symbol"));
}

TEST(Plugins, AHostNameGivenTwiceIsRefusedAtLoadTime) {
    load_plugins(test_dir);
    fs::path dir = scratch("twice");
    fs::copy_file(test_dir + "/testplugin.so", dir / "another.so");
    const std::string message = error_of([&] { load_plugins(dir.string()); });
    EXPECT_NE(message.find("already given by \"testplugin\""), std::string::npos) << message;
    // The refused copy registered nothing: the rows are still the first one's.
    EXPECT_EQ(find_table_function("tp_sum")->plugin, "testplugin");
    fs::remove_all(dir);
}

TEST(Plugins, MissingFoldersAndFilesThatAreNoPlugInAreClearErrors) {
    EXPECT_NE(error_of([] { load_plugins("/no/such/folder"); }).find("does not exist"), std::string::npos);
    fs::path dir = scratch("junk");
    { std::ofstream(dir / "junk.so") << "not a shared object"; }
    EXPECT_NE(error_of([&] { load_plugins(dir.string()); }).find("cannot load plug-in"), std::string::npos);
    const std::string host_library = std::string(VEMBRA_BUILD_PLUGIN_DIR) + "/../libvembra.so";
    EXPECT_NE(error_of([&] { load_plugin_file(host_library); }).find("is not a plug-in"), std::string::npos);
    fs::remove_all(dir);
}

TEST(Plugins, SearchOrderIsOptionThenEnvironmentThenBuildTree) {
    fs::path empty = scratch("empty");
    // The option wins over the environment.
    setenv("VEMBRA_PLUGINS", "/no/such/folder", 1);
    EXPECT_TRUE(load_default_plugins(empty.string()).empty());
    EXPECT_THROW(load_default_plugins(), VemError);
    // A ':'-separated list, empty parts ignored.
    setenv("VEMBRA_PLUGINS", (empty.string() + "::" + test_dir).c_str(), 1);
    EXPECT_EQ(load_default_plugins(), std::vector<std::string>{"testplugin"});
    // Without either, the build tree's folder.
    unsetenv("VEMBRA_PLUGINS");
    auto names = load_default_plugins();
    EXPECT_NE(std::find(names.begin(), names.end(), "tavolib"), names.end());
    auto loaded = loaded_plugins();
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), "testplugin"), loaded.end());
    fs::remove_all(empty);
}

} // namespace
