// live.cpp -- starting and stopping the live window, its token, and the
// work it hands to the interpreter thread.
#include "vembra/gui/live_impl.h"

#include "vembra/lang/idle.h"

#include <httplib.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <sys/random.h>

namespace vembra::gui {

// Sets up the live window in an order that matters: root and token first, then the bound port, the
// server thread, the front end and last the idle handler. Work for the interpreter goes into the
// task queue and a dialog's answer into its slot, each under its own mutex; serve_pending runs the
// queue, then the graphics events, and flushes the state. The destructor cuts off the
// interpreter's side before it stops the server.
std::string random_token() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on until all 16 are there.
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("cannot read the system's random source");
        }
        got += std::size_t(n);
    }
    static const char hex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += hex[b >> 4];
        token += hex[b & 15];
    }
    return token;
}

bool token_matches(const std::string &given, const std::string &expected) {
    // Every byte of the expected token is compared, whatever differs first.
    unsigned diff = given.size() != expected.size();
    for (std::size_t k = 0; k < expected.size(); ++k) {
        // A given token that is too short is padded with zeros, so the loop's length depends on
        // the expected one alone; the size test in diff still refuses it.
        unsigned char g = k < given.size() ? static_cast<unsigned char>(given[k]) : 0;
        diff |= g ^ static_cast<unsigned char>(expected[k]);
    }
    return diff == 0 && !expected.empty();
}

void LiveWindow::Impl::run_on_interpreter(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(tasks_mutex);
    tasks.push_back(std::move(task));
}

bool LiveWindow::Impl::give_answer(std::uint64_t id, graphics::DialogAnswer a) {
    {
        std::lock_guard<std::mutex> lock(answer_mutex);
        // The first answer wins: a second one for the same dialog, or one for a dialog already
        // over, gets false.
        if (id == 0 || dialog_id != id || answer)
            return false;
        answer = std::move(a);
    }
    answer_ready.notify_all();
    return true;
}

void LiveWindow::Impl::serve_pending() {
    std::deque<std::function<void()>> now;
    {
        std::lock_guard<std::mutex> lock(tasks_mutex);
        // Taken out under the lock but run without it, so a task may queue another; that one waits
        // for the next call.
        now.swap(tasks);
    }
    for (auto &task : now)
        task();
    graphics::run_pending_events();
    state.flush(); // what the events and the statements before changed
}

LiveWindow::LiveWindow(const LiveOptions &options) : impl_(std::make_unique<Impl>()) {
    Impl &m = *impl_;
    m.options = options;
    char real[PATH_MAX];
    std::string root = options.root.empty() ? "." : options.root;
    if (!realpath(root.c_str(), real))
        throw std::runtime_error("cannot serve the files of '" + root + "'");
    m.root = real;
    if (m.options.token.empty())
        m.options.token = random_token();
    m.server = std::make_unique<httplib::Server>();
    m.install_routes();
    // Binding here, before the thread starts, makes the port known and lets a failure throw with
    // no thread to join.
    m.port = options.port > 0 ? (m.server->bind_to_port("127.0.0.1", options.port) ? options.port : -1)
                              : m.server->bind_to_any_port("127.0.0.1");
    if (m.port <= 0)
        throw std::runtime_error("cannot listen on 127.0.0.1" +
                                 (options.port > 0 ? ":" + std::to_string(options.port) : std::string()));
    m.thread = std::thread([&m] { m.server->listen_after_bind(); });
    graphics::set_front_end(&m.front_end);
    m.front_end.publish_all();
    m.idle_id = lang::add_idle_handler([&m] { m.serve_pending(); });
}

LiveWindow::~LiveWindow() {
    Impl &m = *impl_;
    lang::remove_idle_handler(m.idle_id);
    graphics::set_front_end(nullptr);
    // Wakes streams waiting in changes_after, which could otherwise hold up the server's stop
    // until their wait ran out.
    m.state.stop();
    m.server->stop();
    if (m.thread.joinable())
        m.thread.join();
}

int LiveWindow::port() const { return impl_->port; }
const std::string &LiveWindow::token() const { return impl_->options.token; }
std::string LiveWindow::address() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + "/?token=" + impl_->options.token;
}
void LiveWindow::serve_pending() { impl_->serve_pending(); }

} // namespace vembra::gui
