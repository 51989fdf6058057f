// The handover of a graph: its columns encoded and decoded back exactly;
// every truncation and hostile field refused with a reason; the file in a
// private directory, never written or read through a planted link, gone
// after reading; and the window handlers withdrawn with the last window.
#include "graph/handover.h"
#include "graph_draw_fixture.h"
#include "host/vembra_graphics.h"
#include "window/modes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace graph_fixture;

namespace {

// A graph with the odd values a decoder could lose: a loop, an empty name, an empty label,
// negative and very large numbers. The diameter -4 and font size 9 must survive the encoding too;
// they are put right only when the graph is loaded.
handover::Columns sample() {
    handover::Columns c;
    c.directed = 0;
    c.unused_real = 2.5;
    c.nodes = 3;
    c.arcs = 2;
    // Tails and heads are node numbers from 1: the first arc runs from 1 to 2, the second is a
    // loop at 3.
    c.tail = {1, 3};
    c.head = {2, 3};
    c.node_names = {"a", "b", ""};
    c.node_type = {2, 0, 1};
    c.node_x = {10, -20, 30};
    c.node_y = {40, 50, 60};
    c.node_color = {1, 2, 3};
    c.node_diameter = {0, 25, -4};
    c.node_border = {1, 0, 2};
    c.node_font = {8, 9, 24};
    c.node_demand = {0.5, -1, 1e300};
    c.arc_names = {"e1", "loop"};
    c.arc_color = {4, 5};
    c.arc_width = {1, 2};
    c.arc_hiwidth = {3, 4};
    c.arc_font = {10, 0};
    // The first index is the field and the second the arc, so the first arc has 0.25 in field 0
    // and 1.25 in field 1.
    for (int r = 0; r < 7; ++r)
        c.arc_reals[r] = {r + 0.25, -r - 0.5};
    c.defaults[4] = 14;
    c.node_labels = true;
    c.node_label = {"first", "", "third label"};
    // With the flag off, arc_label has to stay empty for the decoded columns to be the same.
    c.arc_labels = false;
    return c;
}

// Reals are compared exactly, because the encoding must not round them. A column added to Columns
// has to be added here as well, or its loss would go unnoticed.
bool same(const handover::Columns &a, const handover::Columns &b) {
    for (int r = 0; r < 7; ++r)
        if (a.arc_reals[r] != b.arc_reals[r])
            return false;
    return a.directed == b.directed && a.unused_real == b.unused_real && a.nodes == b.nodes && a.arcs == b.arcs &&
           a.tail == b.tail && a.head == b.head && a.node_names == b.node_names && a.node_type == b.node_type &&
           a.node_x == b.node_x && a.node_y == b.node_y && a.node_color == b.node_color &&
           a.node_diameter == b.node_diameter && a.node_border == b.node_border && a.node_font == b.node_font &&
           a.node_demand == b.node_demand && a.arc_names == b.arc_names && a.arc_color == b.arc_color &&
           a.arc_width == b.arc_width && a.arc_hiwidth == b.arc_hiwidth && a.arc_font == b.arc_font &&
           std::memcmp(a.defaults, b.defaults, sizeof a.defaults) == 0 && a.node_labels == b.node_labels &&
           a.arc_labels == b.arc_labels && a.node_label == b.node_label && a.arc_label == b.arc_label;
}

// The four bytes of a number, lowest first: 3 gives 03 00 00 00 and -1 gives four bytes ff. The
// cast to unsigned keeps the shifts free of the sign.
std::string le32(int value) {
    std::string s;
    auto u = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        s.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
    return s;
}

TEST(GraphHandover, ColumnsComeBackExactly) {
    handover::Columns c = sample(), back;
    std::string bytes = handover::encode(c);
    // Field 1, the real of field 2, N and A lead the file, little-endian.
    EXPECT_EQ(bytes.substr(0, 4), le32(0));
    // Field 1 takes bytes 0 to 3 and the real bytes 4 to 11, so the node count is at 12 and the
    // arc count at 16.
    EXPECT_EQ(bytes.substr(12, 8), le32(3) + le32(2));
    EXPECT_EQ(handover::decode(bytes, back), "");
    EXPECT_TRUE(same(c, back));
    // Without node labels the arc-label flag follows field 33 directly.
    c.node_labels = false;
    c.node_label.clear();
    c.arc_labels = true;
    c.arc_label = {"x", "y"};
    // A fresh object, so that no labels of the first decoding can hide a fault of the second.
    handover::Columns back2;
    EXPECT_EQ(handover::decode(handover::encode(c), back2), "");
    EXPECT_TRUE(same(c, back2));
}

TEST(GraphHandover, EveryTruncationIsRefused) {
    std::string bytes = handover::encode(sample());
    // Every proper beginning of the bytes is tried, the empty one included; the full length is
    // left out because it decodes.
    for (size_t n = 0; n < bytes.size(); ++n) {
        handover::Columns back;
        EXPECT_NE(handover::decode(bytes.substr(0, n), back), "") << n << " bytes";
    }
}

TEST(GraphHandover, HostileFieldsAreRefused) {
    std::string good = handover::encode(sample());
    // Overwrites as many bytes as it is given, so the length of the file and the offsets of all
    // later fields stay as they were.
    auto patched = [&](size_t at, const std::string &with) {
        std::string b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    // Field 7 (the first node name) starts after 4 + 8 + 4 + 4 + 2 * 2 * 4.
    const size_t first_name = 4 + 8 + 4 + 4 + 16;
    struct Case {
        const char *what;
        std::string bytes;
        std::string reason;
    };
    // The two arc counts fail at different points: 2147483647 is refused as a count, while 1000000
    // passes and then runs out of bytes in the first arc column. Writing "a" over the b gives two
    // nodes of one name.
    const Case cases[] = {
        {"negative node count", patched(12, le32(-1)), "the number of nodes is -1"},
        {"huge arc count", patched(16, le32(0x7fffffff)), "the number of arcs is 2147483647"},
        {"arc count past the bytes", patched(16, le32(1000000)), "it ends inside the arc tails"},
        {"string longer than the file", patched(first_name, le32(1000)), "it ends inside the node names"},
        {"string of negative length", patched(first_name, le32(-5)),
         "a string of the node names has the length -5"},
        {"string not ended", patched(first_name + 5, std::string(1, 'x')),
         "a string of the node names is not ended where its length says"},
        {"name with a blank", patched(first_name + 4, " "), "the name \" \" holds white space"},
        {"duplicate node", patched(first_name + 10, "a"), "Bad graph file. Node \"a\" is duplicated"},
        {"bytes after the last column", good + "z", "1 bytes follow the last column"},
    };
    for (const Case &c : cases) {
        handover::Columns back;
        // The exact reason is compared, so a case refused by some other check fails.
        EXPECT_EQ(handover::decode(c.bytes, back), c.reason) << c.what;
    }
}

class HandoverFile : public GraphWindow {};

TEST_F(HandoverFile, PrivateDirectoryNoLinksAndRemovedAfterReading) {
    std::string why;
    // An empty result means that there is no usable directory, and why then tells the reason.
    std::string dir = handover::directory(why);
    ASSERT_NE(dir, "") << why;
    struct stat st;
    // lstat looks at the entry itself, so a link to a directory would not pass for one.
    ASSERT_EQ(lstat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());

    std::string path = handover::file_path(dir, 7);
    std::string target = dir + "/target";
    { std::ofstream(target) << "keep"; }
    // A planted link is replaced by a new file, never written through.
    unlink(path.c_str());
    // symlink fails on a path that exists, hence the unlink before it.
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    ASSERT_TRUE(handover::write_file(path, "data", why)) << why;
    // Again the entry itself: the link has to be gone and a regular file in its place, open to its
    // owner alone.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string bytes;
    ASSERT_TRUE(handover::read_file(path, bytes, why));
    EXPECT_EQ(bytes, "data");
    EXPECT_NE(lstat(path.c_str(), &st), 0); // removed after reading
    // A link is not read, and goes; what it pointed at stays.
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    // The refusal must also take the link away, so that it does not stay in the place of the next
    // file.
    EXPECT_FALSE(handover::read_file(path, bytes, why));
    EXPECT_NE(lstat(path.c_str(), &st), 0);
    // The target still holds its first content, so neither the write nor the read went through the
    // link.
    std::ifstream kept(target);
    std::string content;
    kept >> content;
    EXPECT_EQ(content, "keep");
    unlink(target.c_str());
}

TEST_F(HandoverFile, TruncatedFileLeavesTheWindowAsItWas) {
    std::string why, dir = handover::directory(why);
    std::string path = handover::file_path(dir, 0);
    std::string bytes = handover::encode(sample());
    // The sample has no arc labels, so the flag for them comes last in the bytes, and cutting
    // three bytes ends the file inside the flags.
    ASSERT_TRUE(handover::write_file(path, bytes.substr(0, bytes.size() - 3), why));
    EXPECT_EQ(LoadCommGraph(0, path.c_str(), 1), nullptr);
    // The refused file must not leave an empty or half-filled window behind.
    EXPECT_EQ(get_graph_win(0), nullptr);
    ASSERT_FALSE(dialogs.asked.empty());
    EXPECT_EQ(dialogs.asked.back().title, "The transmitted graph in file \"" + path +
                                              "\" cannot be read: it ends inside the label flags");
    // The good file shows the graph, named "pipo", in study mode.
    ASSERT_TRUE(handover::write_file(path, bytes, why));
    PlexorGraph *shown = LoadCommGraph(0, path.c_str(), 1);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(get_graph_win(0), shown);
    EXPECT_STREQ(shown->graph->name, "pipo");
    EXPECT_EQ(shown->mode, MODE_STUDY);
    // Taken from defaults[4] of the sample.
    EXPECT_EQ(shown->graph->font_size, 14);
    Node *b = GetNode(2, shown->graph);
    EXPECT_EQ(b->font_size, 0);   // 9 is no font size
    // The -4 of the file is no diameter and becomes 0.
    EXPECT_EQ(GetNode(3, shown->graph)->diameter, 0);
    EXPECT_EQ(GetNode(3, shown->graph)->name, nullptr); // "" names nothing
    // The length is field 0 of the arc reals and the cost field 1, which gives 0.25 and 1.25 for
    // the first arc.
    EXPECT_EQ(GetArc(1, shown->graph)->length, 0.25);
    EXPECT_EQ(GetArc(1, shown->graph)->cost, 1.25);
    delete_graph_win(0);
}

TEST_F(HandoverFile, EveryAllocationMayFail) {
    std::string why, dir = handover::directory(why);
    std::string path = handover::file_path(dir, 0);
    std::string bytes = handover::encode(sample());
    PlexorGraph *shown = nullptr;
    for (long n = 0; n < 1000 && !shown; ++n) {
        // Reading removes the file, so each round has to write it again.
        ASSERT_TRUE(handover::write_file(path, bytes, why));
        testing::internal::CaptureStderr(); // the memory texts
        // Set only after the file is written, so that the failure falls in the load and not in the
        // preparation.
        vemgraph_fail_after(n);
        shown = LoadCommGraph(0, path.c_str(), 1);
        vemgraph_fail_after(-1);
        testing::internal::GetCapturedStderr();
        // Window 0 holds the graph just when the load returned it; after a failed load both sides
        // are null.
        EXPECT_EQ(get_graph_win(0), shown) << n;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->graph->node_number, 3);
    delete_graph_win(0);
}

TEST_F(HandoverFile, LastWindowClosedWithdrawsTheHandlers) {
    int wdim[2] = {1000, 1000}, wpdim[2] = {600, 600};
    // Myplexor answers with the number of the window it opened, here 0 and then 1.
    ASSERT_EQ(Myplexor(nullptr, wdim, wpdim, 0, "rep", 0), 0);
    ASSERT_EQ(Myplexor(nullptr, wdim, wpdim, 1, "rep", 0), 1);
    std::string error;
    int one = 1;
    deletewin_(&one);
    // Window 0 is still open, so the graph handlers must still answer its menu.
    EXPECT_EQ(vg::deliver_menu(0, "Help", 0, error), 1) << error;
    int zero = 0;
    deletewin_(&zero);
    // A plain window with a "Help" button: no graph handler answers it.
    int five = 5, fail = 0;
    dr_("xset", "window", &five, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
        0);
    AddMenu(&five, "Help", nullptr, 0, 0, "Help", &fail);
    // An answer of 0 means that nobody took the event, although the button has the same name as
    // one the graph windows answer.
    EXPECT_EQ(vg::deliver_menu(5, "Help", 0, error), 0) << error;
}

} // namespace
