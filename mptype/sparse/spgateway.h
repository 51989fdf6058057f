// spgateway.h -- what the sparse gateways share: an operand read in
// either storage form, the decoded call, the work area, declining, and
// placing a finished result over operand 1's slot.
//
// Results are always built in the free space above every operand and
// then moved down into operand 1's own slot, so an operand held by
// reference (a named variable) is only ever read.
//
// Stack positions follow host/libvembra.h: il integer positions, l double
// positions, both 1-based.  Nothing here allocates.
#pragma once

#include "mptype/dense/gateway.h"

namespace tavo {

constexpr int kMaxplusSparse = 261;
constexpr int kPlainFull = 1;
constexpr int kPlainSparse = 5;
constexpr int kBooleanSparse = 6;

// One operand, sparse (base type 5 or 6) or full (base type 1), after
// following a reference.  For a full operand nel is m * n (1 for the
// identity-shaped form) and there is no index array.
struct SpOperand {
    int slot = 0;
    int il = 0;
    int type = 0;
    int base = 0; // base type: typecode_ of an algebra type, else the type
    int m = 0, n = 0, c = 0;
    int nel = 0;
    int ind = 0; // integer position of the index array (sparse)
    int l = 0;   // double position of the first values
    bool reference = false;

    bool sparse() const { return base == 5; }
    bool full() const { return base == 1; }
    long long elements() const { return (long long)m * n; }
    bool empty() const { return elements() == 0; }
    int *index() const { return &istk(ind); }
    double *re() const { return &stk(l); }
    double *im() const { return &stk(l + nel); }
    // one past the last double of the value
    int end() const { return l + nel * (c + 1); }
};

// Decodes stack variable `slot` (a reference is followed).
SpOperand decode_sp_operand(int slot);
// Decodes the value whose header is at integer position il.
SpOperand decode_sp_header(int il);

struct SpCall {
    int code = 0;      // function_number at entry
    int rhs = 0;       // operand count
    int lhs = 0;
    int entry_top = 0; // stack_top at entry
    int work = 0;      // first double of the work area
    SpOperand op[4];   // op[0] deepest
    int slot_il = 0;   // header of operand 1's own slot
};

// Reads the top `rhs` variables into call.op, leaving stack_top at
// operand 1.  False (nothing reported) when rhs is outside 1..4.
bool read_sp_operands(SpCall &call, int rhs);

// Hands the operation back to the host: stack_top as at entry,
// function_number negated, no result.  Returns 0.
int decline(SpCall &call);

// True when integer positions below `int_end` lie in the free space;
// otherwise error 17 with the overflow in error_word.
bool has_int_room(long long int_end);

// Entries a sparse result of m rows (complex when c) can hold when its
// index array starts at integer position p and its values follow the
// index array: every remaining double of the free space.  0 when none.
int sparse_capacity(long long p, int m, int c);
// Double position of the values of a sparse result whose index array
// (m row counts, then `capacity` column slots) starts at p.
inline int values_after_index(int p, int m, int capacity) { return sadr(p + m + capacity); }

// Writes a sparse variable at il: header, the m + nel index words found
// at integer position from_ind, and the nel (x 2 when c) values found at
// double position from_l; ends the result (variable_start(stack_top +
// 1)).  The source lies above il (the work area); any overlap is safe
// provided the index source lies before the value source.
void place_sparse(int il, int type, int m, int n, int c, int nel, int from_ind, int from_l);
// Writes a full variable at il with the m * n (x 2 when c) values found
// at double position from_l; ends the result.
void place_full(int il, int type, int m, int n, int c, int from_l);
// Copies the operand, header included, to the slot at il.
void place_operand(int il, const SpOperand &x);
// A sparse m x n matrix of type `type` without entries.  False after
// error 17.
bool place_no_entries(int il, int type, int m, int n);
// The empty full max-plus matrix (257, 0 x 0, real).
int empty_maxplus(int il);

// Where the values of a sparse variable at il begin, and one past its end.
inline int sparse_values(int il, int m, int nel) { return sadr(il + 5 + m + nel); }
inline int sparse_end(int il, int m, int nel, int c) { return sparse_values(il, m, nel) + nel * (c + 1); }

// Error 17 for a size beyond any arena (error_word the largest int).
int beyond_any_arena();
// Copies `text` into message_buffer and reports error 9999.
int fail_sparse_message(const char *text);

// The operations of impspops_; each reads call.op, writes its result in
// operand 1's slot and returns 0 (after error_ or decline otherwise).
int spop_sum(SpCall &call);
int spop_product(SpCall &call);
int spop_max_product(SpCall &call);
int spop_transpose(SpCall &call);
int spop_column_concat(SpCall &call);
int spop_row_concat(SpCall &call);
int spop_compare(SpCall &call, bool equality);
// Extraction reads its own operands (indices need not be matrices).
int spop_extract(SpCall &call);
int spop_insert(SpCall &call);
// A(i, j) = B changed where A, a real sparse max-plus matrix held by
// reference, lies: i (ni numbers) and j (nj) list rows and columns
// within A's shape (a null list: all ni rows or nj columns), B is a real
// full mb x nb block (1 x 1: one value for every position).  The result and the record printed are mpdspis_'s;
// the call ends with the in-place marker.  False, with nothing written,
// printed or reported, when A's slot or the scratch from integer
// position work_int lacks room: the copying route then decides.
bool insert_in_place(const SpCall &call, const SpOperand &a, const int *row_list, int ni,
                     const int *col_list, int nj, const double *b, int mb, int nb, int work_int);

} // namespace tavo
