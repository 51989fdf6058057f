// The dialog layer through its C exports against a front end that records
// each request: alerts and questions with their "\r\n" conversion and
// length limit, one-line and multi-field dialogs, the chooser, the text
// window and its overflow, and the alert of a 22nd parallel arc.
#include "graph_draw_fixture.h"
#include "window/dialog.h"

#include <cstring>
#include <string>

using namespace graph_fixture;

namespace {

using Dialogs = GraphWindow;

// Gives an answer with only its kind set; the caller fills in the button, text, fields or item
// that goes with it.
vg::DialogAnswer reply(vg::AnswerKind kind) {
    vg::DialogAnswer a;
    a.kind = kind;
    return a;
}

TEST_F(Dialogs, AlertsAndQuestionsShowTheMessageWithCarriageReturns) {
    PlexorMessage("Node %s\nnot found\n", "n7");
    // Answers are queued before the call that opens the dialog, because the call takes its answer
    // before it returns.
    dialogs.answer_button(1);
    PlexorAlert();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].kind, vg::DialogKind::Message);
    EXPECT_EQ(dialogs.asked[0].title, "Node n7\r\nnot found\r\n");
    EXPECT_EQ(dialogs.asked[0].buttons, std::vector<std::string>{"OK"});
    // The stored message keeps its plain newlines; the carriage returns are added only to the text
    // that is shown.
    EXPECT_STREQ(PlexorMessageText(), "Node n7\nnot found\n");

    struct Case {
        bool answered;
        // Button 1 is Yes and button 2 is No. A question left without an answer returns 0, the
        // same as No.
        int button, result;
    } cases[] = {{true, 1, 1}, {true, 2, 0}, {false, 0, 0}};
    for (const Case &c : cases) {
        dialogs.asked.clear();
        if (c.answered)
            dialogs.answer_button(c.button);
        PlexorMessage("Quit?");
        EXPECT_EQ(PlexorYesOrNo(), c.result) << c.button;
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0].buttons, (std::vector<std::string>{"Yes", "No"}));
    }
}

// The converted message holds at most 999 bytes, cut before a character
// that would not fit whole: never inside a UTF-8 sequence, never between
// the "\r" and the "\n".
TEST_F(Dialogs, LongMessagesAreCutAtAWholeCharacter) {
    // Two and three bytes in UTF-8, to place the limit inside a character.
    const std::string e = "\xc3\xa9", euro = "\xe2\x82\xac";
    // The limit applies after conversion, where a newline takes two bytes: 997 letters and a
    // newline make 999 and fit, but 998 and a newline would make 1000, so the whole pair is
    // dropped. In the same way the two-byte character fits after 997 letters and not after 998,
    // and the three-byte one does not fit after 997.
    struct Case {
        std::string message, shown;
    } cases[] = {
        {std::string(999, 'a'), std::string(999, 'a')},
        {std::string(1000, 'a'), std::string(999, 'a')},
        {std::string(997, 'a') + "\n", std::string(997, 'a') + "\r\n"},
        {std::string(998, 'a') + "\n", std::string(998, 'a')},
        {std::string(997, 'a') + e, std::string(997, 'a') + e},
        {std::string(998, 'a') + e, std::string(998, 'a')},
        {std::string(997, 'a') + euro, std::string(997, 'a')},
        {std::string(600, '\n'), [] {
             std::string s;
             // 600 newlines become 1200 bytes. 499 pairs take 998, and one more would need 1000,
             // so the last byte of room stays unused.
             for (int k = 0; k < 499; ++k)
                 s += "\r\n";
             return s;
         }()},
        {std::string(20000, 'x'), std::string(999, 'x')},
    };
    for (const Case &c : cases) {
        dialogs.asked.clear();
        PlexorMessage("%s", c.message.c_str());
        PlexorAlert();
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0].title, c.shown) << c.message.size();
    }
}

