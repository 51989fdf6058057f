// arena_read.cpp -- reading variables back from the arena into Values.
//
// What is read was written by a plug-in, so nothing is trusted: every
// header word, count and offset is checked against the arena before the
// data it points to are touched.
#include "vembra/core/arena.h"

#include "host/libvembra.h"

#include <cstring>

namespace vembra {

namespace {

// Rebuilds Values from the words found in the arena. read_value turns a variable number into an
// integer position through header_of and passes it to read_header_at, where Reader::at looks at
// the type word and picks the method for that kind; a list comes back to at() for each item. These
// methods check ranges with need_ints and need_doubles before they size their vectors, so a huge
// count fails before memory is asked for. A failed check throws VemError 999 through bad().
constexpr int kMaxDepth = 64;

// Holds the caller's name for messages and the integer bound of the arena, taken when the Reader
// is made: 100 doubles give integer positions 1 to 200.
struct Reader {
    std::string who;
    std::int64_t ints = 2 * std::int64_t(stack_.size); // last integer position

    // Because this does not return, the code after a check can rely on it, and matrix() may leave
    // count unset on its failing branch.
    [[noreturn]] void bad(const std::string &what) const {
        std::string prefix = who.empty() ? std::string() : who + ": ";
        throw VemError(999, prefix + "the plug-in left a malformed variable on the stack (" + what + ")");
    }

    // Both ends are inclusive, and last == first - 1 stands for an empty run, so a value without
    // elements passes.
    void need_ints(std::int64_t first, std::int64_t last) const {
        if (first < 1 || last > ints || last < first - 1)
            bad("header beyond the stack");
    }
    // A count of zero passes even at one past the last double, where an empty matrix at the very
    // end of the arena has its data position.
    void need_doubles(std::int64_t first, std::int64_t count) const {
        if (first < 1 || count < 0 || first + count - 1 > std::int64_t(stack_.size))
            bad("data beyond the stack");
    }

    Value matrix(int il) const {
        need_ints(il, il + 3);
        Value v;
        v.kind = Kind::Matrix;
        // Integer matrices take the plain matrix type, since their elements are turned into
        // doubles below.
        v.type = istk(il) == VEMBRA_T_INT ? VEMBRA_T_MATRIX : istk(il);
        v.rows = istk(il + 1);
        v.cols = istk(il + 2);
        std::int64_t count;
        // These are the special shapes matrix_count knows in the writer, with one and three
        // elements.
        if (v.rows == -1 && v.cols == -1)
            count = 1;
        else if (v.rows == -3 && v.cols == -1)
            count = 3;
        else if (v.rows < 0 || v.cols < 0)
            bad("negative dimensions");
        else
            count = std::int64_t(v.rows) * v.cols;
        if (istk(il) == VEMBRA_T_INT) {
            // int32 data right after the header: they come back as doubles.
            need_ints(il + 4, il + 3 + count);
            v.re.resize(std::size_t(count));
            for (std::int64_t k = 0; k < count; ++k)
                v.re[std::size_t(k)] = istk(il + 4 + int(k));
            return v;
        }
        const int flag = istk(il + 3);
        if (flag == 2 || flag == 3) {
            // The data are in the room the call asked for, not here.
            v.complex = flag == 3;
            const std::int64_t mn = count;
            // The room must hold exactly the elements expected: a complex 2 by 2 result needs 8
            // doubles.
            if (!take_result_room(il, mn * (v.complex ? 2 : 1), v.re))
                bad("data in a room the host did not give");
            if (v.complex) {
                // The room holds all real parts, then all imaginary ones. The second half is
                // copied out before re is cut to its first mn elements, or it would be lost.
                v.im.assign(v.re.begin() + mn, v.re.end());
                v.re.resize(std::size_t(mn));
            }
            return v;
        }
        if (flag != 0 && flag != 1)
            bad("complex flag " + std::to_string(flag));
        v.complex = flag == 1;
        const int d = sadr(il + 4);
        // Covers both parts at once, as the imaginary part follows the real one directly.
        need_doubles(d, count * (v.complex ? 2 : 1));
        v.re.assign(&stk(d), &stk(d) + count);
        if (v.complex)
            v.im.assign(&stk(d) + count, &stk(d) + 2 * count);
        return v;
    }

