// Soak: ten thousand random user events (clicks, drags, menu choices,
// dialog answers, closes) to the graph window of the example graph, as the
// interpreter's gui_* builtins deliver them.  After every event each graph
// a window shows is consistent: counts and lists agree, the arrays hold
// live records (and match the lists in study mode), and every arc's ends
// are nodes of its graph.  A closed window is opened again.
#include "graph/vemgraph.h"
#include "window/modes.h"
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"
#include "vembra/lang/interp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <unistd.h>

namespace {

using vembra::lang::Interpreter;

// Empty when g is consistent, else what is wrong.
std::string inconsistency(const Graph *g, bool arrays_current) {
    std::set<const Node *> nodes;
    int n = 0, a = 0;
    for (const Mylink *l = g->nodes ? g->nodes->head : nullptr; l; l = l->next, ++n)
        nodes.insert(static_cast<const Node *>(l->element));
    if (n != g->node_number || static_cast<int>(nodes.size()) != n)
        return "node list of " + std::to_string(n) + " for " + std::to_string(g->node_number);
    for (const Mylink *l = g->arcs ? g->arcs->head : nullptr; l; l = l->next, ++a) {
        const Arc *arc = static_cast<const Arc *>(l->element);
        if (!nodes.count(arc->head) || !nodes.count(arc->tail))
            return "arc " + std::to_string(arc->number) + " has an end outside the graph";
    }
    if (a != g->arc_number)
        return "arc list of " + std::to_string(a) + " for " + std::to_string(g->arc_number);
    // Modify mode rebuilds the arrays when it needs them, so they may lag
    // behind the lists there; what they hold must still be live records.
    std::set<const Arc *> arcs;
    for (const Mylink *l = g->arcs ? g->arcs->head : nullptr; l; l = l->next)
        arcs.insert(static_cast<const Arc *>(l->element));
    // An array that could not be rebuilt is dropped (size 0): GetArc and
    // GetNode then find nothing rather than a stale record.
    if (arrays_current && ((g->node_array_size != n && g->node_array_size != 0) ||
                           (g->arc_array_size != a && g->arc_array_size != 0)))
        return "arrays of other sizes than the lists";
    for (int k = 1; k <= g->node_array_size; ++k)
        if (!nodes.count(g->node_array[k])) return "node array entry " + std::to_string(k);
    for (int k = 1; k <= g->arc_array_size; ++k)
        if (!arcs.count(g->arc_array[k])) return "arc array entry " + std::to_string(k);
    int sinks = 0, sources = 0;
    for (const Mylink *l = g->sinks ? g->sinks->head : nullptr; l; l = l->next, ++sinks)
        if (!nodes.count(static_cast<const Node *>(l->element))) return "a sink outside";
    for (const Mylink *l = g->sources ? g->sources->head : nullptr; l; l = l->next, ++sources)
        if (!nodes.count(static_cast<const Node *>(l->element))) return "a source outside";
    if (sinks != g->sink_number || sources != g->source_number) return "sink or source count";
    return "";
}

// Runs `events` random events; with `faults`, the graph library's
// allocation N fails during every other event, N drawn from 0..59.
void soak(int events, bool faults, int *failed_out, int *closes_out, std::set<int> *counts_out,
          std::set<int> *modes_out) {
    vembra::load_plugin_file(std::string(VEMBRA_BUILD_PLUGIN_DIR) + "/tavolib.so");
    vembra::load_plugin_file(std::string(VEMBRA_BUILD_PLUGIN_DIR) + "/libvemgraph.so");
    char dir[] = "/tmp/soak_graph_events_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // A copy of the example: "Save" writes to the file the graph came from.
    const std::string example = std::string(dir) + "/production_line.graph";
    {
        std::ifstream from(std::string(VEMBRA_SOURCE_DIR) + "/examples/production_line.graph");
        std::ofstream(example) << from.rdbuf();
    }
    Interpreter in;
    const std::string open = "vemgraph(graph=\"" + example + "\");";
    in.run_source(open, "open");
    ASSERT_NE(get_graph_win(0), nullptr);

    std::mt19937 rng(1225);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    static const char *const menus[] = {"Files", "Graph", "Modify", "Redraw", "Gzoom",
                                        "UnGzoom", "Help"};
    static const int codes[] = {0, 1, 2, -1, -3, -4, -5};
    int &failed = *failed_out, &closes = *closes_out;
    std::set<int> &node_counts = *counts_out, &modes = *modes_out;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int i = 0; i < events; ++i) {
        std::string s;
        switch (pick(10)) {
        case 0: case 1: case 2: case 3:
            s = "gui_click(0, " + std::to_string(pick(1100) - 50) + ", " +
                std::to_string(pick(1100) - 50) + ", " + std::to_string(codes[pick(7)]) + ");";
            break;
        case 4: case 5:
            s = "gui_menu(0, \"" + std::string(menus[pick(7)]) + "\", " + std::to_string(pick(13)) +
                ");";
            break;
        case 6: {
            static const char *const answers[] = {
                "\"button\", 1", "\"button\", 2", "\"cancel\", 0", "\"text\", \"n\"",
                "\"text\", \"\"", "\"item\", 3", "\"fields\", [\"7\", \"0\", \"2\"]",
                "\"rect\", [0 0 500 500]"};
            s = "gui_answer(" + std::string(answers[pick(8)]) + ");";
            break;
        }
        case 7:
            s = "gui_answer(\"file\", \"" + std::string(dir) + "/g" + std::to_string(pick(3)) +
                ".graph\");";
            break;
        case 8:
            s = "gui_messages(\"clear\");";
            break;
        default:
            if (pick(20) == 0) {
                s = "gui_close(0);";
                ++closes;
            } else {
                s = "gui_click(0, " + std::to_string(pick(1000)) + ", " +
                    std::to_string(pick(1000)) + ", -1);";
            }
        }
        if (faults && i % 2 == 0) vemgraph_fail_after(pick(60));
        try {
            in.run_source(s, "soak");
        } catch (const vembra::VemError &) {
            ++failed;
        }
        vemgraph_fail_after(-1);
        std::string why = vembra::arena_empty() ? "" : "the arena is not empty";
        for (int w = 0; w < 8 && why.empty(); ++w)
            if (PlexorGraph *pg = get_graph_win(w))
                why = pg->graph ? inconsistency(pg->graph, pg->mode == MODE_STUDY)
                                : "a window without a graph";
        if (!why.empty()) {
            // The captured output would hide the report.
            testing::internal::GetCapturedStderr();
            testing::internal::GetCapturedStdout();
            FAIL() << "event " << i << ": " << s << ": " << why;
        }
        if (PlexorGraph *pg = get_graph_win(0)) {
            node_counts.insert(pg->graph->node_number);
            modes.insert(pg->mode);
        }
        if (get_graph_win(0) == nullptr) {
            try {
                in.run_source("gui_messages(\"clear\");" + open, "reopen");
            } catch (const vembra::VemError &) {
            }
        }
    }
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    if (DIR *d = opendir(dir)) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') std::remove((std::string(dir) + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(dir);
}

TEST(SoakGraphEvents, TenThousandRandomEventsKeepTheGraphConsistent) {
    int failed = 0, closes = 0;
    std::set<int> node_counts, modes;
    soak(10000, false, &failed, &closes, &node_counts, &modes);
    std::printf("%d of 10000 events refused, %d closes, %zu node counts, %zu modes\n", failed,
                closes, node_counts.size(), modes.size());
    EXPECT_GT(closes, 10);
    // The events reached modify mode and changed the graph.
    EXPECT_GT(node_counts.size(), 3u);
    EXPECT_GE(modes.size(), 2u);
}

// The same with the graph library's memory running out during events:
// a refused edit leaves the graph consistent, never half made.
TEST(SoakGraphEvents, EventsWhoseAllocationsFailKeepTheGraphConsistent) {
    int failed = 0, closes = 0;
    std::set<int> node_counts, modes;
    soak(3000, true, &failed, &closes, &node_counts, &modes);
    std::printf("%d of 3000 events refused, %zu node counts\n", failed, node_counts.size());
    EXPECT_GT(node_counts.size(), 1u);
}

} // namespace