TEST_F(Dialogs, OneLineDialog) {
    char answer[PLEXOR_ANSWER_SIZE] = "untouched";
    vg::DialogAnswer typed = reply(vg::AnswerKind::Text);
    typed.text = "net 2";
    dialogs.answers.push_back(typed);
    // The result is the length of the answer in bytes, with 0 for a cancelled dialog.
    EXPECT_EQ(PlexorDialog("net", answer, "Graph name:"), 5);
    EXPECT_STREQ(answer, "net 2");
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].kind, vg::DialogKind::Text);
    EXPECT_EQ(dialogs.asked[0].title, "Graph name:");
    EXPECT_EQ(dialogs.asked[0].default_text, "net");
    EXPECT_EQ(dialogs.asked[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));

    // With no answer queued the dialog is cancelled, and the caller's buffer must keep its old
    // text.
    std::strcpy(answer, "kept");
    EXPECT_EQ(PlexorDialog("net", answer, "Graph name:"), 0); // cancelled
    EXPECT_STREQ(answer, "kept");
    dialogs.answer_button(2);
    EXPECT_EQ(PlexorDialog("net", answer, "Graph name:"), 0);
    dialogs.answer_button(1); // OK on the default
    EXPECT_EQ(PlexorDialog("net", answer, "Graph name:"), 3);
    EXPECT_STREQ(answer, "net");
    // An empty text returns 0 as well, so the caller cannot tell it from a cancel by the result.
    typed.text = "";
    dialogs.answers.push_back(typed);
    EXPECT_EQ(PlexorDialog("net", answer, "Graph name:"), 0); // empty

    // Longer than the answer's room: cut at a whole character.
    typed.text = std::string(1022, 'n') + "\xc3\xa9" + "tail";
    // The room is 1023 bytes, and 1022 letters with the two-byte character need 1024. The cut ends
    // the text there: the shorter "tail" is not moved up into the free byte.
    dialogs.answers.push_back(typed);
    EXPECT_EQ(PlexorDialog("", answer, "Name:"), 1022);
    EXPECT_EQ(std::string(answer), std::string(1022, 'n'));
    typed.text = std::string(5000, 'z');
    dialogs.answers.push_back(typed);
    // A null default and a null title are accepted, and plain letters fill the room to the last
    // byte.
    EXPECT_EQ(PlexorDialog(nullptr, answer, nullptr), 1023);
}

// Holds the arrays of char pointers that PlexorDialogs takes. The pointers lead to buffers in the
// fixture itself, and each test gets a new fixture, so the answers start empty.
class Fields : public Dialogs {
  protected:
    char v1[8] = "1.5", v2[8] = "0";
    char *initial[2] = {v1, v2};
    char l1[8] = "Time:", l2[8] = "t0:";
    char *labels[2] = {l1, l2};
    char a1[PLEXOR_FIELD_SIZE] = "", a2[PLEXOR_FIELD_SIZE] = "";
    char *answers[2] = {a1, a2};
    void give(std::vector<std::string> fields) {
        vg::DialogAnswer a = reply(vg::AnswerKind::Fields);
        a.fields = std::move(fields);
        dialogs.answers.push_back(a);
    }
};

TEST_F(Fields, ChangedAnswersAreCopiedUnchangedOnesCountAsCancel) {
    // One changed field is enough for a result of 1, and then every field is copied, the unchanged
    // "0" too.
    give({"2.5", "0"});
    EXPECT_EQ(PlexorDialogs(2, initial, answers, labels, "Arc attributes"), 1);
    EXPECT_STREQ(a1, "2.5");
    EXPECT_STREQ(a2, "0");
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].kind, vg::DialogKind::Fields);
    EXPECT_EQ(dialogs.asked[0].title, "Arc attributes");
    EXPECT_EQ(dialogs.asked[0].labels, (std::vector<std::string>{"Time:", "t0:"}));
    EXPECT_EQ(dialogs.asked[0].values, (std::vector<std::string>{"1.5", "0"}));

    // Cleared so that the check of a1 further down shows that none of the cancelled calls wrote to
    // it.
    a1[0] = a2[0] = '\0';
    give({"1.5", "0"});
    EXPECT_EQ(PlexorDialogs(2, initial, answers, labels, "Arc attributes"), 0); // unchanged
    dialogs.answer_button(1);                                                     // OK untouched
    EXPECT_EQ(PlexorDialogs(2, initial, answers, labels, "Arc attributes"), 0);
    EXPECT_EQ(PlexorDialogs(2, initial, answers, labels, "Arc attributes"), 0); // cancelled
    // One text for two fields: the number of fields must match before any of them is used.
    give({"only one"});                                                          // misfit: cancel
    EXPECT_EQ(PlexorDialogs(2, initial, answers, labels, "Arc attributes"), 0);
    EXPECT_STREQ(a1, "");
    EXPECT_EQ(PlexorDialogs(0, initial, answers, labels, "none"), 0);

    give({std::string(62, 'x') + "\xc3\xa9", "0"}); // 64 bytes: é does not fit in 63
    EXPECT_EQ(PlexorDialogs(2, initial, answers, labels, "Arc attributes"), 1);
    // 62 letters and the two-byte character need 64 bytes, one more than a field holds, so the
    // character is dropped whole.
    EXPECT_EQ(std::string(a1), std::string(62, 'x'));
}

