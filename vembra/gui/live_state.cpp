// live_state.cpp -- the mirror of the windows and the change log.
#include "vembra/gui/live_state.h"

#include <chrono>

namespace vembra::gui {

namespace {
// The log keeps the changes a slow page may still fetch; a page further
// behind starts again from a snapshot.
constexpr std::size_t log_byte_limit = 64u << 20;
constexpr std::size_t log_count_limit = 1u << 20;
// One answer of the stream holds at most this much.
constexpr std::size_t batch_byte_limit = 4u << 20;
} // namespace

void LiveState::publish(std::string message) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_bytes_ += message.size();
        log_.push_back(std::move(message));
        ++next_seq_;
        while (log_.size() > 1 && (log_bytes_ > log_byte_limit || log_.size() > log_count_limit)) {
            log_bytes_ -= log_.front().size();
            log_.pop_front();
            ++first_seq_;
        }
    }
    changed_.notify_all();
}

void LiveState::set_window(int window, std::string meta) {
    std::lock_guard<std::mutex> lock(mutex_);
    windows_[window].meta = std::move(meta);
}

void LiveState::add_drawing(int window, std::uint64_t id, std::string drawing) {
    std::lock_guard<std::mutex> lock(mutex_);
    windows_[window].drawings[id] = std::move(drawing);
}

void LiveState::remove_drawing(int window, std::uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(window);
    if (it != windows_.end())
        it->second.drawings.erase(id);
}

void LiveState::clear_window(int window) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = windows_.find(window);
    if (it != windows_.end())
        it->second.drawings.clear();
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
    std::string out = "{\"seq\":" + std::to_string(next_seq_ - 1) + ",\"windows\":[";
    bool first = true;
    for (const auto &[number, w] : windows_) {
        if (!first)
            out += ',';
        first = false;
        out += "{\"meta\":" + w.meta + ",\"drawings\":[";
        bool first_drawing = true;
        for (const auto &entry : w.drawings) {
            if (!first_drawing)
                out += ',';
            first_drawing = false;
            out += entry.second;
        }
        out += "]}";
    }
    out += "],\"dialog\":" + (dialog_.empty() ? std::string("null") : dialog_) + "}";
    return out;
}

bool LiveState::changes_after(std::uint64_t &seq, int wait_ms, std::string &out) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(wait_ms),
                      [&] { return stopped_ || next_seq_ - 1 != seq; }); // news, or a number never given
    if (stopped_ || seq + 1 < first_seq_ || seq >= next_seq_)
        return false;
    out = "[";
    while (seq + 1 < next_seq_ && out.size() < batch_byte_limit) {
        if (out.size() > 1)
            out += ',';
        out += log_[std::size_t(seq + 1 - first_seq_)];
        ++seq;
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
