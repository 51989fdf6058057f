// Shared helpers of the sparse gateways: operand decoding, declining,
// capacities and result placement.
#include "mptype/sparse/spgateway.h"

#include "host/vembra_numerics.h"

#include <climits>
#include <cstring>

namespace tavo {

// Decodes stack variables into positions and sizes, without copying their data, and writes
// finished results into operand 1's slot. read_sp_operands must run first: it leaves stack_top at
// operand 1, and the placing functions end their result at variable_start(stack_top + 1). decline
// instead puts stack_top back to its entry value. Room is measured up to
// variable_start(stack_bottom), in integers or doubles, two integers to a double.
SpOperand decode_sp_header(int il) {
    SpOperand op;
    op.il = il;
    op.type = istk(il);
    // Plain types keep their own number (a string, 10, is no base 2);
    // algebra types above 256 are read by their base type.
    op.base = op.type > 256 ? typecode_(&op.type) : op.type;
    op.m = istk(il + 1);
    op.n = istk(il + 2);
    op.c = istk(il + 3) != 0 ? 1 : 0;
    if (op.base == 5 || op.base == 6) {
        op.nel = istk(il + 4);
        op.ind = il + 5;
        op.l = sparse_values(il, op.m, op.nel);
    } else {
        op.nel = op.m * op.n;
        op.l = data_start(il);
    }
    return op;
}

SpOperand decode_sp_operand(int slot) {
    int il = iadr(variable_start(slot));
    // A negative type word marks a reference; the next word holds the double position of the
    // variable it stands for.
    const bool reference = istk(il) < 0;
    if (reference)
        il = iadr(istk(il + 1));
    SpOperand op = decode_sp_header(il);
    op.slot = slot;
    op.reference = reference;
    return op;
}

bool read_sp_operands(SpCall &call, int rhs) {
    if (rhs < 1 || rhs > 4)
        return false;
    // The last operand is on top, so decoding runs downward: with rhs = 2, op[1] is read,
    // stack_top drops by one, and op[0] is read there. slot_il comes from the slot itself, so a
    // result never overwrites a referenced variable's header.
    for (int k = rhs; k >= 2; --k) {
        call.op[k - 1] = decode_sp_operand(vstk_.stack_top);
        vstk_.stack_top -= 1;
    }
    call.op[0] = decode_sp_operand(vstk_.stack_top);
    call.slot_il = iadr(variable_start(vstk_.stack_top));
    return true;
}

int decline(SpCall &call) {
    vstk_.stack_top = call.entry_top;
    com_.function_number = -call.code;
    return 0;
}

// For int_end = 11 the last integer, 10, lies in double 5, and 11 / 2 + 1 = 6 is one past it.
bool has_int_room(long long int_end) {
    // The double holding integer position int_end - 1 must be free.
    return has_room(int_end / 2 + 1);
}

int sparse_capacity(long long p, int m, int c) {
    // m + cap integers, then cap * (c + 1) doubles (2 integers each), with
    // a few words to spare for the alignment of the values.
    const long long free_ints = 2LL * variable_start(vstk_.stack_bottom) - p - m - 11;
    if (free_ints <= 0)
        return 0;
    // An entry takes one column integer and 2 * (c + 1) integers of values: 100 free integers hold
    // 33 real or 20 complex entries.
    const long long cap = free_ints / (2 * c + 3);
    return cap > INT_MAX / 4 ? INT_MAX / 4 : int(cap);
}

void place_sparse(int il, int type, int m, int n, int c, int nel, int from_ind, int from_l) {
    istk(il) = type;
    istk(il + 1) = m;
    istk(il + 2) = n;
    istk(il + 3) = c;
    istk(il + 4) = nel;
    // The index moves before the values, because the values' destination may overlap the index
    // source.
    if (il + 5 != from_ind)
        std::memmove(&istk(il + 5), &istk(from_ind), sizeof(int) * size_t(m + nel));
    if (type != kBooleanSparse) {
        move_doubles(from_l, sparse_values(il, m, nel), nel * (c + 1));
        variable_start(vstk_.stack_top + 1) = sparse_end(il, m, nel, c);
    } else {
        variable_start(vstk_.stack_top + 1) = sparse_values(il, m, nel);
    }
}

void place_full(int il, int type, int m, int n, int c, int from_l) {
    write_header(il, type, m, n, c);
    // A negative m is no row count: -3 stands for three stored values, any other negative m for
    // one.
    const int values = (m < 0 ? (m == -3 ? 3 : 1) : m * n) * (c + 1);
    move_doubles(from_l, data_start(il), values);
    variable_start(vstk_.stack_top + 1) = data_start(il) + values;
}

void place_operand(int il, const SpOperand &x) {
    // sparse() is true for base type 5 only, so boolean sparse operands, base 6, are tested for
    // here as well.
    if (x.base == 5 || x.base == 6)
        place_sparse(il, x.type, x.m, x.n, x.c, x.nel, x.ind, x.l);
    else
        place_full(il, x.type, x.m, x.n, x.c, x.l);
}

bool place_no_entries(int il, int type, int m, int n) {
    if (!has_int_room((long long)il + 5 + m))
        return false;
    istk(il) = type;
    istk(il + 1) = m;
    istk(il + 2) = n;
    istk(il + 3) = 0;
    istk(il + 4) = 0;
    int zero = 0, one = 1, rows = m;
    // The row counts must be cleared because the slot may still hold an operand's data.
    iset_(&rows, &zero, &istk(il + 5), &one);
    variable_start(vstk_.stack_top + 1) = sparse_values(il, m, 0);
    return true;
}

int empty_maxplus(int il) {
    finish_result(il, kMaxplusFull, 0, 0, 0);
    return 0;
}

int beyond_any_arena() {
    iop_.error_word = INT_MAX;
    return fail(17);
}

int fail_sparse_message(const char *text) {
    s_copy(cha1_.message_buffer, text, VEMBRA_MESSAGE_SIZE, long(std::strlen(text)));
    return fail(9999);
}

} // namespace tavo
