// The text window: descriptions are appended with "\n" stored as "\r\n"
// and shown at the end with "OK", unless they overflowed the buffer.
#include "window/dialog.h"
#include "window/dialog_text.h"
#include "host/vembra_graphics.h"

#include <cstring>

namespace {

char text_buffer[PLEXOR_TEXT_SIZE];
std::size_t text_used = 0; // bytes before the NUL
bool text_overflow = false;

// Length of the UTF-8 character led by byte c (1 for a stray byte).
std::size_t char_length(unsigned char c) {
    if (c >= 0xF0 && c < 0xF8)
        return 4;
    if (c >= 0xE0)
        return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0)
        return 2;
    return 1;
}

} // namespace

namespace dialog_text {

std::size_t crlf_size(const char *text) {
    std::size_t size = 0;
    for (const char *p = text; *p; ++p)
        size += *p == '\n' ? 2 : 1;
    return size;
}

std::size_t with_crlf(char *out, std::size_t out_size, const char *text) {
    std::size_t used = 0;
    for (const char *p = text ? text : ""; *p;) {
        std::size_t length = *p == '\n' ? 2 : char_length(static_cast<unsigned char>(*p));
        for (std::size_t k = 1; k < length && *p != '\n'; ++k)
            if (!p[k]) // a character cut short in the input: stop before it
                length = 0;
        if (length == 0 || used + length + 1 > out_size)
            break;
        if (*p == '\n') {
            out[used++] = '\r';
            out[used++] = '\n';
            ++p;
        } else {
            std::memcpy(out + used, p, length);
            used += length;
            p += length;
        }
    }
    out[used] = '\0';
    return used;
}

} // namespace dialog_text

extern "C" void StartAddText(void) {
    text_used = 0;
    text_buffer[0] = '\0';
    text_overflow = false;
}

extern "C" void AddText(const char *text) {
    if (text_overflow || !text)
        return;
    std::size_t size = dialog_text::crlf_size(text);
    if (text_used + size + 1 > sizeof text_buffer) {
        text_overflow = true;
        PlexorMessage("Running out of space in a message display");
        PlexorAlert();
        return;
    }
    text_used += dialog_text::with_crlf(text_buffer + text_used, sizeof text_buffer - text_used, text);
}

extern "C" void EndAddText(void) {
    if (text_overflow)
        return;
    static char ok[] = "OK";
    char *buttons[] = {ok};
    VembraMessage.text = text_buffer;
    VembraMessage.buttons = buttons;
    VembraMessage.button_count = 1;
    ExposeMessageWindow();
}
