// The name table (sizes, hashing, probing, full tables) and the window
// registry (lookup, replacement, removal, the highest window).
#include "graph/vemgraph.h"
#include "host/libvembra.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The table size, seen as the number of distinct keys it accepts.
int capacity(int expected, std::vector<std::string> &keys) {
    EXPECT_EQ(myhcreate(expected), 1);
    keys.clear();
    keys.reserve(200);
    int accepted = 0;
    for (int k = 0; k < 200; ++k) {
        keys.push_back("key" + std::to_string(k));
        if (!myhsearch(keys.back().data(), &keys, MYH_ENTER))
            break;
        ++accepted;
    }
    return accepted;
}

TEST(NameTable, SizeIsTheNextOddPrimeOrOne) {
    struct Case {
        int expected, size;
    } cases[] = {{0, 1}, {1, 1}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 7},
                 {24, 29}, {25, 29}, {49, 53}, {-7, 1}};
    std::vector<std::string> keys;
    for (const Case &c : cases) {
        EXPECT_EQ(capacity(c.expected, keys), c.size) << c.expected;
        // Every key entered is still found; one more is found nowhere.
        for (int k = 0; k < c.size; ++k) {
            MyEntry *e = myhsearch(keys[k].data(), nullptr, MYH_FIND);
            ASSERT_NE(e, nullptr) << c.expected << " " << k;
            EXPECT_EQ(e->key, keys[k].data());
        }
        char absent[] = "absent";
        EXPECT_EQ(myhsearch(absent, nullptr, MYH_FIND), nullptr) << c.expected;
        EXPECT_EQ(myhsearch(absent, nullptr, MYH_ENTER), nullptr) << c.expected;
        myhdestroy();
    }
}

TEST(NameTable, OneTableAtATimeAndRepeatedKeysReplaceTheirData) {
    int first = 1, second = 2;
    char key[] = "n1";
    ASSERT_EQ(myhcreate(3), 1);
    myhsearch(key, &first, MYH_ENTER);
    EXPECT_EQ(myhcreate(100), 0); // refused; the first table stays
    char same[] = "n1";           // equal text, other storage
    MyEntry *e = myhsearch(same, &second, MYH_ENTER);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->data, &second);
    EXPECT_EQ(e->key, key);
    EXPECT_EQ(myhsearch(key, nullptr, MYH_FIND), e);
    // Still a single entry: four more distinct keys fit in the five slots.
    char more[4][4] = {"a", "b", "c", "d"};
    for (auto &k : more)
        EXPECT_NE(myhsearch(k, nullptr, MYH_ENTER), nullptr) << k;
    char sixth[] = "e";
    EXPECT_EQ(myhsearch(sixth, nullptr, MYH_ENTER), nullptr);
    myhdestroy();
    myhdestroy(); // nothing left: harmless
    EXPECT_EQ(myhsearch(key, nullptr, MYH_FIND), nullptr);
}