    Value boolean(int il) const {
        need_ints(il, il + 2);
        Value v;
        v.kind = Kind::Bool;
        v.type = VEMBRA_T_BOOL;
        v.rows = istk(il + 1);
        v.cols = istk(il + 2);
        if (v.rows < 0 || v.cols < 0)
            bad("negative dimensions");
        const std::int64_t count = std::int64_t(v.rows) * v.cols;
        // With count 0 this asks for the empty run from il + 3 to il + 2, which need_ints accepts.
        need_ints(il + 3, il + 2 + count);
        v.bools.resize(std::size_t(count));
        for (std::int64_t k = 0; k < count; ++k)
            v.bools[std::size_t(k)] = istk(il + 3 + int(k)) != 0 ? 1 : 0;
        return v;
    }

    Value sparse(int il) const {
        need_ints(il, il + 4);
        Value v;
        v.kind = Kind::Sparse;
        v.type = istk(il);
        v.rows = istk(il + 1);
        v.cols = istk(il + 2);
        const int flag = istk(il + 3);
        const int nel = istk(il + 4);
        if (v.rows < 0 || v.cols < 0 || nel < 0)
            bad("negative sparse dimensions");
        if (flag != 0 && flag != 1)
            bad("complex flag " + std::to_string(flag));
        // A boolean sparse matrix has no values, so its complex flag is checked but otherwise
        // ignored.
        v.complex = flag == 1 && v.type != VEMBRA_T_BSPARSE;
        // One check covers the row counts and the column indices behind them, before either vector
        // is sized.
        need_ints(il + 5, std::int64_t(il) + 4 + v.rows + nel);
        std::int64_t sum = 0;
        v.row_count.resize(std::size_t(v.rows));
        for (int i = 0; i < v.rows; ++i) {
            const int c = istk(il + 5 + i);
            if (c < 0)
                bad("negative row count");
            sum += c;
            v.row_count[std::size_t(i)] = c;
        }
        // The sum is 64-bit, so many large counts cannot wrap round to match nel.
        if (sum != nel)
            bad("row counts do not add up to the entries");
        v.col_index.resize(std::size_t(nel));
        for (int k = 0; k < nel; ++k) {
            const int j = istk(il + 5 + v.rows + k);
            if (j < 1 || j > v.cols)
                bad("column index out of range");
            v.col_index[std::size_t(k)] = j;
        }
        if (v.type != VEMBRA_T_BSPARSE) {
            // Same rounding as in write_at: the values begin at the first double boundary after
            // the indices.
            const int d = sadr(il + 5 + v.rows + nel);
            need_doubles(d, std::int64_t(nel) * (v.complex ? 2 : 1));
            v.re.assign(&stk(d), &stk(d) + nel);
            if (v.complex)
                v.im.assign(&stk(d) + nel, &stk(d) + 2 * std::int64_t(nel));
        }
        return v;
    }

    Value strings(int il) const {
        need_ints(il, il + 4);
        Value v;
        v.kind = Kind::String;
        v.type = VEMBRA_T_STRING;
        v.rows = istk(il + 1);
        v.cols = istk(il + 2);
        if (v.rows < 0 || v.cols < 0)
            bad("negative dimensions");
        const std::int64_t mn = std::int64_t(v.rows) * v.cols;
        // There are mn + 1 offsets, so even an empty string matrix has one, which must be 1.
        need_ints(il + 4, il + 4 + mn);
        if (istk(il + 4) != 1)
            bad("first string offset is not 1");
        // The text starts in integer il + 5 + mn, just after the last offset. bytes_end is the
        // position one past the arena's last byte.
        const std::int64_t first_byte = 4 * (std::int64_t(il) + 4 + mn) + 1;
        const std::int64_t bytes_end = 4 * ints + 1;
        v.strs.resize(std::size_t(mn));
        for (std::int64_t k = 0; k < mn; ++k) {
            const int from = istk(il + 4 + int(k));
            const int to = istk(il + 5 + int(k));
            // With the first offset fixed at 1, offsets that do not decrease keep `from` at 1 or
            // more. Equal offsets give an empty string.
            if (to < from)
                bad("string offsets decrease");
            if (first_byte + to - 1 > bytes_end)
                bad("string beyond the stack");
            const char *text = &cstk(first_byte + from - 1);
            std::size_t len = std::size_t(to - from);
            // The offsets count the closing NUL, so "ab" spans 3 bytes and is cut to 2 here. A
            // string with a NUL inside ends at the first one.
            const void *nul = std::memchr(text, '\0', len);
            if (nul != nullptr)
                len = std::size_t(static_cast<const char *>(nul) - text);
            v.strs[std::size_t(k)].assign(text, len);
        }
        return v;
    }

