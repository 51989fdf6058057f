// Dialogs with queued answers and with none, the file chooser, handlers,
// replay and closing, and the pictures: the renderer against hostile
// drawings, copy, print and export, winsystem.
#include "graphics_fixture.h"

#include "vembra/graphics/render.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace graphics_test;

namespace {

using Dialogs = GraphicsTest;

// The copy comes from malloc, so run can release whatever is in values with std::free.
char *dup(const char *s) { return strdup(s); }

g::DialogAnswer text_answer(const char *t) {
    g::DialogAnswer a;
    a.kind = g::AnswerKind::Text;
    a.text = t;
    return a;
}
// The number counts from 1, as a user would count the items. ExposeChooseWindow turns it into an
// index from 0, while VemChoice keeps it.
g::DialogAnswer item_answer(int n) {
    g::DialogAnswer a;
    a.kind = g::AnswerKind::Item;
    a.item = n;
    return a;
}

// OK is button 1 and Cancel is button 2, so button(1) accepts the initial text and button(2)
// refuses it. VembraDialog points at the local buttons array, so it has to be filled again for
// each call, as here.
int one_line(const char *prompt, const char *initial) {
    const char *buttons[] = {"OK", "Cancel"};
    VembraDialog = {prompt, initial, const_cast<char **>(buttons), 2};
    return DialogWindow();
}

// Each row queues its answers, asks once and compares the result. An answer that does not fit is
// used up like a fitting one, so no row leaves anything for the next.
TEST_F(Dialogs, OneLineDialogTakesTextOkOrCancel) {
    struct Case {
        std::vector<g::DialogAnswer> queued;
        int result;
        const char *answer;
    };
    const Case cases[] = {
        {{text_answer("a2")}, 1, "a2"},
        {{button(1)}, 1, "n1"}, // OK keeps the default
        {{button(2)}, 0, nullptr},
        {{g::DialogAnswer{}}, 0, nullptr},  // explicit cancel
        {{item_answer(1)}, 0, nullptr},     // does not fit
        {{}, 0, nullptr},                   // nothing queued
    };
    for (const Case &c : cases) {
        for (const g::DialogAnswer &a : c.queued)
            answer(a);
        EXPECT_EQ(one_line("Node name", "n1"), c.result);
        if (c.answer) {
            EXPECT_STREQ(dialog_str, c.answer);
        }
    }
    // Six dialogs log six prompts. Only the last two add a reason: the Cancel button and the
    // explicit cancel are ordinary outcomes and log nothing more.
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "Node name", "Node name", "Node name", "Node name", "Node name",
                              "cancelled: the answer does not fit this dialog", "Node name",
                              "cancelled: no answer queued"}));
}