TEST_F(Fields, NoRoomForTheCopiesMeansNoDialog) {
    testing::internal::CaptureStderr();
    for (long n : {0L, 1L, 2L}) {
        // These values differ from the initial ones, so a dialog that did open would return 1 and
        // fail the check.
        give({"9", "9"});
        vemgraph_fail_after(n);
        int result = PlexorDialogs(2, initial, answers, labels, "t");
        vemgraph_fail_after(-1);
        EXPECT_EQ(result, 0) << n;
        // A call that fails before asking leaves its answer in the queue; it is dropped here so
        // that the next round starts with its own.
        dialogs.answers.clear();
    }
    testing::internal::GetCapturedStderr();
    // The requests of all three rounds would have gathered here.
    EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(Dialogs, ChooserGivesTheChosenItem) {
    char i1[] = "a1", i2[] = "a2", i3[] = "a3";
    // The list has no count; the null pointer marks its end.
    char *items[] = {i1, i2, i3, nullptr};
    char chosen[PLEXOR_ANSWER_SIZE] = "";
    vg::DialogAnswer pick = reply(vg::AnswerKind::Item);
    // Items are numbered from 1, so 2 picks items[1], "a2". The result of PlexorChoose is only 1
    // or 0 here, and the choice itself comes back in the buffer.
    pick.item = 2;
    dialogs.answers.push_back(pick);
    EXPECT_EQ(PlexorChoose(nullptr, items, chosen), 1);
    EXPECT_STREQ(chosen, "a2");
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, " Title");
    EXPECT_EQ(dialogs.asked[0].items, (std::vector<std::string>{"a1", "a2", "a3"}));
    EXPECT_EQ(dialogs.asked[0].buttons, std::vector<std::string>{"Cancel"});
    // Cancel is the only button of the chooser, so button 1 means cancel here, not OK as in the
    // other dialogs.
    dialogs.answer_button(1);
    EXPECT_EQ(PlexorChoose(nullptr, items, chosen), 0);
    // One past the three items: the end marker must not be taken for an item, and the earlier
    // choice stays in the buffer.
    pick.item = 4; // no such item
    dialogs.answers.push_back(pick);
    EXPECT_EQ(PlexorChoose(nullptr, items, chosen), 0);
    EXPECT_STREQ(chosen, "a2");
}

TEST_F(Dialogs, TextWindowShowsWhatWasAdded) {
    // The pieces are collected between StartAddText and EndAddText and shown together in a single
    // dialog.
    StartAddText();
    AddText("Graph g\n");
    AddText("2 nodes\n");
    dialogs.answer_button(1);
    EndAddText();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, "Graph g\r\n2 nodes\r\n");
    EXPECT_EQ(dialogs.asked[0].buttons, std::vector<std::string>{"OK"});

    // Exactly full: 99 999 bytes and the NUL.
    dialogs.asked.clear();
    StartAddText();
    AddText(std::string(99997, 'x').c_str());
    // The newline counts as two bytes once converted: 99997 + 2 = 99999.
    AddText("\n");
    EndAddText();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title.size(), 99999u);
}

