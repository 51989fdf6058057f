// live_state.h -- what the browser is told: a mirror of every window (the
// snapshot a new page starts from) and the numbered log of changes since,
// which the event stream sends.  Written on the interpreter thread, read
// by the server's threads; one mutex guards both.
//
// A clear followed by drawings equal to those it removed (a redraw) is
// sent as runs of the old drawings kept under their new ids ("keep"),
// with only the new ones sent whole: a redraw that changes little then
// sends little.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vembra::gui {

class LiveState {
  public:
    // Appends one change (a JSON object).  The streams are woken at most
    // every few milliseconds while changes pour in, and by flush.
    void publish(std::string message);
    void flush();

    // The mirror, updated with publish by the front end.
    void set_window(int window, std::string meta);
    // A drawing: `tail` is its JSON object after the id (from the comma
    // after the id to the closing brace).  Sent whole, or as kept when a
    // clear removed an equal one not yet drawn again.
    void add_drawing(int window, std::uint64_t id, std::string tail);
    void remove_drawing(int window, std::uint64_t id);
    // Sends "redo": the window's drawings become the old list that the
    // next ones are matched against.
    void clear_window(int window);
    void close_window(int window);
    bool has_window(int window);
    void set_dialog(std::string dialog); // "" when none is open

    // {"seq": N, "windows": [...], "dialog": ...}: the state after change N.
    std::string snapshot();
    // The changes after `seq` as a JSON array, waiting up to `wait_ms` for
    // one; seq moves past them.  false when `seq` is older than the log
    // keeps (the page must start again from a snapshot) or the state stops.
    bool changes_after(std::uint64_t &seq, int wait_ms, std::string &out);
    void stop();

  private:
    using Tail = std::shared_ptr<const std::string>; // shared by a kept drawing
    struct WindowMirror {
        std::string meta;
        std::map<std::uint64_t, Tail> drawings; // ids grow in drawing order
        // Since the last clear: the drawings it removed, the first of them
        // a new drawing may still match, and where each tail is (made at
        // the first drawing that does not match the next old one).
        std::vector<Tail> old;
        std::size_t next_old = 0;
        std::unordered_map<std::string_view, std::vector<std::size_t>> old_at;
        // the old drawing equal to tail from next_old on, or old.size()
        std::size_t match(const std::string &tail);
    };
    // Kept drawings not in the log yet: n drawings from `from` of the old
    // list under the ids from `id` on.  The log gets them as one change
    // before any other, and whenever it is read.
    struct KeptRun {
        int window = 0;
        std::uint64_t id = 0;
        std::size_t from = 0, n = 0;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, WindowMirror> windows_;
    std::string dialog_;
    KeptRun run_;
    // with mutex_ held: the log grows by run_ (if any) and message
    void append(std::string message, bool &wake);
    void seal_run();
    void push(std::string message);
    void note_change(bool &wake);
    // Entries are shared so a stream copies them out of the lock.
    std::deque<std::shared_ptr<const std::string>> log_;
    std::size_t log_bytes_ = 0;
    std::uint64_t first_seq_ = 1; // the number of log_.front()
    std::uint64_t next_seq_ = 1;
    bool stopped_ = false;
    bool unsent_ = false; // changes the streams were not woken for
    std::chrono::steady_clock::time_point last_wake_{};
};

} // namespace vembra::gui
