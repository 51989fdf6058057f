// live_state.cpp -- the mirror of the windows and the change log.
#include "vembra/gui/live_state.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace vembra::gui {

namespace {
// The log keeps the changes a slow page may still fetch; a page further
// behind starts again from a snapshot.
constexpr std::size_t log_byte_limit = 64u << 20;
constexpr std::size_t log_count_limit = 1u << 20;
// One answer of the stream holds at most this much.
constexpr std::size_t batch_byte_limit = 4u << 20;
constexpr auto wake_interval = std::chrono::milliseconds(4);
// A stream that got no wake looks again after this long, so a change not announced is still found
// soon.
constexpr auto wait_slice = std::chrono::milliseconds(20);

// One drawing of a JSON list.
void drawing(std::string &out, std::uint64_t id, const std::string &tail) {
    out += out.back() == '[' ? "{\"id\":" : ",{\"id\":";
    out += std::to_string(id);
    out += tail;
}
} // namespace

// Gives the message the next number; callers hold mutex_. log_[k] holds number first_seq_ + k, so
// each one dropped at the front moves first_seq_ by one. The newest message stays even when it
// alone is over the byte limit.
void LiveState::push(std::string message) {
    log_bytes_ += message.size();
    log_.push_back(std::make_shared<const std::string>(std::move(message)));
    ++next_seq_;
    while (log_.size() > 1 && (log_bytes_ > log_byte_limit || log_.size() > log_count_limit)) {
        log_bytes_ -= log_.front()->size();
        log_.pop_front();
        ++first_seq_;
    }
}

// Writes a run of kept drawings as one message: id 40, from 0, n 3 says that drawings 40 to 42 are
// the old ones 0 to 2. It must go in before another message is pushed or a number is read, or the
// log would be out of order.
void LiveState::seal_run() {
    if (run_.n == 0)
        return;
    push("{\"k\":\"keep\",\"w\":" + std::to_string(run_.window) + ",\"id\":" + std::to_string(run_.id) +
         ",\"from\":" + std::to_string(run_.from) + ",\"n\":" + std::to_string(run_.n) + "}");
    run_ = KeptRun{};
}

void LiveState::note_change(bool &wake) {
    // A redraw of a large window is thousands of changes: waking the
    // streams for each would make them fight the interpreter for the lock.
    auto now = std::chrono::steady_clock::now();
    wake = now - last_wake_ > wake_interval;
    if (wake)
        last_wake_ = now;
    unsent_ = !wake;
}

void LiveState::append(std::string message, bool &wake) {
    seal_run();
    push(std::move(message));
    note_change(wake);
}

void LiveState::publish(std::string message) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        append(std::move(message), wake);
    }
    if (wake)
        changed_.notify_all();
}

void LiveState::flush() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        seal_run();
        if (!unsent_)
            return;
        unsent_ = false;
        last_wake_ = std::chrono::steady_clock::now();
    }
    changed_.notify_all();
}

void LiveState::set_window(int window, std::string meta) {
    std::lock_guard<std::mutex> lock(mutex_);
    windows_[window].meta = std::move(meta);
}

// Finds an old drawing with this very text at next_old or later, or returns old.size(). Trying the
// next one first makes a redraw in the same order cheap; the index over the texts is built at the
// first miss and kept for later ones.
std::size_t LiveState::WindowMirror::match(const std::string &tail) {
    if (next_old < old.size() && *old[next_old] == tail)
        return next_old;
    if (old_at.empty())
        for (std::size_t k = next_old; k < old.size(); ++k)
            old_at[*old[k]].push_back(k);
    auto it = old_at.find(tail);
    if (it == old_at.end())
        return old.size();
    // The index may still hold places already passed; its lists are ascending, so the search skips
    // to the first one from next_old on.
    auto at = std::lower_bound(it->second.begin(), it->second.end(), next_old);
    return at == it->second.end() ? old.size() : *at;
}

