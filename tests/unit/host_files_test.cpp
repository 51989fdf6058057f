// Replacing and reading files safely: what a save does to the file it
// replaces (devices, links, modes, planted temporaries, a killed writer)
// and what a load or exec refuses to read.  Every file lives in a fresh
// directory; the only real device touched is /dev/null, and only to see
// that it is refused and left a device.
#include "host/vembra_files.h"
#include "host/vembra_numerics.h"
#include "vembra/core/host_call.h"
#include "vembra/lang/interp.h"
#include "vembra/lang/savefile.h"
#include "vembra/lang/values.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vembra;
using namespace vembra::lang;

namespace {

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/host_files_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override {
        const std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string at(const std::string &name) const { return dir + "/" + name; }
    static void put(const std::string &path, const std::string &text) { std::ofstream(path) << text; }
    static std::string text_of(const std::string &path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        DIR *d = opendir(dir.c_str());
        while (dirent *e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
        closedir(d);
        return names;
    }
    static mode_t mode_of(const std::string &path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
    }
    std::string dir;
    char err[512] = "";
};

int write_text(const std::string &path, const std::string &text, char *err) {
    return vembra_safe_write(path.c_str(), text.data(), text.size(), err, 512);
}

TEST_F(FilesTest, ReplacementKeepsModeAndLeavesNoTemporary) {
    const std::string p = at("o.sav");
    ASSERT_EQ(write_text(p, "first", err), 0) << err;
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(mode_of(p) & 07777, 0666 & ~mask);

    chmod(p.c_str(), 0600);
    ASSERT_EQ(write_text(p, "second", err), 0) << err;
    EXPECT_EQ(text_of(p), "second");
    EXPECT_EQ(mode_of(p) & 07777, 0600u) << "a private file must stay private";
    EXPECT_EQ(entries(), std::set<std::string>{"o.sav"});

    // The streaming form: nothing reaches the target before the commit,
    // and an abandoned replacement leaves it as it was.
    vembra_replacement *r = vembra_replace_begin(p.c_str(), err, sizeof err);
    ASSERT_NE(r, nullptr) << err;
    std::fputs("third", vembra_replace_stream(r));
    std::fflush(vembra_replace_stream(r));
    EXPECT_EQ(text_of(p), "second");
    vembra_replace_abandon(r);
    EXPECT_EQ(text_of(p), "second");
    EXPECT_EQ(entries(), std::set<std::string>{"o.sav"});
}

TEST_F(FilesTest, NamesUpToTheLongestAFolderTakesAreWritten) {
    // The temporary beside the file must fit where the file's name does.
    for (size_t length : {200u, 240u, 255u}) {
        const std::string name(length, 'n');
        ASSERT_EQ(write_text(at(name), "long", err), 0) << length << ": " << err;
        EXPECT_EQ(text_of(at(name)), "long");
        EXPECT_EQ(entries(), std::set<std::string>{name}) << "no temporary is left";
        unlink(at(name).c_str());
    }
}

TEST_F(FilesTest, SymbolicLinkIsWrittenThrough) {
    put(at("victim"), "old");
    ASSERT_EQ(symlink("victim", at("link").c_str()), 0);
    ASSERT_EQ(write_text(at("link"), "new", err), 0) << err;
    EXPECT_TRUE(S_ISLNK(mode_of(at("link"))));
    EXPECT_EQ(text_of(at("victim")), "new");

    // A link to nothing is refused: writing through it would create a file
    // wherever the link points.
    // In a shared folder (sticky, writable by all, as /tmp) a link that
    // another user planted is not followed; one of ours is.
    ASSERT_EQ(mkdir(at("shared").c_str(), 0700), 0);
    ASSERT_EQ(chmod(at("shared").c_str(), 01777), 0);
    ASSERT_EQ(symlink("../victim", at("shared/planted").c_str()), 0);
    ASSERT_EQ(symlink("../victim", at("shared/ours").c_str()), 0);
    if (lchown(at("shared/planted").c_str(), geteuid() + 4242, getegid()) == 0) {
        EXPECT_NE(write_text(at("shared/planted"), "overwritten", err), 0);
        EXPECT_NE(std::string(err).find("another user owns in a shared folder"), std::string::npos) << err;
        EXPECT_EQ(text_of(at("victim")), "new");
    }
    EXPECT_EQ(write_text(at("shared/ours"), "ours", err), 0) << err;
    EXPECT_EQ(text_of(at("victim")), "ours");

    ASSERT_EQ(symlink("missing", at("dangling").c_str()), 0);
    EXPECT_NE(write_text(at("dangling"), "x", err), 0);
    EXPECT_NE(std::string(err).find("symbolic link to a missing file"), std::string::npos) << err;
    EXPECT_EQ(mode_of(at("missing")), 0u);
}

TEST_F(FilesTest, TargetsThatAreNoRegularFilesAreRefused) {
    ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(at("folder").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/null", at("to_null").c_str()), 0);
    const struct {
        std::string path;
        const char *kind;
    } cases[] = {
        {at("pipe"), "a pipe"},
        {at("folder"), "a directory"},
        {at("to_null"), "a character device"},
        {"/dev/null", "a character device"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_NE(write_text(c.path, "x", err), 0);
        EXPECT_NE(std::string(err).find(c.kind), std::string::npos) << err;
    }
    EXPECT_TRUE(S_ISFIFO(mode_of(at("pipe"))));
    EXPECT_TRUE(S_ISCHR(mode_of("/dev/null")));
    EXPECT_EQ(entries(), (std::set<std::string>{"folder", "pipe", "to_null"}));
}

TEST_F(FilesTest, PlantedOrStaleTemporariesDoNotMatter) {
    // A link planted where a fixed temporary name would be, and the
    // leftovers of a writer killed halfway: the save still succeeds and
    // the link's target is untouched.
    put(at("victim"), "precious");
    ASSERT_EQ(symlink("victim", at("o.sav.part").c_str()), 0);
    put(at("o.sav"), "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        vembra_replacement *r = vembra_replace_begin(at("o.sav").c_str(), nullptr, 0);
        if (r != nullptr) {
            std::fputs("half", vembra_replace_stream(r));
            std::fflush(vembra_replace_stream(r));
        }
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(text_of(at("o.sav")), "old");

    ASSERT_EQ(write_text(at("o.sav"), "new", err), 0) << err;
    EXPECT_EQ(text_of(at("o.sav")), "new");
    EXPECT_EQ(text_of(at("victim")), "precious");
}

TEST_F(FilesTest, ReadsOnlyRegularFilesUpToTheLimit) {
    ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
    char *data = nullptr;
    size_t len = 0;
    // A pipe without a writer would block an ordinary open; /dev/zero
    // never ends.
    for (const std::string &p : {at("pipe"), std::string("/dev/zero"), dir}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(vembra_read_file(p.c_str(), 100, &data, &len, err, sizeof err), -1);
        EXPECT_NE(std::string(err).find("not a regular file"), std::string::npos) << err;
        EXPECT_EQ(data, nullptr);
    }
    EXPECT_EQ(vembra_read_file(at("none").c_str(), 100, &data, &len, err, sizeof err), -1);
    EXPECT_NE(std::string(err).find("No such file"), std::string::npos) << err;

    put(at("ten"), "0123456789");
    EXPECT_EQ(vembra_read_file(at("ten").c_str(), 9, &data, &len, err, sizeof err), -1);
    EXPECT_NE(std::string(err).find("more than the limit of 9"), std::string::npos) << err;
    ASSERT_EQ(vembra_read_file(at("ten").c_str(), 10, &data, &len, err, sizeof err), 0) << err;
    EXPECT_EQ(std::string(data, len), "0123456789");
    EXPECT_EQ(data[len], '\0');
    std::free(data);

    // A file whose size says 0 but which holds text (as /proc's do) is read
    // in steps, and the limit still holds.
    ASSERT_EQ(vembra_read_file("/proc/self/status", 1 << 20, &data, &len, err, sizeof err), 0) << err;
    EXPECT_NE(std::string(data, len).find("Name:"), std::string::npos);
    std::free(data);
    EXPECT_EQ(vembra_read_file("/proc/self/status", 10, &data, &len, err, sizeof err), -1);
    EXPECT_NE(std::string(err).find("more than the limit of 10 bytes"), std::string::npos) << err;
}

TEST_F(FilesTest, FileUnitsReplaceOnlyWhenClosed) {
    const std::string p = at("m.bin");
    put(p, "old");
    int unit = vembra_unit_open(p.c_str(), "wb");
    ASSERT_GT(unit, 0) << vembra_unit_message();
    EXPECT_EQ(text_of(p), "old") << "opening must not truncate the file it replaces";
    EXPECT_EQ(vembra_unit_discard(unit), 0);
    EXPECT_EQ(text_of(p), "old");

    EXPECT_EQ(vembra_unit_open("/dev/null", "wb"), 0);
    EXPECT_EQ(vembra_unit_open("/dev/zero", "rb"), 0);
    EXPECT_NE(std::string(vembra_unit_message()).find("not a regular file"), std::string::npos);
    EXPECT_EQ(vembra_unit_open("/dev/null", "ab"), 0);
    EXPECT_EQ(vembra_unit_open(p.c_str(), "r+"), 0);
    EXPECT_TRUE(S_ISCHR(mode_of("/dev/null")));
}

// A confined host uses files only inside its folder, however the path
// leads out.
TEST_F(FilesTest, ConfinementKeepsPathsInsideTheFolder) {
    ASSERT_EQ(mkdir(at("root").c_str(), 0700), 0);
    put(at("outside"), "keep");
    ASSERT_EQ(symlink("../outside", at("root/out_link").c_str()), 0);
    ASSERT_EQ(vembra_set_file_root(at("root").c_str()), 0);
    EXPECT_EQ(write_text(at("root/in.sav"), "ok", err), 0) << err;
    char *data = nullptr;
    size_t len = 0;
    EXPECT_EQ(vembra_read_file(at("root/in.sav").c_str(), 100, &data, &len, err, sizeof err), 0) << err;
    std::free(data);
    for (const std::string &p : {at("outside"), at("root/../outside"), at("root/out_link"), at("root"),
                                 std::string("relative.sav")}) {
        SCOPED_TRACE(p);
        EXPECT_NE(write_text(p, "x", err), 0);
        EXPECT_NE(std::string(err).find("files are confined to"), std::string::npos) << err;
        EXPECT_EQ(vembra_read_file(p.c_str(), 100, &data, &len, err, sizeof err), -1);
        EXPECT_EQ(vembra_unit_open(p.c_str(), "ab"), 0);
    }
    EXPECT_EQ(vembra_set_file_root(at("no_such_folder").c_str()), -1);
    EXPECT_EQ(vembra_set_file_root(nullptr), 0);
    EXPECT_EQ(text_of(at("outside")), "keep");
    EXPECT_EQ(write_text(at("outside"), "free again", err), 0) << err;
}

// The language's save, load and exec on the same hazards.
TEST_F(FilesTest, SaveLoadAndExecRefuseDevicesAndKeepFiles) {
    Interpreter in;
    ConsoleCapture cap;
    put(at("victim.sav"), "");
    ASSERT_EQ(symlink("victim.sav", at("link.sav").c_str()), 0);
    in.set_variable("d", string_scalar(dir));
    const char *script =
        "x = [1 2 3];\n"
        "check_error('save(\"/dev/null\", \"x\")', 241);\n"
        "check_error('load(\"/dev/zero\")', 241);\n"
        "check_error('exec(\"/dev/zero\")', 241);\n"
        "check_error('load(d)', 241);\n"
        "save(d + \"/link.sav\", \"x\");\n"
        "clear(\"x\");\n"
        "load(d + \"/victim.sav\");\n"
        "check_equal(x, [1 2 3]);\n";
    EXPECT_TRUE(in.run_protected(script, "")) << in.last_error_message;
    EXPECT_TRUE(S_ISCHR(mode_of("/dev/null")));
    EXPECT_TRUE(S_ISLNK(mode_of(at("link.sav"))));

    // A script past the size limit is refused with the limit named (a
    // sparse file: nothing is written).
    put(at("big.vem"), "");
    ASSERT_EQ(truncate(at("big.vem").c_str(), off_t(VEMBRA_SCRIPT_READ_LIMIT) + 1), 0);
    EXPECT_TRUE(in.run_protected("check_error('exec(d + \"/big.vem\")', 241)", "")) << in.last_error_message;
    EXPECT_NE(in.last_error_message.find("more than the limit of 67108864"), std::string::npos)
        << in.last_error_message;
}

// Every header names a kind the language has, and a sparse value's own
// structure holds; anything else is refused before a value is made.
TEST_F(FilesTest, LoadChecksEveryHeader) {
    const std::string one = "3ff0000000000000\n";
    const struct {
        const char *why;
        std::string body;
    } refused[] = {
        {"matrix of type 8", "matrix 8 1 1 0\n" + one},
        {"matrix of type 10", "matrix 10 1 1 0\n" + one},
        {"matrix of type 261", "matrix 261 2 2 0\n" + one + one + one + one},
        {"identity shape with columns", "matrix 1 -1 5 0\n" + one},
        {"no such compact shape", "matrix 1 -2 -1 0\n" + one},
        {"sparse of type 1", "sparse 1 1 1 1 0\n1\n1\n" + one},
        {"sparse of type 257", "sparse 257 1 1 1 0\n1\n1\n" + one},
        {"complex boolean sparse", "sparse 6 1 1 1 1\n1\n1\n" + one + one},
        {"columns out of order", "sparse 5 1 3 2 0\n2\n3\n1\n" + one + one},
        {"repeated column", "sparse 261 1 3 2 0\n2\n2\n2\n" + one + one},
        {"column past the last", "sparse 5 1 2 1 0\n1\n3\n" + one},
        {"column 0", "sparse 5 1 2 1 0\n1\n0\n" + one},
        {"more entries than places", "sparse 5 1 1 2 0\n2\n1\n1\n" + one + one},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.why);
        put(at("f.sav"), "vembra-save 1\nvar a\n" + c.body);
        try {
            load_file(at("f.sav"));
            ADD_FAILURE() << "loaded";
        } catch (const VemError &e) {
            EXPECT_EQ(e.code, 241);
            EXPECT_NE(e.message.find("is not a valid save file"), std::string::npos) << e.message;
        }
    }

    // Well-formed sparse values of the three sparse kinds load with their
    // structure: two rows, columns increasing within each (a boolean one
    // has no values: its entries are true).
    for (int type : {5, 6, 261}) {
        SCOPED_TRACE(type);
        put(at("s.sav"), "vembra-save 1\nvar s\nsparse " + std::to_string(type) + " 2 3 3 0\n2\n1\n1\n3\n2\n" +
                             (type == 6 ? "" : one + one + one));
        const std::vector<NamedValue> vars = load_file(at("s.sav"));
        ASSERT_EQ(vars.size(), 1u);
        const Value &s = vars[0].second;
        EXPECT_EQ(s.kind, Kind::Sparse);
        EXPECT_EQ(s.type, type);
        EXPECT_EQ(s.row_count, (std::vector<int>{2, 1}));
        EXPECT_EQ(s.col_index, (std::vector<int>{1, 3, 2}));
    }
}

} // namespace
