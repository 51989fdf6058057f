// Stack routines the gateways call: resolving a reference at the top and
// creating an integer work matrix.
#include "host/libvembra.h"
#include "host/vembra_numerics.h"

#include <cstring>

namespace {

// `end` is the index just past the last double wanted, and it may equal the start of the variable
// at stack_bottom. Anything beyond is reported as error 17, with the missing doubles in
// error_word, so callers only have to return on false.
bool room_for(int end) {
    const int overflow = end - variable_start(vstk_.stack_bottom);
    if (overflow > 0) {
        iop_.error_word = overflow;
        int code = 17;
        error_(&code);
        return false;
    }
    return true;
}

} // namespace

extern "C" void ref2val_(void) {
    const int top = vstk_.stack_top;
    if (top < 1)
        return;
    const int il = iadr(variable_start(top));
    // A negative type word marks a reference, so a value already in place is left as it is.
    if (istk(il) >= 0)
        return;
    // A reference holds the double position and the variable number of
    // the value meant; the value's extent is that variable's.
    const int from = istk(il + 1);
    const int k = istk(il + 2);
    int size = 0;
    // The variable number counts only if that variable still starts at the recorded position.
    // Otherwise the size comes from the header found there, for type words 1 and 257 alone.
    if (k >= 1 && k < VEMBRA_MAXVARS && variable_start(k) == from) {
        size = variable_start(k + 1) - from;
    } else if (from >= 1 && (istk(iadr(from)) == 1 || istk(iadr(from)) == 257)) {
        const int h = iadr(from);
        // A 2 x 3 matrix with flag 1 has 2 * 3 * 2 = 12 values after its four header integers.
        const int values = istk(h + 1) * istk(h + 2) * (istk(h + 3) + 1);
        size = sadr(h + 4) + (values > 0 ? values : 0) - from;
    } else {
        int code = 999;
        const char *text = "invalid reference on the stack";
        s_copy(cha1_.message_buffer, text, VEMBRA_MESSAGE_SIZE, long(std::strlen(text)));
        error_(&code);
        return;
    }
    const int to = variable_start(top);
    // `from` and `size` are already in locals, since the copy overwrites the reference that held
    // them.
    if (!room_for(to + size))
        return;
    std::memmove(&stk(to), &stk(from), sizeof(double) * size_t(size));
    variable_start(top + 1) = to + size;
}

extern "C" int crewimat_(char *, int *position, int *m, int *n, int *lr, unsigned long) {
    if (*m < 0 || *n < 0 || *position < 1 || *position >= VEMBRA_MAXVARS) {
        int code = 999;
        const char *text = "invalid work matrix request";
        s_copy(cha1_.message_buffer, text, VEMBRA_MESSAGE_SIZE, long(std::strlen(text)));
        error_(&code);
        return 0;
    }
    const int il = iadr(variable_start(*position));
    // The product is formed in long so that large dimensions are compared with the limit before
    // the end is narrowed to int.
    const long count = long(*m) * *n;
    const long end = sadr(il + 4 + count);
    if (end > variable_start(vstk_.stack_bottom)) {
        room_for(int(end > 0x7fffffff ? 0x7fffffff : end));
        return 0;
    }
    istk(il) = 8;
    istk(il + 1) = *m;
    istk(il + 2) = *n;
    istk(il + 3) = 4;
    *lr = il + 4;
    variable_start(*position + 1) = int(end);
    return 1;
}