void LiveState::add_drawing(int window, std::uint64_t id, std::string tail) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        WindowMirror &w = windows_[window];
        std::size_t j = w.match(tail);
        if (j < w.old.size()) {
            w.drawings.emplace_hint(w.drawings.end(), id, w.old[j]);
            // The run grows only when both the id and the old place follow on: with id 40, from 0
            // and n 3 that is id 43 at place 3.
            bool extends = run_.n && run_.window == window && run_.id + run_.n == id && run_.from + run_.n == j;
            if (!extends) {
                seal_run();
                run_ = KeptRun{window, id, j, 0};
            }
            ++run_.n;
            // Old drawings passed over are given up, so the places matched only go up between two
            // clears.
            w.next_old = j + 1;
            if (w.next_old == w.old.size()) { // every later drawing is new
                w.old_at.clear();
                w.old.clear();
                w.next_old = 0;
            }
            note_change(wake);
        } else {
            std::string message = "{\"k\":\"add\",\"w\":" + std::to_string(window) + ",\"d\":{\"id\":" +
                                  std::to_string(id) + tail + "}";
            w.drawings.emplace_hint(w.drawings.end(), id, std::make_shared<const std::string>(std::move(tail)));
            append(std::move(message), wake);
        }
    }
    if (wake)
        changed_.notify_all();
}

void LiveState::remove_drawing(int window, std::uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(window);
    if (it != windows_.end())
        it->second.drawings.erase(id);
}

void LiveState::clear_window(int window) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        WindowMirror &w = windows_[window];
        w.old.clear();
        w.old_at.clear();
        w.next_old = 0;
        // The pointers move over without copying the texts, in the order of the mirror, which is
        // what the places in keep messages count.
        for (auto &entry : w.drawings)
            w.old.push_back(std::move(entry.second));
        w.drawings.clear();
        append("{\"k\":\"redo\",\"w\":" + std::to_string(window) + "}", wake);
    }
    if (wake)
        changed_.notify_all();
}

void LiveState::close_window(int window) {
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.erase(window);
}

bool LiveState::has_window(int window) {
    std::lock_guard<std::mutex> lock(mutex_);
    return windows_.count(window) != 0;
}

void LiveState::set_dialog(std::string dialog) {
    std::lock_guard<std::mutex> lock(mutex_);
    dialog_ = std::move(dialog);
}

std::string LiveState::snapshot() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The mirror already has the run's drawings, so the run must be numbered before seq is taken,
    // or a page would get them again as a change.
    seal_run();
    std::string out = "{\"seq\":" + std::to_string(next_seq_ - 1) + ",\"windows\":[";
    bool first = true;
    for (const auto &[number, w] : windows_) {
        if (!first)
            out += ',';
        first = false;
        // "old": what the last clear removed, which later drawings keep
        out += "{\"meta\":" + w.meta + ",\"drawings\":[";
        for (const auto &[id, tail] : w.drawings)
            drawing(out, id, *tail);
        out += "],\"old\":[";
        // Old drawings have lost their ids; 0 fills the field and their place in the list is what
        // counts.
        for (const Tail &tail : w.old)
            drawing(out, 0, *tail);
        out += "]}";
    }
    out += "],\"dialog\":" + (dialog_.empty() ? std::string("null") : dialog_) + "}";
    return out;
}

bool LiveState::changes_after(std::uint64_t &seq, int wait_ms, std::string &out) {
    std::vector<std::shared_ptr<const std::string>> taken;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // News, or a number never given.  Changes the streams were not
        // woken for (see publish) are found by the next slice.
        auto ready = [&] { return stopped_ || next_seq_ - 1 != seq || run_.n; };
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
        while (!ready() && std::chrono::steady_clock::now() < until)
            changed_.wait_for(lock, wait_slice, ready);
        seal_run();
        // False when stopped, when the message after seq has been dropped, or when seq was never
        // given. With nothing new after the wait the answer is true and an empty list.
        if (stopped_ || seq + 1 < first_seq_ || seq >= next_seq_)
            return false;
        std::size_t bytes = 0;
        // The limit is tested before each message, so one larger than it still goes out and a
        // reader cannot get stuck on it.
        while (seq + 1 < next_seq_ && bytes < batch_byte_limit) {
            taken.push_back(log_[std::size_t(seq + 1 - first_seq_)]);
            bytes += taken.back()->size() + 1;
            ++seq;
        }
    }
    // Joined outside the lock: the shared pointers keep the texts alive even if the log drops them
    // meanwhile.
    out = "[";
    for (const auto &m : taken) {
        if (out.size() > 1)
            out += ',';
        out += *m;
    }
    out += ']';
    return true;
}

void LiveState::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

} // namespace vembra::gui