TEST_F(Dialogs, MultiFieldDialogReplacesTheValuesOnlyOnOk) {
    const char *labels[] = {"time", "length"};
    // Each run starts again from "1" and "2", so finding them after a cancel shows that the dialog
    // replaced nothing.
    auto run = [&](std::vector<std::string> &out) {
        char *values[] = {dup("1"), dup("2")};
        VemMDialog = {"Arc", const_cast<char **>(labels), values, 2, 0};
        int r = mDialogWindow();
        // The texts are read and freed through values, since an accepted dialog may have put other
        // buffers there: "4.5" does not fit the two bytes of "2".
        out = {values[0], values[1]};
        std::free(values[0]);
        std::free(values[1]);
        return r;
    };
    std::vector<std::string> got;
    g::DialogAnswer fields;
    fields.kind = g::AnswerKind::Fields;
    fields.fields = {"3", "4.5"};
    answer(fields);
    EXPECT_NE(run(got), 0);
    EXPECT_EQ(VemMDialog.cancelled, 0);
    EXPECT_EQ(got, (std::vector<std::string>{"3", "4.5"}));
    fields.fields = {"only one"}; // wrong count: cancelled
    answer(fields);
    EXPECT_EQ(run(got), 0);
    EXPECT_EQ(VemMDialog.cancelled, 1);
    EXPECT_EQ(got, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(run(got), 0);
    EXPECT_EQ(messages().back(), "cancelled: no answer queued");
}

TEST_F(Dialogs, MessagesChoosersAndChoicesReportWhatWasPicked) {
    const char *yes_no[] = {"Yes", "No"};
    VembraMessage = {"Delete node 3?", const_cast<char **>(yes_no), 2};
    answer(button(2));
    EXPECT_EQ(ExposeMessageWindow(), 2);
    answer(button(3)); // no third button
    EXPECT_EQ(ExposeMessageWindow(), 0);
    // The queue is empty here, because the answer for the third button was consumed when it was
    // refused.
    EXPECT_EQ(ExposeMessageWindow(), 0);

    const char *items[] = {"name", "label", "demand"};
    const char *cancel[] = {"cancel"};
    int chosen = -7;
    answer(item_answer(3));
    EXPECT_EQ(ExposeChooseWindow("Node Display", const_cast<char **>(items), 3,
                                 const_cast<char **>(cancel), 1, &chosen),
              1);
    EXPECT_EQ(chosen, 2);
    // Only three items exist, so 4 is refused: the result is 0 and chosen keeps the 2 of the call
    // before.
    answer(item_answer(4));
    EXPECT_EQ(ExposeChooseWindow("Node Display", const_cast<char **>(items), 3,
                                 const_cast<char **>(cancel), 1, &chosen),
              0);
    EXPECT_EQ(chosen, 2);

    // The first entry is the label of the row and the null pointer ends it. Items 1 to 3 are
    // therefore black, blue and green, and item 4, tried last, would be the null pointer.
    const char *row[] = {"colour", "black", "blue", "green", nullptr};
    int choice = 1;
    answer(item_answer(2));
    EXPECT_EQ(VemChoice("Choose a color", const_cast<char **>(row), &choice, 1), 0);
    EXPECT_EQ(choice, 2);
    EXPECT_LT(VemChoice("Choose a color", const_cast<char **>(row), &choice, 1), 0);
    EXPECT_EQ(choice, 2);
    answer(item_answer(4));
    EXPECT_LT(VemChoice("Choose a color", const_cast<char **>(row), &choice, 1), 0);
}

TEST_F(Dialogs, FileChooserHandsOutAPathTheCallerFrees) {
    g::DialogAnswer a;
    a.kind = g::AnswerKind::File;
    a.path = "graphs/g1.graph";
    answer(a);
    char *path = reinterpret_cast<char *>(1);
    int error = -1;
    EXPECT_NE(GetFileWindow("*.graph", &path, ".", 0, &error, "Load a graph"), 0);
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path, "graphs/g1.graph");
    EXPECT_EQ(error, 0);
    std::free(path);
    // path still holds the freed address at this point. A cancelled chooser has to overwrite it
    // with null, or a caller who frees the result would free it twice.
    EXPECT_EQ(GetFileWindow("*.graph", &path, ".", 0, &error, "Load a graph"), 0);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Load a graph", "Load a graph",
                                                    "cancelled: no answer queued"}));
}

TEST_F(Dialogs, LongMessagesAreCutAtAWholeCharacterAndTheLogKeepsTheLatest) {
    // The three-byte character starts at offset message_limit - 1, so a cut at exactly
    // message_limit bytes would keep one byte of it. The expected text stops before it, one byte
    // under the limit.
    std::string text(g::message_limit - 1, 'x');
    text += "\xE2\x82\xAC tail"; // a three-byte character across the limit
    const char *ok[] = {"OK"};
    VembraMessage = {text.c_str(), const_cast<char **>(ok), 1};
    ExposeMessageWindow();
    EXPECT_EQ(messages()[0], std::string(g::message_limit - 1, 'x'));
    g::scripted_front_end().clear_messages();
    // Five notes more than the log holds: "0" to "4" are dropped and "5" becomes the oldest.
    for (std::size_t k = 0; k < g::message_log_limit + 5; ++k)
        g::scripted_front_end().note(std::to_string(k));
    ASSERT_EQ(messages().size(), g::message_log_limit);
    EXPECT_EQ(messages().front(), "5");
    EXPECT_EQ(messages().back(), std::to_string(g::message_log_limit + 4));
    for (std::size_t k = 0; k < g::answer_queue_limit; ++k)
        ASSERT_TRUE(g::scripted_front_end().queue(button(1)));
    EXPECT_FALSE(g::scripted_front_end().queue(button(1))) << "the queue is full";
}

