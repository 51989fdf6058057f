// repl.cpp -- the read-eval-print loop.
#include "repl.h"

#include "host/libvembra.h"
#include "idle.h"
#include "parser.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/select.h>
#include <unistd.h>

#include <readline/history.h>
#include <readline/readline.h>

namespace vembra::lang {

namespace {

const char kGreeting[] = "vembra: help() lists the functions by group, help(\"name\") shows one; quit() ends.\n";

// Set while the prompt waits; a Ctrl-C during a statement ends the line
// the terminal echoed "^C" on, so that the error starts a line of its own.
volatile std::sig_atomic_t g_at_prompt = 0;

void on_interrupt(int) {
    request_interrupt();
    if (!g_at_prompt) (void)!write(STDOUT_FILENO, "\n", 1);
}

void run_idle() {
    try {
        run_idle_handlers();
    } catch (const VemError &e) {
        std::fprintf(stderr, "error %d: %s\n", e.code, e.message.c_str());
    }
}

std::string history_path() {
    const char *home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.vembra_history" : std::string();
}

enum class Read { line, end, interrupted };

// The line readline hands over once Return is pressed.
struct Pending {
    std::string *line = nullptr;
    bool done = false, end = false;
} g_pending;

void on_line(char *s) {
    if (s) {
        *g_pending.line = s;
        std::free(s);
    } else {
        g_pending.end = true;
    }
    g_pending.done = true;
    rl_callback_handler_remove();
}

// One line from the terminal.  Readline's callback form, so that the wait
// is a select() that Ctrl-C interrupts: the typed text is then dropped (as
// shells do) instead of being kept for the next line.  The idle handlers
// run while the prompt waits.
Read read_terminal_line(const char *prompt, std::string &line) {
    line.clear();
    clear_interrupt(); // a Ctrl-C that came as the last statement ended stopped nothing

    g_pending = Pending{&line};
    rl_callback_handler_install(prompt, on_line);
    g_at_prompt = 1;
    struct AtPrompt {
        ~AtPrompt() { g_at_prompt = 0; }
    } at_prompt;
    while (!g_pending.done) {
        fd_set in;
        FD_ZERO(&in);
        FD_SET(STDIN_FILENO, &in);
        // A live window's events (a drag) run between waits: short ones then.
        timeval wait{0, have_idle_handlers() ? 5000 : 100000};
        const int ready = select(STDIN_FILENO + 1, &in, nullptr, nullptr, &wait);
        if (vembra_take_interrupt()) {
            rl_free_line_state();
            rl_callback_sigcleanup();
            rl_replace_line("", 0);
            rl_point = rl_end = 0;
            rl_callback_handler_remove();
            std::fputs("^C\n", stdout);
            std::fflush(stdout);
            return Read::interrupted;
        }
        if (ready < 0 && errno != EINTR) {
            rl_callback_handler_remove();
            return Read::end;
        }
        if (ready > 0)
            rl_callback_read_char();
        else
            run_idle();
    }
    return g_pending.end ? Read::end : Read::line;
}

// One line of plain input; false at its end.
bool read_plain_line(std::string &line) {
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
    const bool tty = isatty(STDIN_FILENO) != 0;
    std::string hist = history_path();
    struct sigaction old {};
    if (tty) {
        // Ctrl-C stops the running statement, not the session; at the
        // prompt it drops the typed line.  Readline keeps out of it.
        struct sigaction sa {};
        sa.sa_handler = on_interrupt;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, &old);
        rl_catch_signals = 0;
        using_history();
        if (!hist.empty()) read_history(hist.c_str());
        std::fputs(kGreeting, stdout);
    }
    std::string chunk, line;
    int status = 0;
    bool quit = false;
    while (!quit) {
        const char *prompt = chunk.empty() ? "--> " : "  > ";
        if (tty) {
            const Read r = read_terminal_line(prompt, line);
            if (r == Read::end) break;
            if (r == Read::interrupted) {
                chunk.clear(); // an open block goes too: back to the main prompt
                continue;
            }
        } else if (!read_plain_line(line)) {
            break;
        }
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
            quit = true;
        }
        chunk.clear();
        std::fflush(stdout);
    }
    if (!chunk.empty()) {
        // Input ended inside a block: say why it did not run, and fail.
        in.run_protected(chunk, "");
        status = 1;
    }
    if (tty) {
        sigaction(SIGINT, &old, nullptr);
        if (!hist.empty()) write_history(hist.c_str());
        std::fputs("\n", stdout);
    }
    return status;
}

} // namespace vembra::lang
