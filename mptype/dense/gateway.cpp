// Shared gateway helpers: operand decoding, constants, space checks and
// result headers.
#include "mptype/dense/gateway.h"

#include "host/vembra_numerics.h"

#include <climits>
#include <cstring>

namespace tavo {

void set_maxplus_constants() {
    // The other infinities derive from minus_inf, so this call must come first. pczero and pctop
    // are rewritten too, so each entry starts from the max-plus order even if they were left
    // swapped.
    commons_(&mpconst_.minus_inf);
    mpconst_.plus_inf = -mpconst_.minus_inf;
    mpconst_.pczero = mpconst_.minus_inf;
    mpconst_.pcone = 0.0;
    mpconst_.pctop = mpconst_.plus_inf;
    mpconst_.one = 1;
}

Operand decode_header(int il) {
    Operand op;
    op.il = il;
    op.type = istk(il);
    op.m = istk(il + 1);
    op.n = istk(il + 2);
    op.c = istk(il + 3) != 0 ? 1 : 0;
    op.l = data_start(il);
    // A sparse value's m * n may pass 2^31: its element count is read
    // from its own layout, and no full value is that large.
    const long long mn = (long long)op.m * op.n;
    // The product also covers the special shapes: -1 x -1 gives 1 and -3 x -1 gives 3.
    op.mn = mn > INT_MAX ? INT_MAX : int(mn);
    return op;
}

Operand decode_operand(int slot) {
    int il = iadr(variable_start(slot));
    bool reference = istk(il) < 0;
    // A negative type word marks a reference, and the next word holds the double position of its
    // target. One level is followed; slot keeps naming the reference itself while il and l
    // describe the target.
    if (reference)
        il = iadr(istk(il + 1));
    Operand op = decode_header(il);
    op.slot = slot;
    op.reference = reference;
    return op;
}

bool has_room(long long end) {
    // The end is exclusive, so a value ending exactly where the reserved area starts still fits:
    // with that start at 1000, end 1000 passes and end 1003 stores 3.
    const long long overflow = end - variable_start(vstk_.stack_bottom);
    if (overflow > 0) {
        iop_.error_word = overflow > INT_MAX ? INT_MAX : int(overflow);
        fail(17);
        return false;
    }
    return true;
}

void write_header(int il, int type, int m, int n, int c) {
    istk(il) = type;
    istk(il + 1) = m;
    istk(il + 2) = n;
    istk(il + 3) = c;
}

void finish_result(int il, int type, int m, int n, int c) {
    write_header(il, type, m, n, c);
    // For a 2 x 3 complex result mn is 6, so the next variable starts 12 doubles after the data
    // start. stack_top must already be the result's variable.
    int mn = (m < 0 ? (m == -3 ? 3 : 1) : m * n);
    variable_start(vstk_.stack_top + 1) = data_start(il) + mn * (c + 1);
}

double *result_data(int number, int il, long long values, bool &in_room) {
    in_room = false;
    if (double *room = vembra_result_room(number, values)) {
        in_room = true;
        return room;
    }
    const long long out = data_start(il);
    if (!has_room(out + values))
        return nullptr;
    return &stk(int(out));
}

void finish_result_at(int il, int type, int m, int n, int c, bool in_room) {
    if (!in_room) {
        finish_result(il, type, m, n, c);
        return;
    }
    write_header(il, type, m, n, c + 2); // 2, 3: the data are in the room
    // The stack holds just the header here, so the next variable starts where the data would have
    // begun.
    variable_start(vstk_.stack_top + 1) = data_start(il);
}

int fail(int code) {
    error_(&code);
    return 0;
}

int fail_message(const char *text) {
    s_copy(cha1_.message_buffer, text, VEMBRA_MESSAGE_SIZE, std::strlen(text));
    return fail(999);
}

void trace_gateway(const char *prefix) {
    char line[16];
    const int length = int(std::strlen(prefix));
    // The buffer has 16 characters and the name takes 4, so the prefix may have at most 12.
    std::memcpy(line, prefix, std::size_t(length));
    std::memcpy(line + length, cha1_.message_buffer, 4);
    int io = 0;
    basout_(&io, &iop_.terminal_unit, line, length + 4);
}

void move_doubles(int from, int to, int n) {
    if (n <= 0 || from == to)
        return;
    // A negative stride copies from the far end: safe when moving up.
    int step = to > from ? -1 : 1;
    // With n = 3, from = 10 and to = 11 the order is 12 to 13, 11 to 12, 10 to 11, so each source
    // is read before it is overwritten.
    dcopy_(&n, &stk(from), &step, &stk(to), &step);
}

} // namespace tavo