// Handlers that record what reached them.
std::vector<std::string> calls;
int on_redraw(int w) {
    calls.push_back("redraw " + std::to_string(w));
    vemg_replay(w); // asking again from inside is refused, not recursed
    return w;
}
int on_click(int w, int x, int y, int code) {
    calls.push_back("click " + std::to_string(w) + " " + std::to_string(x) + " " +
                    std::to_string(y) + " " + std::to_string(code));
    return 1;
}
int on_command(char *text) {
    calls.push_back(text);
    return 1;
}
// The entry tells whether the window can still be found while the handler runs, which pins down
// that the handler comes before the removal.
int on_closed(int w) {
    calls.push_back("closed " + std::to_string(w) + (g::find_window(w) ? " (still there)" : ""));
    deletewin_(&w); // closing again from the handler is not re-entered
    return 0;
}

TEST_F(Dialogs, HandlersReceiveRedrawsClicksCommandsAndCloses) {
    calls.clear();
    set("window", 1);
    // Without a drawing here, the empty list after the replay would prove nothing.
    lines({0, 1}, {0, 1});
    set_vemg_handler(on_redraw);
    set_vemg_click_handler(on_click);
    set_vemg_command_handler(on_command);
    set_vemg_deletegwin_handler(on_closed);
    EXPECT_EQ(vemg_replay(1), 0);
    EXPECT_TRUE(drawn(1).empty()) << "replay starts from an empty list";
    EXPECT_EQ(vemg_replay(7), -1);
    EXPECT_EQ(g::deliver_click(1, 30, 40, -1), 1);
    int win = 1, err = 0;
    const char *items[] = {"a", "b", "c"};
    AddMenu(&win, "Graph", const_cast<char **>(items), 3, 0, "Graph", &err);
    std::string why;
    // Item 3 of "Graph" in window 1 reaches the command handler as the text "execstr(Graph_1(3))".
    EXPECT_EQ(g::deliver_menu(1, "Graph", 3, why), 1);
    int item = 3;
    unsmen_(&win, "Graph", nullptr, nullptr, &item, nullptr, 0);
    // A disabled item, an item past the third and an unknown menu all give -1 and never reach
    // on_command.
    EXPECT_EQ(g::deliver_menu(1, "Graph", 3, why), -1);
    EXPECT_EQ(why, "item 3 of \"Graph\" is disabled");
    EXPECT_EQ(g::deliver_menu(1, "Graph", 4, why), -1);
    EXPECT_EQ(g::deliver_menu(1, "Nope", 1, why), -1);
    // Posted events wait for run_pending_events, which delivers them in posting order and returns
    // their number. The click therefore still finds its window, which the second event then
    // closes.
    g::post_event({g::Event::Click, 1, 5, 6, 0, "", 0});
    g::post_event({g::Event::Close, 1, 0, 0, 0, "", 0});
    EXPECT_EQ(g::run_pending_events(), 2);
    EXPECT_EQ(g::find_window(1), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"redraw 1", "click 1 30 40 -1",
                                               "execstr(Graph_1(3))", "click 1 5 6 0",
                                               "closed 1 (still there)"}));
    // Selecting window 1 creates it anew after the close, so the 0 below comes from the withdrawn
    // handler and not from a lack of a window.
    reset_vemg_click_handler();
    set("window", 1);
    EXPECT_EQ(g::deliver_click(1, 0, 0, 0), 0) << "withdrawn: nothing is called";
}

// A front end that counts the change notifications a live view would get.
// A front end that follows the list by the notifications, as a live view
// does, and must end with what the host holds.
struct CountingFrontEnd : g::FrontEnd {
    int added = 0, removed = 0, cleared = 0;
    std::map<std::uint64_t, g::Drawing> shown;
    g::DialogAnswer ask(const g::DialogRequest &) override { return {}; }
    void note(const std::string &) override {}
    void drawing_added(int, std::uint64_t id, const g::Drawing &d) override {
        ++added;
        shown[id] = d;
    }
    void drawing_removed(int, std::uint64_t id) override {
        ++removed;
        shown.erase(id);
    }
    void window_cleared(int) override {
        ++cleared;
        shown.clear();
    }
};

