// render.h -- pictures of a window's display list with cairo, and the
// text measures the drawing commands need.
#pragma once

#include "vembra/graphics/windows.h"

#include <string>

namespace vembra::graphics {

enum class PictureFormat { Png, Svg, Pdf };

// The format named by the path's suffix (.png, .svg, .pdf, any case).
bool format_of_path(const std::string &path, PictureFormat &format);

// Renders the window's live drawings at its drawing-area size into out.
// Drawings with non-finite coordinates are skipped, far coordinates are
// clamped, so no input can crash the renderer.  false with a reason when
// cairo fails.
bool render_window(const Window &w, PictureFormat format, std::string &out, std::string &error);

// Size in pixels of text in the font of size index font (0..5): advance
// width, height (ascent + descent) and descent.
void text_size(int font, const std::string &text, double &width, double &height,
               double &descent);

// Points of a font size index, clamped to 0..5.
int font_pixels(int font);

// Red, green and blue (0..1) of a colour index, as pictures paint it.
void colour_rgb(int index, double rgb[3]);

} // namespace vembra::graphics
