// parked.cpp -- the matrices left laid on the arena between calls
// (arena.h, the parked variables): which Values they are in step with,
// taking them as a call's named variables, keeping, widening, forgetting
// and evicting them.  Dense real max-plus matrices and, as insertion
// targets, sparse real max-plus ones.
#include "vembra/core/arena.h"

#include "host/libvembra.h"

#include <cstring>

namespace vembra {

namespace {

// The variables left laid across calls: a run of named slots from the
// end of the arena down, each with the Value it is in step with (its
// stamp, data buffer and shape).  Entry i is named variable
// VEMBRA_MAXVARS - 1 - i whenever a call takes them; a slot whose value
// went stale stays as a hole (stamp 0) until the ones below it go too.
// A sparse value is also known by its column indices and their count.
struct Parked {
    int start = 0; // double position of its header
    int end = 0;   // double position after it
    std::uint64_t stamp = 0;
    const double *data = nullptr;
    int rows = 0;
    int cols = 0;
    const int *index = nullptr;
    std::size_t entries = 0;
};
constexpr int kMaxParked = 8;
struct ParkedSet {
    const double *arena = nullptr;
    int size = 0;
    int count = 0;
    bool taken = false; // the entries are the named variables of this call
    Parked at[kMaxParked];
};
ParkedSet parked;
std::uint64_t last_stamp = 0;

bool parked_valid() {
    return parked.count > 0 && parked.arena == stack_.data && parked.size == stack_.size &&
           parked.at[0].end <= stack_.size + 1;
}

// Where the free space ends between calls.
int parked_low() { return parked_valid() ? parked.at[parked.count - 1].start : stack_.size + 1; }

// Drops the holes at the bottom of the run.
void trim_parked() {
    while (parked.count > 0 && parked.at[parked.count - 1].stamp == 0)
        --parked.count;
    if (parked.count == 0)
        parked.taken = false;
}

bool keepable(const Value &v) { return parkable(v) || parkable_sparse(v); }

int parked_index(const Value &v) {
    if (!parked_valid() || !keepable(v))
        return -1;
    for (int i = 0; i < parked.count; ++i) {
        const Parked &p = parked.at[i];
        if (p.stamp != 0 && v.park_stamp == p.stamp && v.re.data() == p.data && v.rows == p.rows &&
            v.cols == p.cols && v.col_index.data() == p.index && v.col_index.size() == p.entries)
            return i;
    }
    return -1;
}

} // namespace

bool parkable(const Value &v) {
    return v.kind == Kind::Matrix && v.type == 257 && !v.complex && v.rows >= 0 && v.cols >= 0 &&
           std::int64_t(v.re.size()) == std::int64_t(v.rows) * v.cols;
}

bool parkable_sparse(const Value &v) {
    return v.kind == Kind::Sparse && v.type == 261 && !v.complex && v.rows >= 0 && v.cols >= 0 &&
           v.row_count.size() == std::size_t(v.rows) && v.re.size() == v.col_index.size();
}

bool has_parked() { return parked_valid(); }

void room_for(std::int64_t doubles) {
    if (has_parked() && std::int64_t(variable_start(vstk_.stack_top + 1)) + doubles > free_end())
        drop_parked();
}

void drop_parked() {
    parked = ParkedSet();
    if (stack_.data != nullptr && arena_empty())
        variable_start(VEMBRA_MAXVARS) = stack_.size + 1;
}

bool is_parked(const Value &v) { return parked_index(v) >= 0; }

void take_all_parked() {
    if (!parked_valid() || parked.taken)
        return;
    const int lowest = VEMBRA_MAXVARS - parked.count;
    if (vstk_.stack_bottom != VEMBRA_MAXVARS || lowest <= vstk_.stack_top + 1)
        throw VemError(999, "the parked variables cannot be named in this call");
    for (int i = 0; i < parked.count; ++i)
        variable_start(VEMBRA_MAXVARS - 1 - i) = parked.at[i].start;
    variable_start(VEMBRA_MAXVARS) = parked.at[0].end;
    vstk_.stack_bottom = lowest;
    parked.taken = true;
}

int take_parked(const Value &v) {
    const int i = parked_index(v);
    if (i < 0)
        throw VemError(999, "the parked variable cannot be named in this call");
    take_all_parked();
    return VEMBRA_MAXVARS - 1 - i;
}

void park_named(int k, const Value &v) {
    // Untaken entries are not the named variables of this call: the
    // numbers would not match them.
    if (parked_valid() && !parked.taken)
        drop_parked();
    if (!parked_valid())
        parked = ParkedSet();
    const int i = VEMBRA_MAXVARS - 1 - k;
    if (k < vstk_.stack_bottom || i < 0 || i >= kMaxParked || !keepable(v)) {
        forget_parked(k);
        return;
    }
    // The slot as the plug-in left it must hold v's header and data.
    const std::int64_t start = variable_start(k), end = variable_start(k + 1);
    if (start < 1 || end > std::int64_t(stack_.size) + 1 || end - start < value_doubles(v)) {
        forget_parked(k);
        return;
    }
    parked.arena = stack_.data;
    parked.size = stack_.size;
    parked.taken = true;
    // Slots between the run and k (named in this call, not kept) become holes.
    for (int j = parked.count; j < i; ++j)
        parked.at[j] = Parked{variable_start(VEMBRA_MAXVARS - 1 - j), variable_start(VEMBRA_MAXVARS - j), 0,
                              nullptr, 0, 0, nullptr, 0};
    parked.at[i] = Parked{int(start), int(end), ++last_stamp, v.re.data(), v.rows, v.cols,
                          v.col_index.data(), v.col_index.size()};
    if (parked.count < i + 1)
        parked.count = i + 1;
    v.park_stamp = parked.at[i].stamp;
}

bool parked_full() { return parked_valid() && parked.count >= kMaxParked; }

void evict_parked_except(const std::vector<const Value *> &keep) {
    if (!parked_valid() || parked.taken)
        return;
    ParkedSet kept = parked;
    kept.count = 0;
    int top = parked.at[0].end;
    for (int i = 0; i < parked.count; ++i) {
        const Parked &p = parked.at[i];
        bool wanted = false;
        for (const Value *v : keep)
            wanted = wanted || (v != nullptr && parked_index(*v) == i);
        if (!wanted)
            continue;
        // Up into the room freed above: the entries below have not moved.
        const int length = p.end - p.start;
        if (top != p.end)
            std::memmove(&stk(top - length), &stk(p.start), std::size_t(length) * sizeof(double));
        kept.at[kept.count] = p;
        kept.at[kept.count].start = top - length;
        kept.at[kept.count].end = top;
        ++kept.count;
        top -= length;
    }
    parked = kept;
    if (parked.count == 0)
        parked = ParkedSet();
    if (arena_empty())
        variable_start(VEMBRA_MAXVARS) = parked_low();
}

void widen_named(Value &v, int cols, double fill) {
    const int i = parked_index(v);
    const std::int64_t before = std::int64_t(v.re.size());
    const std::int64_t after = std::int64_t(v.rows) * cols;
    v.re.resize(std::size_t(after), fill);
    v.cols = cols;
    if (i < 0)
        return;
    Parked &p = parked.at[i];
    const int il = iadr(p.start);
    const std::int64_t data = sadr(il + 4);
    if (data + after > p.end) {
        p.stamp = 0; // no room in its slot: laid afresh
        trim_parked();
        return;
    }
    for (std::int64_t k = before; k < after; ++k)
        stk(data + k) = fill;
    istk(il + 2) = cols;
    p.data = v.re.data();
    p.cols = cols;
}

void forget_parked(int k) {
    const int i = VEMBRA_MAXVARS - 1 - k;
    if (!parked_valid() || i < 0 || i >= parked.count)
        return;
    parked.at[i].stamp = 0;
    trim_parked();
}

int parked_between_calls() {
    if (!parked_valid())
        parked = ParkedSet();
    parked.taken = false;
    return parked_low();
}

} // namespace vembra