// A second equal exclusive-or drawing is heard as a removal, not as another add. Before xclear
// there are two adds and one removal, after it two more adds and one more removal, which gives the
// totals 4, 2 and 1 checked at the end.
TEST_F(Dialogs, AnotherFrontEndHearsEveryChange) {
    CountingFrontEnd fe;
    g::set_front_end(&fe);
    set("window", 0);
    lines({0, 1}, {0, 1});
    set("alufunction", 6);
    lines({2, 3}, {0, 1});
    lines({2, 3}, {0, 1});
    dr_("xclear", "v", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, 0, 0);
    EXPECT_EQ(one_line("asked of the other front end", ""), 0);
    lines({4, 5}, {0, 1});
    lines({6, 7}, {0, 1});
    // This cancels the older of the two drawings, so {6, 7} stays. A view has to drop by id and
    // not simply take the newest.
    lines({4, 5}, {0, 1});
    std::map<std::uint64_t, g::Drawing> held;
    g::find_window(0)->list.each_with_id(
        [&](std::uint64_t id, const g::Drawing &d) { held[id] = d; });
    EXPECT_EQ(fe.shown, held);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held.begin()->second.x[0], 6);
    // fe is a local object, so the host must let go of it before the test returns.
    g::set_front_end(nullptr);
    EXPECT_EQ(fe.added, 4);
    EXPECT_EQ(fe.removed, 2);
    EXPECT_EQ(fe.cleared, 1);
    // The scripted front end was not in use, so the dialog left no prompt in its log.
    EXPECT_TRUE(messages().empty());
}

using Pictures = GraphicsTest;

std::string picture(int window, g::PictureFormat f) {
    std::string out, error;
    EXPECT_TRUE(g::render_window(*g::find_window(window), f, out, error)) << error;
    return out;
}

TEST_F(Pictures, HostileDrawingsNeverStopTheRenderer) {
    set("window", 0);
    const double nan = std::nan(""), inf = INFINITY, huge = 1e300;
    lines({0, nan}, {0, 1});
    lines({-huge, huge}, {huge, -huge});
    lines({0, inf}, {0, 0}, 1, "xarea");
    box("xarc", 0, 0, 0, 0);
    box("xfarc", 1e-300, 1e300, 1e-300, 1e300);
    box("xarc", 0, 0, -5, 10);
    box("xfrect", huge, -huge, huge, huge);
    text("\xff\xfe broken \xC3", 10, 10); // invalid UTF-8
    // These bytes encode U+D800, a surrogate half, which UTF-8 does not allow although the byte
    // pattern looks well formed.
    text("\xED\xA0\x80 surrogate", 10, 30);
    set("thickness", 1000);
    lines({10, 20}, {10, 20});
    // With the default width of 600 pixels the factor would be 600 / 1e-310, or 6e312, beyond the
    // largest double of about 1.8e308.
    frame(0, 0, 1e-310, 1e-310); // so small the factor overflows: refused
    // the last, ordinary drawing must still reach the picture
    set("pattern", 5);
    set("thickness", 1);
    box("xfrect", 100, 300, 100, 100);
    for (g::PictureFormat f : {g::PictureFormat::Png, g::PictureFormat::Svg, g::PictureFormat::Pdf})
        EXPECT_FALSE(picture(0, f).empty());
    std::string svg = picture(0, g::PictureFormat::Svg);
    EXPECT_NE(svg.find("fill:rgb(100%,0%,0%)"), std::string::npos) << "the red square is drawn";
    // A PNG file starts with a non-ASCII byte, so the letters are looked for from offset 1.
    EXPECT_EQ(picture(0, g::PictureFormat::Png).compare(1, 3, "PNG"), 0);
}

class Files : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        // mkdtemp writes the final name over the X characters, so name has to be a writable array.
        char name[] = "/tmp/graphics_files_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override {
        // rm removes the link null.png itself and leaves /dev/null alone.
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        GraphicsTest::TearDown();
    }
    // A file that cannot be opened gives an empty string, which then fails the comparison with the
    // expected first bytes.
    static std::string read(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir;
};

