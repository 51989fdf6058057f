// The "\n" to "\r\n" conversion shared by the message text and the text
// window.
#pragma once

#include <cstddef>

namespace dialog_text {

// Bytes that text takes once each "\n" is stored as "\r\n".
std::size_t crlf_size(const char *text);

// Converts text into out (out_size >= 1 bytes, NUL included), stopping
// before a character that would not fit whole: a multibyte UTF-8
// character or the "\r\n" pair is never split.  Returns the bytes stored.
std::size_t with_crlf(char *out, std::size_t out_size, const char *text);

} // namespace dialog_text