// Keys of one- and zero-byte length land where the hash puts them: in a
// five-slot table "" goes to slot 1 (hash 0 becomes 1), "\x01" to 2
// (16 + 1 = 17), "a" to 3 (16 + 97 = 113) and "\xfe" to 4 (16 - 2 = 14: the
// byte counts as signed).  Entries sit in slot order, so their addresses
// step evenly.
TEST(NameTable, HashPlacesKeysInTheirSlots) {
    ASSERT_EQ(myhcreate(5), 1);
    char empty[] = "", one[] = "\x01", a[] = "a", fe[] = "\xfe";
    char *base = reinterpret_cast<char *>(myhsearch(empty, nullptr, MYH_ENTER));
    char *slot2 = reinterpret_cast<char *>(myhsearch(one, nullptr, MYH_ENTER));
    char *slot3 = reinterpret_cast<char *>(myhsearch(a, nullptr, MYH_ENTER));
    char *slot4 = reinterpret_cast<char *>(myhsearch(fe, nullptr, MYH_ENTER));
    ptrdiff_t stride = slot2 - base;
    EXPECT_GT(stride, 0);
    EXPECT_EQ(slot3 - slot2, stride);
    EXPECT_EQ(slot4 - slot3, stride);
    // "F" (16 + 70 = 86 = 1 mod 5) collides with "" and is found through
    // the probe.
    char b[] = "F";
    MyEntry *moved = myhsearch(b, nullptr, MYH_ENTER);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(reinterpret_cast<char *>(moved), base);
    EXPECT_EQ(myhsearch(b, nullptr, MYH_FIND), moved);
    EXPECT_EQ(myhsearch(empty, nullptr, MYH_FIND), reinterpret_cast<MyEntry *>(base));
    myhdestroy();

    ASSERT_EQ(myhcreate(1), 1); // one slot, one key: any other key is absent
    char x[] = "x", y[] = "y";
    EXPECT_NE(myhsearch(x, nullptr, MYH_ENTER), nullptr);
    EXPECT_EQ(myhsearch(y, nullptr, MYH_FIND), nullptr);
    EXPECT_EQ(myhsearch(y, nullptr, MYH_ENTER), nullptr);
    EXPECT_NE(myhsearch(x, nullptr, MYH_FIND), nullptr);
    myhdestroy();
}

class Registry : public testing::Test {
  protected:
    void TearDown() override {
        for (int w = check_graph_win(); w >= 0; w = check_graph_win())
            delete_graph_win(w);
    }
    static PlexorGraph *record(const char *name) {
        PlexorGraph *pg = AllocPlexorGraph(name);
        return pg;
    }
};

TEST_F(Registry, LookupHighestWindowAndNegativeNumbers) {
    EXPECT_EQ(check_graph_win(), -1);
    EXPECT_EQ(get_graph_win(0), nullptr);
    PlexorGraph *zero = record("zero"), *three = record("three");
    EXPECT_EQ(set_graph_win(3, three), 1);
    EXPECT_EQ(set_graph_win(-2, zero), 1); // taken as window 0
    EXPECT_EQ(check_graph_win(), 3);
    EXPECT_EQ(get_graph_win(0), zero);
    EXPECT_EQ(get_graph_win(-5), zero);
    EXPECT_EQ(get_graph_win(3), three);
    EXPECT_EQ(get_graph_win(2), nullptr);
}

TEST_F(Registry, ReplacingReleasesTheOldRecordAndKeepsOneCell) {
    PlexorGraph *first = record("first"), *second = record("second");
    set_graph_win(2, first);
    set_graph_win(2, second); // first released (the sanitizer build sees a leak otherwise)
    EXPECT_EQ(get_graph_win(2), second);
    set_graph_win(2, second); // the same record again: kept, not released
    EXPECT_STREQ(get_graph_win(2)->graph->name, "second");
    delete_graph_win(2);
    EXPECT_EQ(get_graph_win(2), nullptr);
    EXPECT_EQ(check_graph_win(), -1);
}

TEST_F(Registry, DeletingKeepsTheOthersInOrder) {
    set_graph_win(5, record("a"));
    set_graph_win(1, record("b"));
    set_graph_win(7, record("c"));
    delete_graph_win(4); // not registered: nothing changes
    EXPECT_EQ(check_graph_win(), 7);
    delete_graph_win(5);
    EXPECT_EQ(get_graph_win(5), nullptr);
    EXPECT_STREQ(get_graph_win(1)->graph->name, "b");
    EXPECT_STREQ(get_graph_win(7)->graph->name, "c");
    delete_graph_win(7);
    EXPECT_EQ(check_graph_win(), 1);
}

TEST_F(Registry, ACellThatCannotBeAllocatedRegistersNothing) {
    PlexorGraph *pg = record("kept by the caller");
    testing::internal::CaptureStderr();
    vemgraph_fail_after(0);
    int registered = set_graph_win(4, pg);
    vemgraph_fail_after(-1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(registered, 0);
    EXPECT_EQ(get_graph_win(4), nullptr);
    EXPECT_EQ(check_graph_win(), -1);
    DestroyPlexorGraph(pg);
}

} // namespace
