// Pictures as a screen would show them: what a clear-mode drawing covers
// is background again, anti-aliased edges included.
#include "graphics_fixture.h"

#include "vembra/graphics/render.h"

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace graphics_test;

namespace {

// The string is held by reference, so it must outlive the reading. `at` is how far cairo has got:
// it asks for the PNG piece by piece, and each call goes on where the last ended.
struct Reader {
    const std::string &bytes;
    std::size_t at = 0;
};

cairo_status_t read_png(void *closure, unsigned char *data, unsigned int length) {
    auto *r = static_cast<Reader *>(closure);
    // Subtracting cannot wrap, since `at` never passes the size. With 10 bytes and `at` 8, a
    // request for 4 is an error, not a short read.
    if (r->bytes.size() - r->at < length)
        return CAIRO_STATUS_READ_ERROR;
    r->bytes.copy(reinterpret_cast<char *>(data), length, r->at);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// Window 0's PNG export read back: its pixels, 0xRRGGBB, row by row.
std::vector<std::uint32_t> exported_pixels() {
    std::string png, error;
    // find_window's result is dereferenced unchecked, so something must have made window 0 first.
    EXPECT_TRUE(g::render_window(*g::find_window(0), g::PictureFormat::Png, png, error)) << error;
    Reader r{png};
    cairo_surface_t *s = cairo_image_surface_create_from_png_stream(read_png, &r);
    EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(s);
    std::vector<std::uint32_t> out;
    const unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // A failed read leaves no pixel data, which gives an empty list. Rows are stepped by the
    // stride in bytes, as they may be padded.
    for (int y = 0; data && y < cairo_image_surface_get_height(s); ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(data + y * stride);
        for (int x = 0; x < cairo_image_surface_get_width(s); ++x)
            out.push_back(row[x] & 0xFFFFFF);
    }
    cairo_surface_destroy(s);
    return out;
}

// Anything but pure white counts, so even a faint 0xFEFEFE left at an edge is a mark.
int marked_pixels() {
    int marked = 0;
    for (std::uint32_t p : exported_pixels())
        marked += p != 0xFFFFFF;
    return marked;
}

class Erasing : public GraphicsTest {
  protected:
    // Each shape at fractional pixel positions, where anti-aliasing leaves
    // partly covered pixels around it.
    static void draw_shape(int shape) {
        // A number past 7 draws nothing, so a new case also needs the test's loop bound raised.
        switch (shape) {
        case 0: lines({10.3, 200.7, 150.2}, {20.4, 300.6, 40.1}); break;
        case 1: lines({10.3, 200.7, 150.2}, {20.4, 300.6, 40.1}, 1); break;
        case 2: lines({10.3, 200.7, 150.2}, {20.4, 300.6, 40.1}, 0, "xarea"); break;
        case 3: box("xarc", 100.4, 300.6, 20.3, 20.3); break;
        case 4: box("xarc", 100.4, 300.6, 80.3, 20.7); break;
        case 5: box("xfarc", 100.4, 300.6, 50.3, 30.9); break;
        case 6: box("xfrect", 100.4, 300.6, 50.3, 30.9); break;
        case 7: text("Node 12", 50.5, 60.5); break;
        }
    }
};

TEST_F(Erasing, ClearModeRemovesEveryTraceOfTheSameDrawing) {
    for (int thickness : {1, 3}) {
        for (int shape = 0; shape < 8; ++shape) {
            g::remove_all_windows();
            set("window", 0);
            set("thickness", thickness);
            set("pattern", 1);
            set("alufunction", 3);
            draw_shape(shape);
            // Without this, a shape that drew nothing would pass the check after the erase.
            ASSERT_GT(marked_pixels(), 0) << shape;
            set("alufunction", 0);
            draw_shape(shape);
            EXPECT_EQ(marked_pixels(), 0) << "shape " << shape << ", thickness " << thickness;
        }
    }
}

TEST_F(Erasing, DrawingsAfterTheEraseAreAntiAliasedAgain) {
    set("window", 0);
    set("alufunction", 0);
    // The clear-mode drawing comes first, so a setting it left behind would show in the next one.
    draw_shape(3);
    set("alufunction", 3);
    draw_shape(3);
    bool grey = false; // a partly covered edge pixel: neither black nor white
    // The lowest byte is enough for grey: 0x808080 gives 0x80, while black gives 0 and white 0xFF.
    for (std::uint32_t p : exported_pixels())
        grey = grey || ((p & 0xFF) != 0 && (p & 0xFF) != 0xFF);
    EXPECT_TRUE(grey);
}

} // namespace
