// Allocation faults in the graph window's readers: the .graph file reader
// and the reader of a handed-over graph.  Allocation N of the graph
// library (vemgraph_malloc) or of the standard allocator fails, for
// N = 1, 2, ... until the read completes: each failing read gives NULL with
// the memory text and keeps nothing (the sanitizer build's leak check), the
// window stays as it was, and the completing read gives the whole graph.
#include "alloc_fault_new.h"
#include "graph/handover.h"
#include "graph_draw_fixture.h"
#include "window/modes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace {

struct Counts {
    int nodes, arcs;
};

void sweep(const std::function<PlexorGraph *()> &read, const std::function<void()> &prepare,
           const std::function<void(PlexorGraph *)> &release, Counts want,
           const std::function<PlexorGraph *()> &shown = [] { return nullptr; }) {
    for (bool standard : {false, true}) {
        SCOPED_TRACE(standard ? "operator new" : "vemgraph_malloc");
        bool completed = false;
        int failures = 0;
        for (long nth = 1; nth < 20000 && !completed; ++nth) {
            prepare();
            testing::internal::CaptureStderr();
            testing::internal::CaptureStdout();
            if (standard)
                new_countdown = nth;
            else
                vemgraph_fail_after(nth - 1);
            PlexorGraph *pg = nullptr;
            bool escaped = false;
            try {
                pg = read();
            } catch (const std::bad_alloc &) {
                escaped = true;
            }
            const bool reached = standard ? new_countdown == 0 : pg == nullptr;
            new_countdown = 0;
            vemgraph_fail_after(-1);
            const std::string text =
                testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
            if (escaped) {
                // Once the window holds the new graph, a failure while it
                // is drawn reaches the host's caller; the window still
                // holds the whole graph.
                pg = shown();
                ASSERT_NE(pg, nullptr) << "allocation " << nth << " escaped the reader";
                ++failures;
            }
            if (pg != nullptr) {
                completed = !reached;
                EXPECT_EQ(pg->graph->node_number, want.nodes) << nth;
                EXPECT_EQ(pg->graph->arc_number, want.arcs) << nth;
                release(pg);
            } else {
                ++failures;
                EXPECT_NE(text.find("Running out of memory"), std::string::npos)
                    << "allocation " << nth << ": " << text;
            }
        }
        EXPECT_TRUE(completed);
        EXPECT_GE(failures, 2);
    }
}

std::string example_graph() {
    std::ifstream f(std::string(VEMBRA_SOURCE_DIR) + "/examples/production_line.graph");
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

PlexorGraph *read_text(const std::string &text) {
    FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    PlexorGraph *pg = ReadGraphFile(f);
    std::fclose(f);
    return pg;
}

TEST(AllocFaultGraph, GraphFileReaderGivesAllOrNothing) {
    const std::string text = example_graph();
    PlexorGraph *probe = read_text(text);
    ASSERT_NE(probe, nullptr);
    const Counts want{probe->graph->node_number, probe->graph->arc_number};
    DestroyPlexorGraph(probe);
    ASSERT_GT(want.arcs, 0);
    sweep([&] { return read_text(text); }, [] {}, [](PlexorGraph *pg) { DestroyPlexorGraph(pg); },
          want);
}

// A short file that declares the largest counts is refused for its early
// end before a record is made for them: with a few allocations to spare
// the reader says where the file ends, not that memory ran out.
TEST(AllocFaultGraph, ShortFileWithHugeCountsIsRefusedBeforeAllocating) {
    std::string text = example_graph();
    std::string head;
    for (int line = 0, at = 0; line < 11; ++line) {
        const std::size_t end = text.find('\n', at);
        std::string l = text.substr(at, end - at);
        if (line == 3 || line == 5) l = "10000000";
        head += l + "\n";
        at = static_cast<int>(end) + 1;
    }
    testing::internal::CaptureStderr();
    vemgraph_fail_after(100);
    PlexorGraph *pg = read_text(head);
    vemgraph_fail_after(-1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pg, nullptr);
    DestroyPlexorGraph(pg);
    EXPECT_EQ(err.find("Running out of memory"), std::string::npos) << err;
}

class AllocFaultHandover : public graph_fixture::GraphWindow {};

TEST_F(AllocFaultHandover, HandoverReaderLeavesTheWindowAsItWas) {
    // The columns of the example graph, as the interpreter hands them over.
    PlexorGraph *source = read_text(example_graph());
    ASSERT_NE(source, nullptr);
    handover::Columns c;
    c.nodes = source->graph->node_number;
    c.arcs = source->graph->arc_number;
    for (int k = 1; k <= c.arcs; ++k) {
        c.tail.push_back(GetArc(k, source->graph)->tail->number);
        c.head.push_back(GetArc(k, source->graph)->head->number);
    }
    DestroyPlexorGraph(source);
    c.node_names.assign(static_cast<size_t>(c.nodes), "");
    for (int k = 0; k < c.nodes; ++k) c.node_names[static_cast<size_t>(k)] = "n" + std::to_string(k);
    for (auto *column : {&c.node_type, &c.node_x, &c.node_y, &c.node_color, &c.node_diameter,
                         &c.node_border, &c.node_font})
        column->assign(static_cast<size_t>(c.nodes), 0);
    c.node_demand.assign(static_cast<size_t>(c.nodes), 0.0);
    c.arc_names.assign(static_cast<size_t>(c.arcs), "");
    for (auto *column : {&c.arc_color, &c.arc_width, &c.arc_hiwidth, &c.arc_font})
        column->assign(static_cast<size_t>(c.arcs), 0);
    for (auto &column : c.arc_reals) column.assign(static_cast<size_t>(c.arcs), 1.5);
    ASSERT_EQ(handover::check(c), "");
    const std::string bytes = handover::encode(c);

    std::string why;
    const std::string dir = handover::directory(why);
    ASSERT_NE(dir, "") << why;
    const std::string path = handover::file_path(dir, 0);
    sweep([&] { return LoadCommGraph(0, path.c_str(), 1); },
          [&] {
              std::string err;
              ASSERT_TRUE(handover::write_file(path, bytes, err)) << err;
          },
          [&](PlexorGraph *pg) {
              EXPECT_EQ(get_graph_win(0), pg);
              delete_graph_win(0);
          },
          {c.nodes, c.arcs}, [] { return get_graph_win(0); });
    EXPECT_EQ(get_graph_win(0), nullptr);
    std::remove(path.c_str());
}

} // namespace
