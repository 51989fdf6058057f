// main.cpp -- the vembra program: vembra [options] [FILE.vem [args...]].
#include "interp.h"
#include "parser.h"
#include "repl.h"
#include "savefile.h"
#include "values.h"
#include "vembra/gui/live.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kUsage[] =
    "usage: vembra [--plugins DIR] [--gui[=PORT]] [-e CODE | FILE.vem [ARGS...]]\n"
    "\n"
    "  (no file)        interactive session (line editing and history)\n"
    "  FILE.vem ARGS    runs the file; ARGS are in the string row `args`\n"
    "  -e CODE          runs CODE\n"
    "  --plugins DIR    loads plug-ins from DIR (':'-separated list) instead of\n"
    "                   VEMBRA_PLUGINS or the build and install folders\n"
    "  --gui[=PORT]     serves the graphics windows to a browser on\n"
    "                   http://127.0.0.1:PORT/?token=... (printed), runs CODE or\n"
    "                   FILE, then keeps the session for the terminal\n"
    "  --help           this text\n"
    "\n"
    "A failed statement prints \"error N: message\"; a failed file or -e exits 1.\n";

#ifndef VEMBRA_BUILD_VEM_DIR
#define VEMBRA_BUILD_VEM_DIR ""
#endif
#ifndef VEMBRA_INSTALL_VEM_DIR
#define VEMBRA_INSTALL_VEM_DIR ""
#endif

// The graph window finds its help files under VEM; when the user has not
// set it, it names this installation (the build tree when run from there).
void set_vem_home() {
    // A VEM that is set but empty still counts as the user's choice.
    if (std::getenv("VEM"))
        return;
    std::string build = VEMBRA_BUILD_VEM_DIR;
    struct stat st;
    // The empty test keeps the probe from looking for /X11_defaults at the root of the file
    // system.
    bool in_build = !build.empty() && stat((build + "/X11_defaults").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    std::string home = in_build ? build : std::string(VEMBRA_INSTALL_VEM_DIR);
    // With no folder known, VEM stays unset rather than being set to an empty text.
    if (!home.empty())
        setenv("VEM", home.c_str(), 0);
}

bool run_script(vembra::lang::Interpreter &in, const std::string &file) {
    std::string text;
    // The file is read before run_protected() takes over, so a read error has to be caught and
    // printed here, in the same form.
    try {
        text = vembra::lang::read_whole_file(file, VEMBRA_SCRIPT_READ_LIMIT);
    } catch (const vembra::VemError &e) {
        std::fprintf(stderr, "error %d: %s\n", e.code, e.message.c_str());
        return false;
    }
    return in.run_protected(text, file);
}

// Statements from a pipe while the live window is served: the wait for
// input is a poll that lets the browser's events run every few
// milliseconds (a plain read would hold them until the next line).
int serve_piped(vembra::lang::Interpreter &in, vembra::gui::LiveWindow &live) {
    // `pending` holds bytes that do not yet end in a newline; `chunk` holds whole lines that do
    // not yet make a complete input.
    std::string pending, chunk;
    char buf[4096];
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        // Waits at most 5 ms. A timeout (0) or a failed poll (-1) skips the read and goes on to
        // the browser's events.
        int ready = poll(&p, 1, 5);
        if (ready > 0) {
            ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            // 0 is the end of the input and a negative value a read error; both leave the loop,
            // and what has been gathered is still run below.
            if (n <= 0)
                break;
            pending.append(buf, std::size_t(n));
            // One read may bring several lines or part of one: "a=1\nb=" runs the first line and
            // keeps "b=" until its newline comes.
            for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
                chunk += pending.substr(0, nl + 1);
                pending.erase(0, nl + 1);
                if (vembra::lang::needs_more_input(chunk))
                    continue;
                // The result is dropped on purpose of the loop: a failed statement has printed its
                // error and the next lines still run.
                in.run_protected(chunk, "");
                chunk.clear();
                // Into a pipe or file, stdout is fully buffered, so results would otherwise appear
                // late.
                std::fflush(stdout);
            }
        }
        // An error raised by a browser event is printed and the loop goes on. An ExitRequest is
        // not a VemError and passes through to main().
        try {
            live.serve_pending();
        } catch (const vembra::VemError &e) {
            std::fprintf(stderr, "error %d: %s\n", e.code, e.message.c_str());
        }
    }
    // The last line may lack its newline, and an unfinished input may still be waiting; both run
    // as one piece. If it fails the status is 1, and if only blanks are left it is 0.
    chunk += pending;
    if (chunk.find_first_not_of(" \t\r\n") != std::string::npos)
        return in.run_protected(chunk, "") ? 0 : 1;
    return 0;
}

} // namespace