    Value list(int il, int depth) const {
        if (depth > kMaxDepth)
            bad("lists nested too deep");
        need_ints(il, il + 1);
        Value v;
        v.kind = istk(il) == VEMBRA_T_LIST ? Kind::List : Kind::TList;
        v.type = istk(il);
        const int n = istk(il + 1);
        if (n < 0)
            bad("negative item count");
        v.rows = 1;
        v.cols = n;
        need_ints(il + 2, std::int64_t(il) + 2 + n);
        // Starting at 1 and strictly increasing, the offsets keep each item at or after `items`.
        if (istk(il + 2) != 1)
            bad("first item offset is not 1");
        const int items = sadr(il + 3 + n);
        for (int k = 0; k < n; ++k) {
            const int from = istk(il + 2 + k);
            const int to = istk(il + 3 + k);
            if (to <= from)
                bad("item offsets do not increase");
            need_doubles(std::int64_t(items) + from - 1, to - from);
            // Passing false refuses references inside lists; depth + 1 makes the nesting limit
            // work.
            v.items.push_back(at(iadr(items + from - 1), depth + 1, false));
        }
        return v;
    }

    Value at(int il, int depth, bool follow) const {
        need_ints(il, il);
        int type = istk(il);
        if (type < 0) {
            if (!follow)
                bad("reference where a value belongs");
            need_ints(il + 1, il + 1);
            const int l = istk(il + 1);
            need_doubles(l, 1);
            // The target is read with follow off, so a reference to a reference is an error and
            // one that points at itself cannot loop.
            return at(iadr(l), depth, false);
        }
        if (type == VEMBRA_T_BOOL)
            return boolean(il);
        if (type == VEMBRA_T_STRING)
            return strings(il);
        if (type == VEMBRA_T_LIST || type == VEMBRA_T_TLIST)
            return list(il, depth);
        if (type == VEMBRA_T_INT || is_full_type(type))
            return matrix(il);
        if (is_sparse_type(type))
            return sparse(il);
        bad("unknown type word " + std::to_string(type));
    }
};

} // namespace

// Checks one double at the variable's start, which covers the first two header words; callers that
// read further check for themselves.
int header_of(int k, const std::string &who) {
    Reader r{who};
    if (k < 1 || k >= VEMBRA_MAXVARS)
        r.bad("variable number " + std::to_string(k));
    const int l = variable_start(k);
    r.need_doubles(l, 1);
    return iadr(l);
}

Value read_header_at(int il, const std::string &who) {
    Reader r{who};
    return r.at(il, 0, true);
}

Value read_value(int k, const std::string &who) { return read_header_at(header_of(k, who), who); }

// Looks at the type word without reading the value. One reference is followed, and the word found
// there is returned as it stands, even if it is negative.
int type_at(int k, const std::string &who) {
    Reader r{who};
    int il = header_of(k, who);
    if (istk(il) < 0) {
        r.need_ints(il + 1, il + 1);
        const int l = istk(il + 1);
        r.need_doubles(l, 1);
        il = iadr(l);
    }
    return istk(il);
}

bool is_inplace_marker(int k, int *named, const std::string &who) {
    const int il = header_of(k, who);
    // A header too close to the end for a third word cannot be a marker, so the answer is false
    // instead of an error.
    if (il + 2 > 2 * std::int64_t(stack_.size))
        return false;
    // A reference to a type 1 matrix also starts with -1, but its second word is a position of 1
    // or more, so both words are needed to tell them apart.
    if (istk(il) != -1 || istk(il + 1) != -1)
        return false;
    if (named != nullptr)
        *named = istk(il + 2);
    return true;
}

} // namespace vembra
