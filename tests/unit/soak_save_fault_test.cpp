// Save and load under a file-system fault: a full disk (a small tmpfs,
// where the test may mount one) and a file-size limit (RLIMIT_FSIZE, which
// needs no privilege).  For a value of every kind: a save that cannot be
// written fails with the file error and a clear message, the file saved
// before is kept byte for byte and still loads, and no temporary file is
// left beside it.
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"
#include "vembra/lang/interp.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using vembra::lang::Interpreter;

std::string slurp(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<std::string> entries(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

bool same(const vembra::Value &x, const vembra::Value &y) {
    if (x.items.size() != y.items.size()) return false;
    for (std::size_t k = 0; k < x.items.size(); ++k)
        if (!same(x.items[k], y.items[k])) return false;
    return x.kind == y.kind && x.type == y.type && x.rows == y.rows && x.cols == y.cols &&
           x.complex == y.complex && x.re == y.re && x.im == y.im && x.bools == y.bools &&
           x.strs == y.strs && x.row_count == y.row_count && x.col_index == y.col_index;
}

struct Kind {
    const char *name;
    const char *first;  // the value saved before the fault
    const char *second; // another value of the kind, saved under the fault
};

const Kind kKinds[] = {
    {"matrix", "[1 2; 3 -Inf]", "[5 6 7]"},
    {"complex", "[1+2i, -3.5i]", "[2i; 4]"},
    {"boolean", "[true false; false true]", "[false true]"},
    {"string", "['ab'; 'cd']", "'xyz'"},
    {"sparse", "sparse([1 2; 2 3], [5 6])", "sparse([1 1], 9)"},
    {"max-plus", "mp([0 -Inf; 2 3])", "mp([4 5])"},
    {"max-plus sparse", "mp(sparse([1 2; 2 1], [1 2]))", "mp(sparse([1 1], 3))"},
    {"list", "list(1, 'a', list(2))", "list([true], 'b')"},
};

// Runs every kind in folder `dir`, where `fault` makes a write of more than
// a few kilobytes fail while it is in force.
void run_kinds(const std::string &dir, const std::function<void(bool)> &fault) {
    vembra::load_plugin_file(std::string(VEMBRA_BUILD_PLUGIN_DIR) + "/tavolib.so");
    Interpreter in;
    // Far more than the fault lets through, whatever it is.
    in.run_source("big = ones(200, 200);", "setup");
    for (const Kind &k : kKinds) {
        SCOPED_TRACE(k.name);
        const std::string path = dir + "/value.sav";
        in.run_source(std::string("v = ") + k.first + "; save('" + path + "', 'v'); w = v;",
                      "before");
        const std::string old = slurp(path);
        ASSERT_FALSE(old.empty());

        in.run_source(std::string("v = ") + k.second + ";", "second");
        fault(true);
        bool failed = false;
        try {
            in.run_source("save('" + path + "', 'v', 'big');", "under fault");
        } catch (const vembra::VemError &e) {
            failed = true;
            EXPECT_EQ(e.code, 241) << e.message;
            EXPECT_NE(e.message.find(path), std::string::npos) << e.message;
        }
        fault(false);
        EXPECT_TRUE(failed) << "the save under the fault was reported done";
        EXPECT_TRUE(vembra::arena_empty());
        EXPECT_EQ(slurp(path), old) << "the old file was changed";
        EXPECT_EQ(entries(dir), std::vector<std::string>{"value.sav"}) << "a file was left";

        in.run_source("clear('v'); load('" + path + "');", "after");
        const vembra::Value *v = in.find_variable("v"), *w = in.find_variable("w");
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(same(*v, *w)) << "the old file loads another value";
        std::remove(path.c_str());
    }
}

// A fresh folder, unmounted (when a tmpfs was put there) and removed at
// the end of the scope, whatever ends it.
struct Folder {
    std::string path;
    bool mounted = false;
    Folder() {
        char name[] = "/tmp/soak_save_fault_XXXXXX";
        if (mkdtemp(name) != nullptr) path = name;
    }
    ~Folder() {
        for (const std::string &e : entries(path)) std::remove((path + "/" + e).c_str());
        if (mounted) umount(path.c_str());
        rmdir(path.c_str());
    }
};

TEST(SoakSaveFault, FileSizeLimitKeepsTheOldFile) {
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string &dir = folder.path;
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto *const old_handler = std::signal(SIGXFSZ, SIG_IGN); // EFBIG instead of a kill
    run_kinds(dir, [&](bool on) {
        rlimit limit = saved;
        if (on) limit.rlim_cur = 16384;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    });
    std::signal(SIGXFSZ, old_handler);
}

TEST(SoakSaveFault, FullDiskKeepsTheOldFile) {
    Folder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string &dir = folder.path;
    folder.mounted = mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!folder.mounted) {
        GTEST_SKIP() << "no tmpfs can be mounted here; the file-size limit stands in";
    }
    // The disk is full while the fault is in force: a filler takes what the
    // old file leaves, so even a small save finds no room.
    const std::string filler = dir + "/filler";
    run_kinds(dir, [&](bool on) {
        if (!on) {
            std::remove(filler.c_str());
            return;
        }
        FILE *f = std::fopen(filler.c_str(), "w");
        ASSERT_NE(f, nullptr);
        const std::string block(1024, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() &&
               std::fflush(f) == 0) {
        }
        std::fclose(f);
    });
}

} // namespace
