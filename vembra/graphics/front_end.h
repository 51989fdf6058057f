// front_end.h -- how the host's windows reach a user.
//
// The graph plug-in only calls the C services of host/vembra_graphics.h.
// Behind them one FrontEnd at a time shows dialogs and hears of changes;
// user events (clicks, menu picks, closes) come back through
// post_event / run_pending_events or the deliver_* calls.  Two front ends
// exist: the scripted one (default, used by tests through the gui_*
// builtins) and the live browser window, which implements FrontEnd and
// posts events from its server thread.
#pragma once

#include "vembra/graphics/display_list.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vembra::graphics {

enum class DialogKind { Message, Text, Fields, Choose, Choice, File, Zoom };

struct DialogRequest {
    DialogKind kind = DialogKind::Message;
    int window = 0;
    std::string title;        // prompt, title or message text
    std::string default_text; // Text: the initial answer
    std::vector<std::string> buttons;
    std::vector<std::string> labels; // Fields: labels; Choice: the row label
    std::vector<std::string> values; // Fields: initial values
    std::vector<std::string> items;  // Choose, Choice: the items
    int preselected = 0;             // Choice: item from 1
    std::string mask, directory;     // File
    double frame[4] = {0, 0, 0, 0};  // Zoom: the current frame
};

enum class AnswerKind { Cancel, Button, Text, Fields, Item, File, Rect };

struct DialogAnswer {
    AnswerKind kind = AnswerKind::Cancel;
    int button = 0; // from 1
    std::string text;
    std::vector<std::string> fields;
    int item = 0; // from 1
    std::string path;
    double rect[4] = {0, 0, 0, 0}; // xmin, ymin, xmax, ymax
};

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    // Shows the dialog and waits for the user (running posted events while
    // it waits, when it can).  An answer that does not fit the dialog is
    // taken as a cancel by the caller.
    virtual DialogAnswer ask(const DialogRequest &request) = 0;
    // A status message: where a print went, a refused command.
    virtual void note(const std::string &text) = 0;
    // A text to read (the help viewer); the scripted front end notes only
    // its title and size.
    virtual void show_text(const std::string &title, const std::string &text) {
        note(title + " (" + std::to_string(text.size()) + " bytes)");
    }
    // Change notifications, so a live view sends only what changed.
    virtual void drawing_added(int window, std::uint64_t id, const Drawing &d) {
        (void)window, (void)id, (void)d;
    }
    virtual void drawing_removed(int window, std::uint64_t id) { (void)window, (void)id; }
    virtual void window_cleared(int window) { (void)window; }
    virtual void window_changed(int window) { (void)window; } // menus, name, info, scale
    virtual void window_closed(int window) { (void)window; }
    virtual void clipboard_changed() {}
};

// The front end in use; the scripted one unless another was set.
FrontEnd &front_end();
// nullptr restores the scripted front end.  The caller keeps ownership.
void set_front_end(FrontEnd *fe);

// ---- the scripted front end ---------------------------------------------

// At most this many queued answers and kept messages; the oldest message
// is dropped past it.  One message keeps at most message_limit bytes.
constexpr std::size_t answer_queue_limit = 10000;
constexpr std::size_t message_log_limit = 10000;
constexpr std::size_t message_limit = 1 << 20;

class ScriptedFrontEnd final : public FrontEnd {
  public:
    DialogAnswer ask(const DialogRequest &request) override;
    void note(const std::string &text) override;
    // false when the queue is full
    bool queue(DialogAnswer a);
    std::size_t queued() const { return answers_.size() - next_; }
    const std::vector<std::string> &messages() const { return messages_; }
    void clear_messages() { messages_.clear(); }
    void reset(); // answers and messages

  private:
    void log(const std::string &text);
    std::vector<DialogAnswer> answers_; // front first
    std::size_t next_ = 0;
    std::vector<std::string> messages_;
};
ScriptedFrontEnd &scripted_front_end();

// ---- events --------------------------------------------------------------

struct Event {
    enum Kind { Click, Menu, Close } kind = Click;
    int window = 0;
    int x = 0, y = 0, code = 0; // Click: pixel and code
    std::string label;          // Menu: button label
    int item = 0;               // Menu: item from 1 (0: a plain button)
};

// Any thread: queue an event for the interpreter thread.
void post_event(Event e);
// Interpreter thread: run the queued events in order; how many ran.
int run_pending_events();

// Run one event now.  deliver_click returns the click handler's result
// (0 when none is registered).  deliver_menu returns the command handler's
// result, or -1 with a reason in error when the window, button or item does
// not exist or is disabled.  deliver_close closes the window.
int deliver_click(int window, int x, int y, int code);
int deliver_menu(int window, const std::string &label, int item, std::string &error);
void deliver_close(int window);

// The command text of item (from 1; 0 for a plain button) of a button.
std::string menu_command(const std::string &command_name, int window, int item);

} // namespace vembra::graphics
