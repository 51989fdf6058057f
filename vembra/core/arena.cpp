// arena.cpp -- the arena's memory, its bookkeeping words, and the writers
// of every variable layout.  The readers are in arena_read.cpp, the parked
// copies kept between calls in parked.cpp.
#include "vembra/core/arena.h"

#include "host/libvembra.h"

#include <cstdlib>
#include <malloc.h>
#include <cstring>

namespace vembra {

namespace {

// Lays Values out as the integer words and doubles a plug-in reads, and looks after the memory and
// variable table that hold them. write_value and write_named first run check_shape, then measure
// the value with layout_doubles, compare the result with the free space, and only then let
// write_at store it, so measuring and writing must agree to the double for each kind. Call
// variables grow upward by setting variable_start(k + 1), while named ones grow downward by
// lowering stack_bottom. The writers call reset_arena themselves when stack_.data is null.
std::int64_t wanted_size = kDefaultStackSize;
// The memory this file allocated; a test may lend the host an arena of
// its own through stack_, which is then never freed here.
double *owned_arena = nullptr;

// The message carries the whole shortfall, while error_word is an int and is capped at 2147483647.
[[noreturn]] void no_room(std::int64_t need) {
    iop_.error_word = int(need > 2147483647 ? 2147483647 : need);
    throw VemError(17, error_message(17, std::to_string(need) + " more doubles needed"));
}

[[noreturn]] void malformed(const char *what) {
    throw VemError(999, std::string("cannot pass a malformed value to a plug-in: ") + what);
}

// Double position that follows a layout whose last used integer position
// is `last_int` (the next variable starts on a double boundary).
std::int64_t end_after_int(std::int64_t last_int) { return (last_int + 1) / 2 + 1; }

// Two special shapes have a fixed count: -1 by -1 carries one element, -3 by -1 carries three. The
// product is taken in 64 bits, since 50000 by 50000 is 2500000000 and would overflow an int.
std::int64_t matrix_count(const Value &v) {
    if (v.rows == -1 && v.cols == -1)
        return 1;
    if (v.rows == -3 && v.cols == -1)
        return 3;
    if (v.rows < 0 || v.cols < 0)
        malformed("negative dimensions");
    return std::int64_t(v.rows) * v.cols;
}

// Each string counts its closing NUL, so "ab" and "c" take 3 + 2 = 5 bytes.
std::int64_t string_bytes(const Value &v) {
    std::int64_t bytes = 0;
    for (const std::string &s : v.strs)
        bytes += std::int64_t(s.size()) + 1;
    return bytes;
}

// Size of a layout in doubles, for a header at double position 1.
std::int64_t layout_doubles(const Value &v, int depth) {
    // The outermost value has depth 0, so an item 65 lists down is refused; the reader holds lists
    // to the same limit.
    if (depth > 64)
        malformed("lists nested too deep");
    switch (v.kind) {
    case Kind::Matrix:
        // Four header words fill 2 doubles, so a real 2 by 3 matrix takes 8 doubles and a complex
        // one 14.
        return 2 + matrix_count(v) * (v.complex ? 2 : 1);
    case Kind::Bool:
        // Three header words and one word per element, rounded up: a 2 by 2 boolean ends at
        // integer 7 and takes 4 doubles.
        return end_after_int(1 + 2 + std::int64_t(v.bools.size())) - 1;
    case Kind::Sparse: {
        std::int64_t nel = std::int64_t(v.col_index.size());
        // A boolean sparse matrix stores positions without values. For a real one, 3 rows with 4
        // entries end at integer 12, which is 6 doubles, and the values add 4.
        std::int64_t values = v.type == VEMBRA_T_BSPARSE ? 0 : nel * (v.complex ? 2 : 1);
        return end_after_int(1 + 4 + std::int64_t(v.rows) + nel) - 1 + values;
    }
    case Kind::String: {
        std::int64_t mn = std::int64_t(v.strs.size());
        // Text is rounded up to 4-byte words. The 5 bytes of "ab" and "c" take 2 words, so the
        // last integer is 1 + 4 + 2 + 2 = 9 and the layout takes 5 doubles.
        std::int64_t words = (string_bytes(v) + 3) / 4;
        return end_after_int(1 + 4 + mn + words) - 1;
    }
    case Kind::List:
    case Kind::TList: {
        std::int64_t n = std::int64_t(v.items.size());
        // The type word, the item count and n + 1 offsets come before the items. Two real 1 by 1
        // matrices of 3 doubles each give 3 + 6 = 9.
        std::int64_t total = end_after_int(1 + 2 + n) - 1;
        for (const Value &item : v.items)
            total += layout_doubles(item, depth + 1);
        return total;
    }
    }
    return 2;
}

// Must run before a value is measured: layout_doubles sizes a matrix by its dimensions while
// write_at copies by vector length, so a mismatch would overrun the room that was checked.
void check_shape(const Value &v) {
    switch (v.kind) {
    case Kind::Matrix: {
        std::int64_t count = matrix_count(v);
        if (std::int64_t(v.re.size()) != count || (v.complex && std::int64_t(v.im.size()) != count))
            malformed("matrix data do not match its shape");
        break;
    }
    case Kind::Bool:
        if (v.rows < 0 || v.cols < 0 || std::int64_t(v.bools.size()) != std::int64_t(v.rows) * v.cols)
            malformed("boolean data do not match its shape");
        break;
    case Kind::String:
        if (v.rows < 0 || v.cols < 0 || std::int64_t(v.strs.size()) != std::int64_t(v.rows) * v.cols)
            malformed("strings do not match the shape");
        break;
    case Kind::Sparse: {
        if (v.rows < 0 || v.cols < 0 || int(v.row_count.size()) != v.rows)
            malformed("sparse row counts do not match the rows");
        std::int64_t sum = 0;
        for (int c : v.row_count) {
            if (c < 0)
                malformed("negative sparse row count");
            sum += c;
        }
        std::size_t nel = v.col_index.size();
        // The counts deal col_index out to the rows, so counts 2, 0, 1 need exactly three column
        // indices.
        if (sum != std::int64_t(nel))
            malformed("sparse row counts do not add up to the entries");
        bool values = v.type != VEMBRA_T_BSPARSE;
        if (values && (v.re.size() != nel || (v.complex && v.im.size() != nel)))
            malformed("sparse values do not match the entries");
        for (int j : v.col_index)
            if (j < 1 || j > v.cols)
                malformed("sparse column index out of range");
        break;
    }
    case Kind::List:
    case Kind::TList:
        for (const Value &item : v.items)
            check_shape(item);
        break;
    }
}

int full_type(const Value &v) { return is_full_type(v.type) ? v.type : VEMBRA_T_MATRIX; }

int sparse_type(const Value &v) {
    if (is_sparse_type(v.type))
        return v.type;
    return VEMBRA_T_SPARSE;
}

// Writes v with its header at double position l; returns the double
// position after it.  Room has been checked by the caller.
int write_at(int l, const Value &v) {
    const int il = iadr(l);
    switch (v.kind) {
    case Kind::Matrix: {
        istk(il) = full_type(v);
        istk(il + 1) = v.rows;
        istk(il + 2) = v.cols;
        istk(il + 3) = v.complex ? 1 : 0;
        int d = sadr(il + 4);
        // An empty vector may hand out a null pointer, which memcpy must not get even for zero
        // bytes.
        if (!v.re.empty())
            std::memcpy(&stk(d), v.re.data(), v.re.size() * sizeof(double));
        d += int(v.re.size());
        if (v.complex) {
            if (!v.im.empty())
                std::memcpy(&stk(d), v.im.data(), v.im.size() * sizeof(double));
            d += int(v.im.size());
        }
        return d;
    }
    case Kind::Bool: {
        istk(il) = VEMBRA_T_BOOL;
        istk(il + 1) = v.rows;
        istk(il + 2) = v.cols;
        int p = il + 3;
        for (int b : v.bools)
            istk(p++) = b != 0 ? 1 : 0;
        return sadr(p);
    }
    case Kind::Sparse: {
        const int nel = int(v.col_index.size());
        istk(il) = sparse_type(v);
        istk(il + 1) = v.rows;
        istk(il + 2) = v.cols;
        istk(il + 3) = v.complex ? 1 : 0;
        istk(il + 4) = nel;
        int p = il + 5;
        for (int c : v.row_count)
            istk(p++) = c;
        for (int j : v.col_index)
            istk(p++) = j;
        // The values start on a double boundary, so one integer stays unused when the indices end
        // on an odd position.
        int d = sadr(p);
        if (istk(il) != VEMBRA_T_BSPARSE) {
            for (double x : v.re)
                stk(d++) = x;
            if (v.complex)
                for (double x : v.im)
                    stk(d++) = x;
        }
        return d;
    }
    case Kind::String: {
        const int mn = int(v.strs.size());
        istk(il) = VEMBRA_T_STRING;
        istk(il + 1) = v.rows;
        istk(il + 2) = v.cols;
        istk(il + 3) = 0;
        // Offsets are 1-based and number one more than the strings; each string runs up to the
        // next offset. For "ab" and "c" they are 1, 4 and 6.
        int offset = 1;
        istk(il + 4) = offset;
        for (int k = 0; k < mn; ++k) {
            offset += int(v.strs[std::size_t(k)].size()) + 1;
            istk(il + 5 + k) = offset;
        }
        const int first_word = il + 5 + mn;
        // Byte positions are 1-based too: integer w covers bytes 4 * (w - 1) + 1 to 4 * w.
        char *bytes = &cstk(4 * (first_word - 1) + 1);
        for (const std::string &s : v.strs) {
            std::memcpy(bytes, s.data(), s.size());
            bytes += s.size();
            *bytes++ = '\0';
        }
        const int words = (offset - 1 + 3) / 4;
        // Pad the last word so that no stale bytes follow the text.
        char *pad_end = &cstk(4 * (first_word - 1) + 1) + 4 * words;
        while (bytes < pad_end)
            *bytes++ = '\0';
        return int(end_after_int(first_word + words - 1));
    }
    case Kind::List:
    case Kind::TList: {
        const int n = int(v.items.size());
        istk(il) = v.kind == Kind::List ? VEMBRA_T_LIST : VEMBRA_T_TLIST;
        istk(il + 1) = n;
        const int items = sadr(il + 3 + n);
        // Item offsets count doubles from `items`, starting at 1, and the last one marks the end.
        // Two items of 3 doubles give 1, 4 and 7.
        int offset = 1;
        istk(il + 2) = offset;
        for (int k = 0; k < n; ++k) {
            const int end = write_at(items + offset - 1, v.items[std::size_t(k)]);
            offset = end - items + 1;
            istk(il + 3 + k) = offset;
        }
        return items + offset - 1;
    }
    }
    return l;
}

} // namespace

void set_stack_size(std::int64_t doubles) {
    if (doubles < kMinStackSize || doubles > kMaxStackSize)
        throw VemError(36, "stacksize: the size must lie between " + std::to_string(kMinStackSize) +
                               " and " + std::to_string(kMaxStackSize) + " doubles");
    // Parked copies do not count as use here, because clear_arena puts stack_bottom back to
    // VEMBRA_MAXVARS.
    if (!arena_empty())
        throw VemError(999, "stacksize: the stack is in use; the size can change only between calls");
    wanted_size = doubles;
    // The new size takes effect at the next reset_arena, which allocates because stack_.data is
    // null. Parked copies lie in the old memory, so they are dropped before it goes.
    if (stack_.data != nullptr && stack_.size != doubles) {
        drop_parked();
        if (stack_.data == owned_arena) {
            std::free(owned_arena);
            owned_arena = nullptr;
        }
        stack_.data = nullptr;
        stack_.size = 0;
    }
}

std::int64_t stack_size() { return stack_.data != nullptr ? stack_.size : wanted_size; }

void clear_arena() {
    vstk_.stack_top = 0;
    vstk_.stack_bottom = VEMBRA_MAXVARS;
    // Slot 1 is where the first write_value starts. Slot VEMBRA_MAXVARS holds no variable: its
    // start is the free end as long as nothing named is laid.
    variable_start(1) = 1;
    variable_start(VEMBRA_MAXVARS) = parked_between_calls();
}

// Large matrices come and go with every statement (results read back,
// old values freed).  Served by mmap, each costs a page fault per page
// on its way in and an unmapping on its way out, several times the copy
// itself; kept in the heap, freed blocks serve the next ones warm.
void keep_large_blocks_in_heap() {
    static bool done = false;
    if (done)
        return;
    done = true;
    mallopt(M_MMAP_MAX, 0);
    // Free memory at the top of the heap goes back to the system once it exceeds 1 GiB.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

void reset_arena() {
    if (stack_.data == nullptr) {
        keep_large_blocks_in_heap();
        drop_parked();
        // calloc leaves the pages to the system until they are touched.
        void *memory = std::calloc(std::size_t(wanted_size), sizeof(double));
        if (memory == nullptr) {
            // stack_.data stays null after a refusal, so the next writer tries the allocation
            // again.
            stack_.size = 0;
            clear_arena();
            throw VemError(17, error_message(17, "the system refused " + std::to_string(wanted_size) +
                                                     " doubles"));
        }
        if (owned_arena != nullptr)
            std::free(owned_arena);
        owned_arena = static_cast<double *>(memory);
        stack_.data = owned_arena;
        // The cast keeps the value, as set_stack_size allows at most 268435455.
        stack_.size = int(wanted_size);
    }
    clear_arena();
}

bool arena_empty() {
    return vstk_.stack_top <= 0 && (vstk_.stack_bottom >= VEMBRA_MAXVARS || vstk_.stack_bottom <= 0);
}

int free_end() { return variable_start(vstk_.stack_bottom); }

std::int64_t value_doubles(const Value &v) { return layout_doubles(v, 0); }

std::int64_t values_doubles(const std::vector<Value> &values) {
    std::int64_t doubles = 0;
    for (const Value &v : values)
        doubles += value_doubles(v);
    return doubles;
}

void write_value(int k, const Value &v) {
    if (stack_.data == nullptr)
        reset_arena();
    // The end of variable k is stored in slot k + 1, which must stay below stack_bottom or it
    // would overwrite the free end. With stack_bottom 10, the highest k is 8.
    if (k < 1 || k + 1 >= vstk_.stack_bottom)
        throw VemError(18, error_message(18));
    check_shape(v);
    const std::int64_t l = variable_start(k);
    const std::int64_t end = l + value_doubles(v);
    // Both are positions one past the end, so equality means an exact fit.
    if (end > free_end())
        no_room(end - free_end());
    variable_start(k + 1) = write_at(int(l), v);
}

int push_value(const Value &v) {
    const int k = vstk_.stack_top + 1;
    write_value(k, v);
    // Raised after the write, so a throw leaves the old top in place.
    vstk_.stack_top = k;
    return k;
}

int write_named(const Value &v, std::int64_t spare) {
    if (stack_.data == nullptr)
        reset_arena();
    const int k = vstk_.stack_bottom - 1;
    // Slot stack_top + 1 holds the end of the last call variable and must survive. With stack_top
    // 3, slot 5 can be taken but slot 4 cannot.
    if (k <= vstk_.stack_top + 1)
        throw VemError(18, error_message(18));
    check_shape(v);
    const std::int64_t size = value_doubles(v);
    const std::int64_t used = variable_start(vstk_.stack_top + 1);
    // The spare room lies between the data and the old free end. With a free end of 101, size 8
    // and spare 20, the value starts at 73; if positions below 80 are used, it starts at 93
    // without spare.
    std::int64_t start = std::int64_t(free_end()) - size - (spare > 0 ? spare : 0);
    if (start < used)
        start = std::int64_t(free_end()) - size; // the spare room is a wish, not a need
    if (start < used)
        no_room(used - start);
    variable_start(k) = int(start);
    write_at(int(start), v);
    vstk_.stack_bottom = k;
    return k;
}

// The target must be laid already, since its type word, its start and the start of the slot after
// it are read here.
void write_reference(int k, int target) {
    if (stack_.data == nullptr)
        reset_arena();
    if (k < 1 || k + 1 >= vstk_.stack_bottom)
        throw VemError(18, error_message(18));
    const int l = variable_start(k);
    if (std::int64_t(l) + 2 > free_end())
        no_room(std::int64_t(l) + 2 - free_end());
    const int target_il = iadr(variable_start(target));
    const int il = iadr(l);
    const int type = istk(target_il);
    // A target whose own type word is not positive gets -1.
    istk(il) = type > 0 ? -type : -1;
    istk(il + 1) = variable_start(target);
    istk(il + 2) = target;
    istk(il + 3) = variable_start(target + 1) - variable_start(target);
    variable_start(k + 1) = l + 2;
}

int push_reference(int target) {
    const int k = vstk_.stack_top + 1;
    write_reference(k, target);
    vstk_.stack_top = k;
    return k;
}

} // namespace vembra
