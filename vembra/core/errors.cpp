// errors.cpp -- the texts of the host's error numbers.  The gateways
// report only a number; the user reads these.
#include "vembra/core/arena.h"
#include "vembra/core/host_call.h"

#include "host/libvembra.h"

#include <cstring>

namespace vembra {

namespace {

// Turns an error number into the sentence the user reads, from a fixed table plus the caller's
// detail. Code 17 gets its text at run time because it quotes the current stack size. For 999 and
// 9999 the detail comes first, then the message buffer, then the table. The result is never empty,
// whatever the number.
struct ErrorText {
    int code;
    // A null text marks a row whose sentence is built in error_message; the lookup skips it.
    const char *text;
};

const ErrorText texts[] = {
    {5, "inconsistent column concatenation"},
    {6, "inconsistent row concatenation"},
    {8, "inconsistent addition"},
    {9, "inconsistent subtraction"},
    {10, "inconsistent multiplication"},
    {11, "inconsistent right division"},
    {12, "inconsistent left division"},
    {14, "an identity-shaped matrix (eye() without a size) cannot be used here"},
    {15, "inconsistent insertion: the sizes do not match"},
    {17, nullptr}, // built below: it names the arena size
    {18, "too many variables for one call"},
    {20, "a square matrix is expected"},
    {21, "index out of range"},
    {24, "the matrix exponential failed"},
    {27, "division by zero"},
    {31, "the operation is not defined for these values"},
    {32, "singularity of a function"},
    {36, "wrong value of an argument"},
    {39, "wrong number of input arguments"},
    {41, "wrong number of output arguments"},
    {42, "incompatible arguments"},
    {43, "operation not implemented for this value"},
    {44, "wrong value of an option"},
    {45, "an empty matrix is not allowed here"},
    {52, "wrong type of argument: a real matrix is expected"},
    {53, "wrong type of argument: a real or complex matrix is expected"},
    {54, "wrong type of argument for this function"},
    {55, "wrong type of argument: a string is expected"},
    {57, "only == and <> compare complex values"},
    {60, "incompatible dimensions"},
    {89, "wrong size of argument: a scalar is expected"},
    {220, "an index or value without a value"},
    {221, "the sparse matrix is inconsistent"},
    {227, "wrong number of indices for extraction"},
    {999, "the function failed"},
    {9999, "the function failed"},
};

} // namespace

std::string error_message(int code, const std::string &detail) {
    std::string text;
    if (code == 17) {
        text = "not enough room in the stack (" + std::to_string(stack_size()) +
               " doubles); enlarge it with stacksize(n)";
    } else {
        // The scan does not stop at a match, so a code listed twice would take its last text.
        for (const ErrorText &e : texts)
            if (e.code == code && e.text != nullptr)
                text = e.text;
        // An unlisted code still yields something: 7 becomes "error 7".
        if (text.empty())
            text = "error " + std::to_string(code);
    }
    // Here the detail replaces the sentence instead of following it, so call_error's "name failed"
    // hides the buffer and the table text.
    if (code == 999 || code == 9999) {
        if (!detail.empty())
            return detail;
        // The gateways put the text of these two in message_buffer.
        std::string buffer(cha1_.message_buffer, strnlen(cha1_.message_buffer, VEMBRA_MESSAGE_SIZE));
        const std::size_t first = buffer.find_first_not_of(" \t\r\n");
        // With "  bad size \n" first is 2 and the last non-blank is 9, so 8 characters remain. A
        // blank buffer falls through to the table text.
        if (first != std::string::npos)
            return buffer.substr(first, buffer.find_last_not_of(" \t\r\n") - first + 1);
        return text;
    }
    // Code 44 with "argument 2" gives "wrong value of an option: argument 2".
    if (!detail.empty())
        text += ": " + detail;
    return text;
}

} // namespace vembra
