// live_impl.h -- the parts of the live window, shared by its files.
#pragma once

#include "vembra/graphics/front_end.h"
#include "vembra/gui/live.h"
#include "vembra/gui/live_state.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace vembra::gui {

// The front end the host talks to: every change becomes a message of the
// state, every dialog a panel of the page whose answer it waits for.
class LiveFrontEnd final : public graphics::FrontEnd {
  public:
    explicit LiveFrontEnd(LiveWindow::Impl &live) : live_(live) {}
    graphics::DialogAnswer ask(const graphics::DialogRequest &request) override;
    void note(const std::string &text) override;
    void show_text(const std::string &title, const std::string &text) override;
    void drawing_added(int window, std::uint64_t id, const graphics::Drawing &d) override;
    void drawing_removed(int window, std::uint64_t id) override;
    void window_cleared(int window) override;
    void window_changed(int window) override;
    void window_closed(int window) override;

    // Publishes every open window whole (at the start).
    void publish_all();

  private:
    void ensure_window(int window);
    LiveWindow::Impl &live_;
};

struct LiveWindow::Impl {
    LiveOptions options;
    std::string root; // real path of the file chooser's tree
    LiveState state;
    LiveFrontEnd front_end{*this};
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    int idle_id = 0;

    // Work for the interpreter thread (exports), run by serve_pending.
    std::mutex tasks_mutex;
    std::deque<std::function<void()>> tasks;
    void run_on_interpreter(std::function<void()> task);

    // The dialog being asked and its answer, once the page sent it.
    std::mutex answer_mutex;
    std::condition_variable answer_ready;
    std::uint64_t dialog_id = 0; // 0: none open
    std::optional<graphics::DialogAnswer> answer;
    // false when no dialog `id` waits or the answer does not parse
    bool give_answer(std::uint64_t id, graphics::DialogAnswer a);

    void serve_pending();
    void install_routes();
};

// What the page sends, checked field by field: an event, or a dialog
// answer with the id of its dialog (a file path resolved inside root);
// nullopt when malformed, with the reason in why for an answer.
std::optional<graphics::Event> decode_event(const std::string &body);
std::optional<graphics::DialogAnswer> decode_answer(const std::string &body, const std::string &root,
                                                    std::uint64_t &id, std::string &why);

// The file chooser's confinement: the real path of `relative` (a path
// inside root, "" for root itself) when it stays inside root through
// every link, else nullopt.  `must_exist` false allows a new last name.
std::optional<std::string> path_inside(const std::string &root, const std::string &relative,
                                       bool must_exist);
// The folder's entries as JSON {"dir": relative, "entries": [{name, dir}]}
// leaving out links that lead outside root; nullopt when dir is refused.
std::optional<std::string> list_folder(const std::string &root, const std::string &relative);
// A real path inside root as the path relative to it ("" for root).
std::string relative_to(const std::string &root, const std::string &real);
// Where a file dialog starts, relative to root: the directory asked for
// (relative to the working directory or absolute) when it lies inside
// root, else root itself.
std::string chooser_start(const std::string &root, const std::string &directory);

// The page's files.
extern const char page_html[];
extern const char page_js[];
extern const char page_css[];

} // namespace vembra::gui
