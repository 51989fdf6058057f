// Fuzz target: the language with the built plug-ins loaded, so that input
// reaches the max-plus gateways, the table functions, mpfunction and the
// file builtins.  Files are confined to a scratch folder, which tempdir()
// names and which is emptied after every input; work is bounded as in
// fuzz_parser.  Only VemError may come out; a crash, a leak or a hang is a
// fault.
#include "host/libvembra.h"
#include "host/vembra_files.h"
#include "vembra/core/host_call.h"
#include "vembra/lang/interp.h"
#include "vembra/lang/values.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <new>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::string scratch;
std::int64_t default_stack = 0;

void empty_scratch() {
    DIR *d = opendir(scratch.c_str());
    if (d == nullptr) return;
    while (dirent *e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            unlink((scratch + "/" + e->d_name).c_str());
    closedir(d);
}

// A watchdog raises the host's interrupt flag when one input runs past
// its budget: a long but legitimate computation (Karp's table of a
// million nodes) then ends as the user's Ctrl-C ends it, through the
// interrupt paths, instead of stopping the fuzzer with a timeout.
using Clock = std::chrono::steady_clock;
std::atomic<std::int64_t> deadline_ns{0}; // 0: no input running
constexpr auto input_budget = std::chrono::seconds(2);

void watch() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::int64_t d = deadline_ns.load();
        if (d != 0 && Clock::now().time_since_epoch().count() > d && deadline_ns.compare_exchange_strong(d, 0))
            vembra_request_interrupt();
    }
}

void remove_scratch() {
    empty_scratch();
    rmdir(scratch.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    using namespace vembra;
    lang::set_max_elements(1 << 15);
    char name[] = "/tmp/fuzz_language_XXXXXX";
    if (mkdtemp(name) == nullptr || vembra_set_file_root(name) != 0) {
        std::perror("fuzz_language: scratch folder");
        std::exit(1);
    }
    scratch = name;
    std::atexit(remove_scratch);
    setenv("TMPDIR", name, 1);
    try {
        for (const std::string &p : load_plugins(VEMBRA_FUZZ_PLUGIN_DIR))
            std::fprintf(stderr, "fuzz_language: plug-in %s loaded\n", p.c_str());
    } catch (const VemError &e) {
        std::fprintf(stderr, "fuzz_language: %s\n", e.message.c_str());
        std::exit(1);
    }
    default_stack = stack_size();
    std::thread(watch).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace vembra;
    using namespace vembra::lang;
    // Settings a previous input may have changed.
    iop_.display_maxc = 10;
    iop_.display_mode = 1;
    iop_.line_length = 80;
    iop_.display_lines = 0;
    if (stack_size() != default_stack) set_stack_size(default_stack);

    Interpreter in;
    in.set_step_limit(2000);
    ConsoleCapture quiet;
    deadline_ns = (Clock::now() + input_budget).time_since_epoch().count();
    try {
        in.run_source(std::string(reinterpret_cast<const char *>(data), size), "fuzz");
    } catch (const VemError &) {
    } catch (const ExitRequest &) {
    } catch (const std::bad_alloc &) {
    }
    deadline_ns = 0;
    vembra_take_interrupt();
    empty_scratch();
    return 0;
}