// Reads the options, sets up the environment, plug-ins and interpreter, then runs the code, the
// file or a session. Returns 2 for a bad command line, 1 for a failure, or the status carried by
// an ExitRequest.
int main(int argc, char **argv) {
    using namespace vembra;
    std::string plugins, code, file;
    bool have_code = false;
    bool gui = false;
    int gui_port = 0;
    std::vector<std::string> script_args;
    for (int k = 1; k < argc; ++k) {
        std::string a = argv[k];
        // Once the file is known, every later word belongs to the script, even "--help"; vembra's
        // own options must come before it.
        if (!file.empty()) {
            script_args.push_back(a);
        } else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--plugins" || a == "-e") {
            if (k + 1 >= argc) {
                std::fprintf(stderr, "vembra: %s needs a value\n%s", a.c_str(), kUsage);
                return 2;
            }
            if (a == "-e") {
                code = argv[++k];
                // Kept apart from `code` so that an empty CODE still counts as given and does not
                // start a session.
                have_code = true;
            } else {
                plugins = argv[++k];
            }
        } else if (a == "--gui" || a.rfind("--gui=", 0) == 0) {
            gui = true;
            // "--gui=" is 6 characters long, so it is treated like a plain "--gui"; "--gui=8080"
            // is parsed from the 8.
            if (a.size() > 6) {
                char *end = nullptr;
                long p = std::strtol(a.c_str() + 6, &end, 10);
                // *end catches trailing text such as "80x" as well as a value with no digits; the
                // range test also catches numbers too big for a long, which strtol() clamps.
                if (*end || p < 1 || p > 65535) {
                    std::fprintf(stderr, "vembra: --gui=PORT needs a port from 1 to 65535\n");
                    return 2;
                }
                gui_port = int(p);
            }
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "vembra: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            // A lone "-" also lands here, as a file name.
            file = a;
        }
    }
    // Comes before the plug-ins, the interpreter and the window, so that all of them start with
    // VEM in place.
    set_vem_home();
    try {
        load_default_plugins(plugins);
    } catch (const VemError &e) {
        // The language works without plug-ins; max-plus values then fail.
        std::fprintf(stderr, "warning: %s\n", e.message.c_str());
    }
    lang::Interpreter in;
    // One row with a column per argument; `args` is defined even when there are none.
    Value argv_row = lang::string_matrix(1, std::int64_t(script_args.size()));
    for (size_t k = 0; k < script_args.size(); ++k) argv_row.strs[k] = script_args[k];
    in.set_variable("args", argv_row);
    // Declared after `in`, so it is destroyed first and the interpreter outlives the window.
    std::unique_ptr<gui::LiveWindow> live;
    if (gui) {
        try {
            gui::LiveOptions options;
            options.port = gui_port;
            live = std::make_unique<gui::LiveWindow>(options);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "vembra: --gui: %s\n", e.what());
            return 1;
        }
        std::printf("The windows are served on %s\n", live->address().c_str());
        // The address must be visible before CODE or FILE runs, which may take long.
        std::fflush(stdout);
    }
    try {
        bool ok = true;
        if (have_code) ok = in.run_protected(code, "");
        // CODE runs before FILE, and a failure in it skips the file.
        if (ok && !file.empty()) ok = run_script(in, file);
        // With a live window the program goes on to a session instead, even after a failure.
        if (!live && (have_code || !file.empty())) {
            std::fflush(stdout);
            return ok ? 0 : 1;
        }
        // Only piped input with a live window takes the polling loop; everything else goes to the
        // interactive session.
        if (live && !isatty(STDIN_FILENO))
            return serve_piped(in, *live);
        return lang::run_repl(in);
    } catch (const lang::ExitRequest &e) {
        // quit() ends here from CODE, FILE or either kind of session. Returning, rather than
        // calling exit(), lets the window and the interpreter be destroyed.
        std::fflush(stdout);
        return e.status;
    }
}