TEST_F(Dialogs, TextWindowOverflowAlertsOnceAndShowsNothing) {
    StartAddText();
    AddText(std::string(60000, 'x').c_str());
    AddText(std::string(39999, 'y').c_str()); // 99 999 with the first: still fits
    EXPECT_TRUE(dialogs.asked.empty());
    // This byte would be number 100000, so the text overflows here. The later pieces, short or
    // long, must neither raise another alert nor bring the text back.
    AddText("z");
    AddText("more");
    AddText(std::string(200000, 'w').c_str());
    EndAddText();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    // The alert is the only dialog: EndAddText does not show the part that did fit.
    EXPECT_EQ(dialogs.asked[0].title, "Running out of space in a message display");
    EXPECT_EQ(dialogs.asked[0].buttons, std::vector<std::string>{"OK"});
    // A new text starts clean.
    dialogs.asked.clear();
    // StartAddText must clear the overflow as well as the text, or this short one would not be
    // shown.
    StartAddText();
    AddText("a\nb");
    EndAddText();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, "a\r\nb");
}

TEST_F(Dialogs, TheTwentySecondParallelArcIsRefusedWithAnAlert) {
    Node *a = add_node(g, 0, 0), *b = add_node(g, 100, 0);
    for (int k = 0; k < 21; ++k)
        ASSERT_NE(add_arc(g, a, b), nullptr);
    EXPECT_TRUE(dialogs.asked.empty());
    // The ends are given in the opposite order to the 21 arcs, so arcs in both directions share
    // the same slots. The refusal shows as ARC_NO_SLOT along with the alert, and the graph keeps
    // its 21 arcs.
    EXPECT_EQ(ComputeNewType(b, a), ARC_NO_SLOT);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, "Too many arcs between two nodes\r\n");
    EXPECT_EQ(g->arc_number, 21);
}

// The same layer on the scripted front end that scripts drive: queued
// answers are taken in order, each dialog's text is logged, and a dialog
// without an answer is cancelled and says so.
TEST(ScriptedDialogs, EveryDialogTakesItsQueuedAnswer) {
    // A null front end makes the exports use the scripted one. This is a plain test without the
    // fixture, so no recording front end takes the requests instead.
    vg::set_front_end(nullptr);
    vg::ScriptedFrontEnd &fe = vg::scripted_front_end();
    fe.reset();
    vg::DialogAnswer yes = reply(vg::AnswerKind::Button), text = reply(vg::AnswerKind::Text),
                     fields = reply(vg::AnswerKind::Fields), item = reply(vg::AnswerKind::Item);
    yes.button = 1;
    text.text = "g2";
    // It must differ from the initial "1" below, since unchanged fields count as a cancel.
    fields.fields = {"7"};
    item.item = 1;
    // The order must match the calls below: alert, question, text, fields, chooser, text window.
    // That uses up all six, so the last alert finds the queue empty.
    for (const vg::DialogAnswer &a : {yes, yes, text, fields, item, yes})
        ASSERT_TRUE(fe.queue(a));

    PlexorMessage("Saved\n");
    PlexorAlert();
    PlexorMessage("Drop the changes?");
    EXPECT_EQ(PlexorYesOrNo(), 1);
    char answer[PLEXOR_ANSWER_SIZE];
    EXPECT_EQ(PlexorDialog("g", answer, "Name:"), 2);
    char v[] = "1", l[] = "Width:", a1[PLEXOR_FIELD_SIZE];
    char *initial[] = {v}, *labels[] = {l}, *answers[] = {a1};
    EXPECT_EQ(PlexorDialogs(1, initial, answers, labels, "Defaults"), 1);
    EXPECT_STREQ(a1, "7");
    char i1[] = "first";
    char *items[] = {i1, nullptr};
    EXPECT_EQ(PlexorChoose(nullptr, items, answer), 1);
    EXPECT_STREQ(answer, "first");
    StartAddText();
    AddText("text\n");
    EndAddText();
    PlexorMessage("Nobody answers");
    PlexorAlert();
    // The log has one entry per dialog in the order of the calls, already converted to "\r\n", and
    // the cancel is noted after the text of the dialog it belongs to. " Title" is the chooser's
    // text for a null title.
    EXPECT_EQ(fe.messages(), (std::vector<std::string>{"Saved\r\n", "Drop the changes?", "Name:", "Defaults",
                                                        " Title", "text\r\n", "Nobody answers",
                                                        "cancelled: no answer queued"}));
    // The scripted front end is shared, so its log is cleared for whatever test uses it next.
    fe.reset();
}

} // namespace
