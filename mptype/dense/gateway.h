// gateway.h -- what every max-plus gateway shares: the decoded facts of
// an operand, the constants set at entry, the space check (error 17),
// result headers and error reporting.
//
// Stack positions follow host/libvembra.h: il integer positions, l double
// positions, both 1-based.  Nothing here allocates.
#pragma once

#include "host/libvembra.h"
#include "include/tavolib/mptype.h"

namespace tavo {

// The type word the gateways give their results.
constexpr int kMaxplusFull = 257;

// One operand as the gateways see it, after following a reference.
struct Operand {
    int slot = 0;        // stack variable number of the operand
    int il = 0;          // header integer position (of the referenced value)
    int type = 0;        // type word found at il
    int m = 0, n = 0;    // rows, columns (-1,-1 identity-shaped; -3,-1 loop range)
    int c = 0;           // complex flag 0/1
    int l = 0;           // double position of the first first-part value
    int mn = 0;          // m*n (1 for identity-shaped, 3 for a loop range)
    bool reference = false;

    bool identity() const { return m == -1; }
    bool empty() const { return mn == 0; }
    double *re() const { return &stk(l); }
    double *im() const { return &stk(l + mn); } // valid when c == 1
    // one past the last double of the value
    int end() const { return l + mn * (c + 1); }
};

// Sets the whole constants record as every gateway entry must.
void set_maxplus_constants();

// Decodes stack variable `slot`, following a reference.
Operand decode_operand(int slot);
// Decodes the header found at integer position il (no reference check).
Operand decode_header(int il);

// Data start of a full matrix whose header is at il.
inline int data_start(int il) { return sadr(il + 4); }

// True when double positions up to `end` (exclusive) lie below the
// reserved area.  Otherwise stores the overflow in error_word (capped at
// the int range), raises error 17 and returns false.  `end` is 64-bit so
// that sizes computed from large shapes cannot wrap around.
bool has_room(long long end);

// Writes a full-matrix header at il.
void write_header(int il, int type, int m, int n, int c);
// Writes the header and sets variable_start(stack_top + 1) to the end of
// the m x n (x 2 when complex) data starting at data_start(il).
void finish_result(int il, int type, int m, int n, int c);

// Where the data of a full result of `values` doubles go, its header being
// at il in call variable `number`: room the host gives outside the stack
// (in_room true; the host then takes it over without a copy), else the
// stack after the header.  Null, with error 17 raised, when neither has
// room.
double *result_data(int number, int il, long long values, bool &in_room);
// finish_result for data placed by result_data.
void finish_result_at(int il, int type, int m, int n, int c, bool in_room);

// Reports host error `code` and returns 0, so callers can `return fail(n)`.
int fail(int code);
// Copies `text` into message_buffer and reports error 999.
int fail_message(const char *text);

// The trace line of a function gateway at trace level 4: prefix, then the
// first four characters of message_buffer (the function's name there).
void trace_gateway(const char *prefix);

// Moves n doubles from position `from` to position `to` (any overlap).
void move_doubles(int from, int to, int n);

} // namespace tavo
