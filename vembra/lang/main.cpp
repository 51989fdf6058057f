// main.cpp -- the vembra program: vembra [options] [FILE.vem [args...]].
#include "interp.h"
#include "repl.h"
#include "savefile.h"
#include "values.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace {

const char kUsage[] =
    "usage: vembra [--plugins DIR] [-e CODE | FILE.vem [ARGS...]]\n"
    "\n"
    "  (no file)        interactive session (line editing and history)\n"
    "  FILE.vem ARGS    runs the file; ARGS are in the string row `args`\n"
    "  -e CODE          runs CODE\n"
    "  --plugins DIR    loads plug-ins from DIR (':'-separated list) instead of\n"
    "                   VEMBRA_PLUGINS or the build and install folders\n"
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
    if (std::getenv("VEM"))
        return;
    std::string build = VEMBRA_BUILD_VEM_DIR;
    struct stat st;
    bool in_build = !build.empty() && stat((build + "/X11_defaults").c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    std::string home = in_build ? build : std::string(VEMBRA_INSTALL_VEM_DIR);
    if (!home.empty())
        setenv("VEM", home.c_str(), 0);
}

bool run_script(vembra::lang::Interpreter &in, const std::string &file) {
    std::string text;
    try {
        text = vembra::lang::read_whole_file(file, VEMBRA_SCRIPT_READ_LIMIT);
    } catch (const vembra::VemError &e) {
        std::fprintf(stderr, "error %d: %s\n", e.code, e.message.c_str());
        return false;
    }
    return in.run_protected(text, file);
}

} // namespace

int main(int argc, char **argv) {
    using namespace vembra;
    std::string plugins, code, file;
    bool have_code = false;
    std::vector<std::string> script_args;
    for (int k = 1; k < argc; ++k) {
        std::string a = argv[k];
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
                have_code = true;
            } else {
                plugins = argv[++k];
            }
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "vembra: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            file = a;
        }
    }
    set_vem_home();
    try {
        load_default_plugins(plugins);
    } catch (const VemError &e) {
        // The language works without plug-ins; max-plus values then fail.
        std::fprintf(stderr, "warning: %s\n", e.message.c_str());
    }
    lang::Interpreter in;
    Value argv_row = lang::string_matrix(1, std::int64_t(script_args.size()));
    for (size_t k = 0; k < script_args.size(); ++k) argv_row.strs[k] = script_args[k];
    in.set_variable("args", argv_row);
    try {
        bool ok = true;
        if (have_code) ok = in.run_protected(code, "");
        if (ok && !file.empty()) ok = run_script(in, file);
        if (have_code || !file.empty()) {
            std::fflush(stdout);
            return ok ? 0 : 1;
        }
        return lang::run_repl(in);
    } catch (const lang::ExitRequest &e) {
        std::fflush(stdout);
        return e.status;
    }
}
