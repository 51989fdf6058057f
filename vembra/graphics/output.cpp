// output.cpp -- copy, print and export of a window, the temporary
// directory, and winsystem.
#include "vembra/graphics/output.h"

#include "host/vembra_files.h"
#include "host/vembra_graphics.h"
#include "vembra/graphics/front_end.h"
#include "vembra/graphics/render.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

using namespace vembra::graphics;

namespace {

Clipboard board;

constexpr std::size_t help_read_limit = 1 << 20;

bool picture(int window, PictureFormat format, std::string &out, std::string &error) {
    const Window *w = find_window(window);
    if (!w) {
        error = "no window " + std::to_string(window);
        return false;
    }
    return render_window(*w, format, out, error);
}

int copy(int window, bool with_svg) {
    std::string svg, png, error;
    if ((with_svg && !picture(window, PictureFormat::Svg, svg, error)) ||
        !picture(window, PictureFormat::Png, png, error)) {
        front_end().note("Copy: " + error);
        return -1;
    }
    std::string said = "Copied window " + std::to_string(window) + " to the clipboard";
    board.svg = std::move(svg);
    board.png = std::move(png);
    // The copy is made: memory running out while telling so does not
    // turn it into a failure.
    try {
        front_end().clipboard_changed();
        front_end().note(said);
    } catch (const std::bad_alloc &) {
        service_failed();
    }
    return 0;
}

int print(int window) {
    static int printed = 0;
    std::string path = std::string(get_vem_tmp_dir()) + "/print-" + std::to_string(window) + "-" +
                       std::to_string(++printed) + ".pdf";
    std::string error;
    if (!export_window(window, path, error)) {
        front_end().note("Print: " + error);
        return -1;
    }
    front_end().note("Printed window " + std::to_string(window) + " to " + path);
    return 0;
}

std::string tmp_dir;

void remove_tmp_dir() {
    if (!tmp_dir.empty())
        rmdir(tmp_dir.c_str()); // only when empty: prints and handovers stay
}

std::string trim(const std::string &s) {
    std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

} // namespace

namespace vembra::graphics {

const Clipboard &clipboard() { return board; }
void clear_clipboard() { board = Clipboard{}; }

bool export_window(int window, const std::string &path, std::string &error) {
    PictureFormat format;
    if (!format_of_path(path, format)) {
        error = "the file name " + path + " must end in .svg, .png or .pdf";
        return false;
    }
    std::string bytes;
    if (!picture(window, format, bytes, error))
        return false;
    char err[512];
    if (vembra_safe_write(path.c_str(), bytes.data(), bytes.size(), err, sizeof err) != 0) {
        error = err;
        return false;
    }
    return true;
}

} // namespace vembra::graphics

extern "C" int vemg_h_copyclip(int window) try {
    return copy(window, true);
} catch (...) {
    service_failed();
    return -1;
}

extern "C" int vemg_h_copyclip1(int window) try {
    return copy(window, false);
} catch (...) {
    service_failed();
    return -1;
}

extern "C" int vemg_h_winmeth_print(int window) { return vemg_print(window); }

extern "C" int vemg_print(int window) try {
    return print(window);
} catch (...) {
    service_failed();
    return -1;
}

extern "C" int vemg_export(int window) try {
    if (!find_window(window)) {
        front_end().note("Export: no window " + std::to_string(window));
        return -1;
    }
    char *path = nullptr;
    int error = 0;
    if (!GetFileWindow("*.svg *.png *.pdf", &path, ".", 0, &error, "Export the window") ||
        error > 0 || !path) {
        std::free(path);
        return -1;
    }
    std::string p = path, why;
    std::free(path);
    if (!export_window(window, p, why)) {
        front_end().note("Export: " + why);
        return -1;
    }
    front_end().note("Exported window " + std::to_string(window) + " to " + p);
    return 0;
} catch (...) {
    service_failed();
    return -1;
}

extern "C" const char *get_vem_tmp_dir(void) try {
    if (!tmp_dir.empty())
        return tmp_dir.c_str();
    const char *base = std::getenv("TMPDIR");
    for (std::string parent : {std::string(base && base[0] == '/' ? base : ""), std::string("/tmp")}) {
        if (parent.empty())
            continue;
        std::string buffer = parent + "/vembra-XXXXXX";
        if (mkdtemp(buffer.data())) { // mode 0700, a name nobody else holds
            tmp_dir = buffer;
            std::atexit(remove_tmp_dir);
            return tmp_dir.c_str();
        }
    }
    // Never a shared directory, where a planted link could redirect a
    // print: a path below a device, so every write there fails.
    tmp_dir = "/dev/null/vembra";
    return tmp_dir.c_str();
} catch (...) {
    service_failed();
    return "/dev/null/vembra";
}

// The help viewer is the one command the graph window runs.  It is not
// run: the file it names is read (a regular file only, up to a limit) and
// shown by the front end.  No other command is carried out.
extern "C" int winsystem(const char *command, int) try {
    std::string c = trim(command ? command : "");
    // The viewer's folder comes from VEM and may hold blanks: the program
    // ends at the first "xless" (alone or after "/bin/") that a blank follows.
    std::size_t end = std::string::npos;
    for (std::size_t at = c.find("xless"); at != std::string::npos && end == std::string::npos;
         at = c.find("xless", at + 1)) {
        const std::size_t after = at + 5;
        const bool named = at == 0 || (at >= 5 && c.compare(at - 5, 5, "/bin/") == 0);
        if (named && after < c.size() && (c[after] == ' ' || c[after] == '\t'))
            end = after;
    }
    std::string file = end == std::string::npos ? std::string() : trim(c.substr(end));
    if (file.empty()) {
        front_end().note("winsystem: refused to run \"" + cut_utf8(c, 200) + "\"");
        return 1;
    }
    char *data = nullptr;
    std::size_t len = 0;
    char err[512];
    if (vembra_read_file(file.c_str(), help_read_limit, &data, &len, err, sizeof err) != 0) {
        front_end().note(std::string("winsystem: ") + err);
        return 1;
    }
    std::string text(data, len);
    std::free(data);
    front_end().show_text("Help: " + file, text);
    return 0;
} catch (...) {
    service_failed();
    return 1;
}
