// repl.cpp -- the read-eval-print loop.
#include "repl.h"

#include "idle.h"
#include "parser.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <readline/history.h>
#include <readline/readline.h>

namespace vembra::lang {

namespace {

void on_interrupt(int) { request_interrupt(); }

int idle_hook() {
    try {
        run_idle_handlers();
    } catch (const VemError &e) {
        std::fprintf(stderr, "error %d: %s\n", e.code, e.message.c_str());
    }
    return 0;
}

std::string history_path() {
    const char *home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.vembra_history" : std::string();
}

// One line from the terminal (readline) or from plain input; false at the end.
bool read_line(bool tty, const char *prompt, std::string &line) {
    if (tty) {
        char *s = readline(prompt);
        if (!s) return false;
        line = s;
        std::free(s);
        return true;
    }
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(char(c));
    }
    return any;
}

} // namespace

int run_repl(Interpreter &in) {
    bool tty = isatty(STDIN_FILENO) != 0;
    std::string hist = history_path();
    struct sigaction old {};
    if (tty) {
        // Ctrl-C stops the running statement, not the session.
        struct sigaction sa {};
        sa.sa_handler = on_interrupt;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &old);
        rl_event_hook = idle_hook;
        using_history();
        if (!hist.empty()) read_history(hist.c_str());
    }
    std::string chunk, line;
    int status = 0;
    while (true) {
        const char *prompt = chunk.empty() ? "--> " : "  > ";
        if (!read_line(tty, prompt, line)) break;
        chunk += line + "\n";
        if (needs_more_input(chunk)) continue;
        if (tty && line.find_first_not_of(" \t") != std::string::npos) {
            std::string entry = chunk.substr(0, chunk.size() - 1);
            add_history(entry.c_str());
        }
        clear_interrupt(); // a Ctrl-C typed at the prompt stops nothing
        try {
            in.run_protected(chunk, "");
        } catch (const ExitRequest &e) {
            status = e.status;
            chunk.clear();
            break;
        }
        chunk.clear();
        std::fflush(stdout);
    }
    if (!chunk.empty()) in.run_protected(chunk, ""); // input ended inside a block: report it
    if (tty) {
        sigaction(SIGINT, &old, nullptr);
        if (!hist.empty()) write_history(hist.c_str());
        std::fputs("\n", stdout);
    }
    return status;
}

} // namespace vembra::lang
