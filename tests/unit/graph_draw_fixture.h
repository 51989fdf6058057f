// A graph window for the drawing tests: window 0 with a 1000 x 1000
// drawing area, one user unit per pixel, and what reached its display
// list; and a front end that records every dialog and answers from a
// queue.
#pragma once

#include "graph/vemgraph.h"
#include "graph_model_fixture.h"
#include "vembra/graphics/front_end.h"
#include "vembra/graphics/windows.h"
#include "window/draw.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace graph_fixture {

namespace vg = vembra::graphics;

class RecordingFrontEnd : public vg::FrontEnd {
  public:
    std::vector<vg::DialogRequest> asked;
    std::deque<vg::DialogAnswer> answers;
    vg::DialogAnswer ask(const vg::DialogRequest &request) override {
        asked.push_back(request);
        if (answers.empty())
            return {};
        vg::DialogAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void note(const std::string &) override {}
    void answer_button(int button) {
        vg::DialogAnswer a;
        a.kind = vg::AnswerKind::Button;
        a.button = button;
        answers.push_back(a);
    }
};

class GraphWindow : public testing::Test {
  protected:
    PlexorGraph *pg = nullptr;
    Graph *g = nullptr;
    RecordingFrontEnd dialogs;

    void SetUp() override {
        vg::remove_all_windows();
        vg::set_front_end(&dialogs);
        pg = AllocPlexorGraph("test");
        pg->window = 0;
        g = pg->graph;
        int wdim[2] = {1000, 1000};
        InitScale(pg, 0, wdim, wdim);
    }
    void TearDown() override {
        DestroyPlexorGraph(pg);
        vg::set_front_end(nullptr);
        vg::remove_all_windows();
    }

    static std::vector<vg::Drawing> drawings() {
        std::vector<vg::Drawing> out;
        if (vg::Window *w = vg::find_window(0))
            w->list.each([&](const vg::Drawing &d) { out.push_back(d); });
        return out;
    }
    // What body adds to a cleared window.
    static std::vector<vg::Drawing> made_by(const std::function<void()> &body) {
        ClearDraw(0);
        body();
        return drawings();
    }
    static std::vector<vg::Drawing> of_shape(const std::vector<vg::Drawing> &all, vg::Shape shape) {
        std::vector<vg::Drawing> out;
        for (const vg::Drawing &d : all)
            if (d.shape == shape)
                out.push_back(d);
        return out;
    }
    void set_up_arcs() {
        for (Mylink *cell = g->arcs->head; cell; cell = cell->next)
            SetCoordinatesArc(pg, static_cast<Arc *>(cell->element));
    }
};

} // namespace graph_fixture
