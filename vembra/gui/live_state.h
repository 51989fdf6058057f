// live_state.h -- what the browser is told: a mirror of every window (the
// snapshot a new page starts from) and the numbered log of changes since,
// which the event stream sends.  Written on the interpreter thread, read
// by the server's threads; one mutex guards both.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vembra::gui {

class LiveState {
  public:
    // Appends one change (a JSON object).  The streams are woken at most
    // every few milliseconds while changes pour in, and by flush.
    void publish(std::string message);
    void flush();

    // The mirror, updated with publish by the front end.
    void set_window(int window, std::string meta);
    // `message` joins the log and the drawing it holds from `start` (up
    // to its closing brace) the mirror, in one step.
    void add_drawing(int window, std::uint64_t id, std::string message, std::size_t start);
    void remove_drawing(int window, std::uint64_t id);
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
    struct Shown {
        std::shared_ptr<const std::string> message; // an "add" of the log
        std::size_t start;                          // where its drawing begins
    };
    struct WindowMirror {
        std::string meta;
        std::map<std::uint64_t, Shown> drawings; // ids grow in drawing order
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<int, WindowMirror> windows_;
    std::string dialog_;
    void append(std::string message, bool &wake); // with mutex_ held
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