TEST_F(Files, ExportWritesByTheSuffixAndRefusesNonRegularTargets) {
    set("window", 0);
    box("xfarc", 10, 390, 50, 50);
    std::string error;
    // Each suffix is paired with the first bytes of its format; "/g.PNG" shows that upper case is
    // accepted too.
    const std::pair<const char *, const char *> formats[] = {
        {"/g.svg", "<?xml"}, {"/g.PNG", "\x89PNG"}, {"/g.pdf", "%PDF"}};
    for (auto [name, magic] : formats) {
        ASSERT_TRUE(g::export_window(0, dir + name, error)) << error;
        EXPECT_EQ(read(dir + name).compare(0, std::strlen(magic), magic), 0) << name;
    }
    EXPECT_FALSE(g::export_window(0, dir + "/g.gif", error));
    EXPECT_FALSE(g::export_window(0, dir + "/g", error));
    EXPECT_FALSE(g::export_window(5, dir + "/g.svg", error)) << "no window 5";
    // Both special targets have an accepted suffix, so the refusal has to come from the kind of
    // file. Opening a fifo for writing would otherwise block until a reader appears.
    ASSERT_EQ(mkfifo((dir + "/fifo.png").c_str(), 0600), 0);
    EXPECT_FALSE(g::export_window(0, dir + "/fifo.png", error));
    ASSERT_EQ(symlink("/dev/null", (dir + "/null.png").c_str()), 0);
    EXPECT_FALSE(g::export_window(0, dir + "/null.png", error));

    g::DialogAnswer a;
    a.kind = g::AnswerKind::File;
    a.path = dir + "/asked.svg";
    answer(a);
    // vemg_export takes the path from a file dialog. The one queued answer serves this call, and
    // the next call finds none.
    EXPECT_EQ(vemg_export(0), 0);
    EXPECT_EQ(read(dir + "/asked.svg").compare(0, 5, "<?xml"), 0);
    EXPECT_EQ(vemg_export(0), -1) << "cancelled";
    EXPECT_EQ(messages()[1], "Exported window 0 to " + dir + "/asked.svg");
}

TEST_F(Files, CopyPutsThePictureOnTheClipboardAndPrintSaysWhere) {
    set("window", 0);
    box("xfrect", 0, 400, 10, 10);
    EXPECT_EQ(vemg_h_copyclip1(0), 0);
    EXPECT_TRUE(g::clipboard().svg.empty());
    EXPECT_EQ(g::clipboard().png.compare(1, 3, "PNG"), 0);
    EXPECT_EQ(vemg_h_copyclip(0), 0);
    EXPECT_EQ(g::clipboard().svg.compare(0, 5, "<?xml"), 0);
    EXPECT_EQ(vemg_h_copyclip(9), -1);
    // The print functions return only a status, so the path of the PDF is taken from the last
    // message.
    for (int (*print)(int) : {vemg_print, vemg_h_winmeth_print}) {
        ASSERT_EQ(print(0), 0);
        const std::string said = messages().back();
        std::string prefix = "Printed window 0 to ";
        // This check has to be fatal: substr below throws when the message is shorter than the
        // prefix.
        ASSERT_EQ(said.compare(0, prefix.size(), prefix), 0) << said;
        EXPECT_EQ(read(said.substr(prefix.size())).compare(0, 4, "%PDF"), 0);
    }
    struct stat st;
    ASSERT_EQ(stat(get_vem_tmp_dir(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Files, WinsystemShowsOnlyTheHelpFileAndRunsNothing) {
    std::string help = dir + "/help.txt";
    // The temporary stream is destroyed at the end of this statement, so the text is written out
    // and the file closed before winsystem looks at it. With the newline it is 25 bytes long.
    std::ofstream(help) << "Help of the graph window\n";
    std::string marker = dir + "/ran";
    struct Case {
        std::string command;
        int ok;
    };
    // A command passes when it names xless, alone or after a slash, and the rest is an existing
    // regular file; blanks around the file name do not matter. "binxless" and "xlessx" fail on the
    // name, and the row with "; touch" fails as a whole although it begins like a good one.
    const Case cases[] = {
        {"xless  " + help + " ", 1},
        {"/opt/vem/bin/xless  " + help + " ", 1},
        {"/opt/my vem/bin/xless  " + help + " ", 1}, // VEM may hold blanks
        {"/opt/vem/binxless " + help, 0},
        {"xless " + dir + "/missing.txt", 0},
        {"xless /dev/zero", 0},
        {"xless", 0},
        {"touch " + marker, 0},
        {"xless " + help + "; touch " + marker, 0},
        {"xlessx " + help, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(winsystem(c.command.c_str(), 1) == 0, c.ok == 1) << c.command;
    EXPECT_EQ(access(marker.c_str(), F_OK), -1) << "no command ran";
    EXPECT_EQ(messages()[0], "Help: " + help + " (25 bytes)");
}

} // namespace
