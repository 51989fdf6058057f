// The host's line output: every unit is the console, written through
// vembra::console_write so that displays can be captured and stopped.
#include "host/vembra_numerics.h"
#include "vembra/core/host_call.h"

#include <string>

namespace {

// Lines basout_ may still write; negative: no limit.
int lines_left = -1;

} // namespace

extern "C" void outlimit_(int *lines) { lines_left = *lines < 0 ? -1 : *lines; }

extern "C" int basout_(int *io, int *, char *string, unsigned long len) {
    if (lines_left == 0) {
        *io = -1;
        return 0;
    }
    if (lines_left > 0)
        --lines_left;
    unsigned long n = len;
    while (n > 0 && (string[n - 1] == ' ' || string[n - 1] == '\0'))
        --n;
    std::string line(string, n);
    line += '\n';
    try {
        vembra::console_write(line);
    } catch (...) {
        // The console never stops the caller with an exception: report
        // the display as stopped instead.
        *io = -1;
        return 0;
    }
    *io = 0;
    return 0;
}

extern "C" int blktit_(int *lunit, int *c1, int *c2, int *io) {
    std::string title = " column " + std::to_string(*c1);
    if (*c2 != *c1)
        title += " to " + std::to_string(*c2);
    char blank[] = " ";
    basout_(io, lunit, blank, 1);
    if (*io == -1)
        return 0;
    basout_(io, lunit, title.data(), title.size());
    if (*io == -1)
        return 0;
    basout_(io, lunit, blank, 1);
    return 0;
}
