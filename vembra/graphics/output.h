// output.h -- pictures of windows leaving the host: files, the clipboard.
#pragma once

#include <string>

namespace vembra::graphics {

// What the copy services put there: an SVG text and PNG bytes (either may
// be empty).
struct Clipboard {
    std::string svg;
    std::string png;
};
const Clipboard &clipboard();
void clear_clipboard();

// Writes the window's picture to path, in the format its suffix names,
// replacing a regular file safely; false with a reason otherwise.
bool export_window(int window, const std::string &path, std::string &error);

} // namespace vembra::graphics
