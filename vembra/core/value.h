// value.h -- values of the Vembra language.
//
// A Value owns its data.  Values are copied by the interpreter freely, so
// the large members are plain vectors (moves are cheap, copies are honest).
// Max-plus values are matrices or sparse matrices whose `type` carries the
// algebra code (257 full, 261 sparse); the host never computes on them
// itself, it hands them to the plug-in gateways.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vembra {

// The allocator of a Value's numbers.  Growing a vector with it leaves
// the new doubles unset instead of zeroing them: a call's result is
// written straight into a Value's buffer made for it (vembra_result_room),
// and zeroing 32 MB first would cost half of what the call saved.  Every
// other way of filling (assign, resize with a value, copies) is the
// vector's own.
template <class T> struct UnsetAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UnsetAllocator<U>; };
    UnsetAllocator() noexcept = default;
    template <class U> UnsetAllocator(const UnsetAllocator<U> &) noexcept {}
    template <class U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <class U, class... Args> void construct(U *p, Args &&...args) {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

// resize(n) and Doubles(n) leave the new numbers unset: say the value
// (resize(n, 0.0)) wherever zeros are meant.
using Doubles = std::vector<double, UnsetAllocator<double>>;

inline bool operator==(const Doubles &a, const std::vector<double> &b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}
inline bool operator==(const std::vector<double> &a, const Doubles &b) { return b == a; }

enum class Kind {
    Matrix, // full real/complex doubles; type 1 plain, 257 max-plus
    Bool,   // boolean matrix
    String, // matrix of strings
    Sparse, // sparse matrix; type 5 plain, 6 boolean, 261 max-plus
    List,   // list(...)
    TList,  // tlist(names, ...): items[0] is the 1 x k string of names
};

struct Value {
    Kind kind = Kind::Matrix;
    int type = 1;       // host type word (1, 4, 5, 6, 10, 15, 16, 257, 261)
    int rows = 0;       // -1 with cols -1: identity-shaped (one value);
    int cols = 0;       // -3 with cols -1: compact loop range (start, step, end)
    bool complex = false;

    Doubles re;                   // Matrix: rows*cols (column-major); Sparse: nel
    Doubles im;                   // complex second parts, same length as re
    std::vector<int> bools;       // Bool: rows*cols, 0 or 1
    std::vector<std::string> strs; // String: rows*cols, column-major
    // Sparse: row_count[rows], then col_index[nel] (1-based, increasing per row)
    std::vector<int> row_count;
    std::vector<int> col_index;
    std::vector<Value> items;     // List, TList
    // Set by the arena when this value's data were left laid there for
    // the next call (arena.h, the parked variable); copies carry it, but
    // only the value that kept the data buffer is in step with the arena.
    mutable std::uint64_t park_stamp = 0;

    bool is_maxplus() const { return type == 257 || type == 261; }
    bool is_identity_shaped() const { return rows == -1 && cols == -1; }
    std::int64_t numel() const {
        return rows < 0 ? 1 : std::int64_t(rows) * std::int64_t(cols);
    }

    // Constructors of the common shapes.
    static Value matrix(int rows, int cols, bool complex = false);
    static Value scalar(double x);
    static Value complex_scalar(double re, double im);
    static Value empty(); // [] : 0 x 0 real
    static Value boolean(bool b);
    static Value bool_matrix(int rows, int cols);
    static Value string(const std::string &s);
    static Value string_matrix(int rows, int cols);
    static Value list(std::vector<Value> items);
    static Value tlist(std::vector<Value> items);
};

} // namespace vembra
