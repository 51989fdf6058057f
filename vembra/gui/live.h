// live.h -- the live window: the host's windows served to a browser on
// the loopback interface (vembra --gui).
//
// The server runs on threads of its own; everything that touches the
// windows runs on the interpreter thread, through the idle handlers (at
// the REPL prompt and between statements) and while a dialog waits.
#pragma once

#include <memory>
#include <string>

namespace vembra::gui {

struct LiveOptions {
    int port = 0;           // 0: any free port
    std::string root;       // the file chooser's tree; empty: the working directory
    std::string token;      // empty: a fresh random one (tests may fix it)
};

class LiveWindow {
  public:
    // Starts serving and puts the live front end in place; throws
    // std::runtime_error with a reason when it cannot.
    explicit LiveWindow(const LiveOptions &options);
    // Restores the scripted front end and stops the server.
    ~LiveWindow();
    LiveWindow(const LiveWindow &) = delete;
    LiveWindow &operator=(const LiveWindow &) = delete;

    int port() const;
    const std::string &token() const;
    // http://127.0.0.1:PORT/?token=...
    std::string address() const;
    // Runs what the browser asked for (events, exports); the idle handler
    // calls this, tests may too.
    void serve_pending();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

// A token of 32 hex digits from the system's random source; throws
// std::runtime_error when the source cannot be read.
std::string random_token();
// Constant-time comparison of a given token with the expected one.
bool token_matches(const std::string &given, const std::string &expected);

} // namespace vembra::gui
