// Fuzz target: any input is parsed, then run by a fresh interpreter with
// bounded work (statements, value sizes) and no access to files.  Only
// VemError may come out; a crash, a leak or a hang is a fault.
#include "host/libvembra.h"
#include "vembra/core/host_call.h"
#include "vembra/lang/interp.h"
#include "vembra/lang/parser.h"
#include "vembra/lang/values.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace vembra;
    using namespace vembra::lang;
    static const bool once = [] {
        set_max_elements(1 << 15);
        return true;
    }();
    (void)once;
    std::string src(reinterpret_cast<const char *>(data), size);
    try {
        parse_program(src);
    } catch (const VemError &) {
    }
    (void)needs_more_input(src);

    // Display words a previous input may have changed.
    iop_.display_maxc = 10;
    iop_.display_mode = 1;
    iop_.line_length = 80;
    iop_.display_lines = 0;
    Interpreter in;
    in.set_step_limit(2000);
    in.set_files_allowed(false);
    ConsoleCapture quiet;
    try {
        in.run_source(src, "fuzz");
    } catch (const VemError &) {
    } catch (const ExitRequest &) {
    } catch (const std::bad_alloc &) {
    }
    return 0;
}
