// Fuzz target: the host's graphics services driven by arbitrary commands.
// Each input is a program of small instructions (select a window, set
// state, draw with raw doubles that include NaN, infinities and 1e308,
// scale, convert, clear, XOR, menus, dialogs without answers) ending in a
// picture of every window in all three formats.  Only a crash, a leak or a
// sanitizer report is a fault; the model's own answers are not judged.
#include "host/vembra_graphics.h"
#include "vembra/graphics/front_end.h"
#include "vembra/graphics/render.h"
#include "vembra/graphics/windows.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace g = vembra::graphics;

// Hands out the input front to back as typed operands. Reading past the end gives zeros instead of
// failing, so an instruction cut off in its middle still runs with zero operands.
class Reader {
  public:
    Reader(const std::uint8_t *data, std::size_t size) : p_(data), end_(data + size) {}
    bool done() const { return p_ >= end_; }
    std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    int small() { return int(std::int8_t(byte())); }
    int integer() {
        std::int32_t v = 0;
        take(&v, sizeof v);
        return v;
    }
    // Spends one selector byte first. Odd: the next eight bytes are the double's raw bits. Even:
    // one signed byte times 8, so a multiple of 8 from -1024 to 1016; bytes 2, 5 give 40.
    double real() {
        // mostly modest numbers, sometimes raw bits (NaN, Inf, 1e308, denormals)
        if (byte() & 1) {
            double v = 0;
            take(&v, sizeof v);
            return v;
        }
        return double(small()) * 8;
    }
    std::string text() {
        std::size_t n = byte() % 24;
        std::string s;
        // Stops early when the input ends, so the text can be shorter than the length drawn.
        // Setting the low bit turns 'b' (0x62) into 'c' (0x63), so only odd byte values occur.
        for (std::size_t k = 0; k < n && !done(); ++k)
            s += char(byte() | 1); // no NUL inside a C string
        return s;
    }

  private:
    // Copies what is left and leaves the rest zero: with 3 bytes remaining and n = 8, the last 5
    // bytes of out stay 0. Clipping to have also keeps p_ from passing end_.
    void take(void *out, std::size_t n) {
        std::size_t have = std::size_t(end_ - p_) < n ? std::size_t(end_ - p_) : n;
        std::memset(out, 0, n);
        std::memcpy(out, p_, have);
        p_ += have;
    }
    const std::uint8_t *p_, *end_;
};

int xset(const char *key, int a, int b) {
    return dr1_("xset", key, &a, &b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, 0, 0);
}

// Runs one instruction: a byte modulo 12 picks the case, and the case reads its own operands.
// Operands are read one declaration or braced initialiser at a time, which fixes their order, so
// an input replays the same way under any compiler.
void step(Reader &in) {
    static const char *const keys[] = {"pattern", "thickness", "alufunction", "font",
                                       "wdim",    "wpdim",     "clipgrf",     "wresize"};
    switch (in.byte() % 12) {
    // The remainder keeps the sign, so the numbers asked for run from -3 to 3 (-7 gives -3) and
    // negative windows are tried too.
    case 0: xset("window", in.small() % 4, 0); break;
    case 1: {
        const char *key = keys[in.byte() % 8];
        int a = in.integer(), b = in.integer();
        if (!std::strcmp(key, "wdim") || !std::strcmp(key, "wpdim")) {
            // The mask gives 0..255 even for negative input, so each side is 1..256; -1 becomes
            // 256.
            a = 1 + (a & 255), b = 1 + (b & 255); // pictures stay small and fast
        }
        xset(key, a, b);
        break;
    }
    case 2:
    case 3: {
        int n = in.byte() % 9, close = in.byte() & 1;
        // The extra element keeps both vectors non-empty when n is 0, so element 0 exists for
        // whatever count is drawn.
        std::vector<double> x(std::size_t(n) + 1), y(std::size_t(n) + 1);
        for (int k = 0; k < n; ++k)
            x[std::size_t(k)] = in.real(), y[std::size_t(k)] = in.real();
        dr1_(in.byte() & 1 ? "xlines" : "xarea", "xv", &n, &close, nullptr, nullptr, nullptr,
             nullptr, x.data(), y.data(), nullptr, nullptr, 0, 0);
        break;
    }
    case 4: {
        static const char *const shapes[] = {"xarc", "xfarc", "xfrect"};
        const char *c = shapes[in.byte() % 3];
        int a1 = in.integer(), a2 = in.integer();
        double v[4] = {in.real(), in.real(), in.real(), in.real()};
        dr1_(c, "xv", &a1, &a2, nullptr, nullptr, nullptr, nullptr, &v[0], &v[1], &v[2], &v[3], 0,
             0);
        break;
    }
    case 5: {
        std::string t = in.text();
        double x = in.real(), y = in.real(), box[4];
        int flag = 0;
        dr1_(in.byte() & 1 ? "xstring" : "xstringl", t.c_str(), &flag, nullptr, nullptr, nullptr,
             nullptr, nullptr, &x, &y, box, nullptr, 0, 0);
        break;
    }
    case 6: {
        // On the even path of real() the division gives steps of 1/32 between -4 and about 3.97,
        // near the size of a fraction of the window; raw values stay as wild as before.
        double m[4] = {in.real() / 256, in.real() / 256, in.real() / 256, in.real() / 256};
        double f[4] = {in.real(), in.real(), in.real(), in.real()};
        Nsetscale2d_(nullptr, in.byte() & 1 ? m : nullptr, f, "nn", 0);
        break;
    }
    case 7: {
        double x = in.real(), y = in.real();
        int px = in.integer(), py = in.integer(), one = 1;
        echelle2d_(&x, &y, &px, &py, &one, &one, in.byte() & 1 ? "i2f" : "f2i", 3);
        break;
    }
    case 8:
        dr_("xclear", "v", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, 0, 0);
        break;
    case 9: {
        // Menu calls act on the current window, whichever earlier instructions left selected. The
        // item is a signed byte, so numbers outside the three entries occur as well.
        int w = g::current_window_number(), err = 0, item = in.small();
        std::string label = in.text();
        const char *items[] = {"a", "b", "c", nullptr};
        switch (in.byte() % 4) {
        case 0: AddMenu(&w, label.c_str(), const_cast<char **>(items), 3, 0, label.c_str(), &err); break;
        case 1: unsmen_(&w, label.c_str(), nullptr, nullptr, &item, nullptr, 0); break;
        case 2: delbtn_(&w, label.c_str(), 0); break;
        default: {
            std::string why;
            g::deliver_menu(w, label, item, why);
        }
        }
        break;
    }
    case 10: {
        std::string t = in.text();
        wininfo(t.c_str());
        Setpopupname(t.c_str());
        double r[4];
        zoom_get_rectangle(r);
        break;
    }
    default: {
        int w = in.small() % 4;
        if (in.byte() & 1)
            deletewin_(&w);
        else
            vemg_replay(w);
    }
    }
}

} // namespace

// Windows and the scripted front end outlive a call, and one process runs many inputs. Both are
// reset first, so that a failure depends on this input alone and can be reproduced from it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    g::remove_all_windows();
    g::scripted_front_end().reset();
    Reader in(data, size);
    // The cap bounds the time spent on a long input. The loop ends without it too, as each step
    // consumes at least its opcode byte.
    for (int k = 0; k < 200 && !in.done(); ++k)
        step(in);
    for (int n : g::window_numbers())
        for (g::PictureFormat f : {g::PictureFormat::Png, g::PictureFormat::Svg, g::PictureFormat::Pdf}) {
            std::string out, error;
            g::render_window(*g::find_window(n), f, out, error);
        }
    return 0;
}
