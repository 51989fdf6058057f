// arena.h -- the stack arena and the marshaling of Values to and from it.
//
// The arena (stack_.data) is owned here.  Call variables are numbered 1..
// upward from double position 1; the named area (targets changed in place)
// takes the highest variable numbers, just below VEMBRA_MAXVARS, and grows
// down from the end of the arena.  variable_start(stack_bottom) is the end
// of the free space, the bound every space check uses.
//
// Every writer throws VemError (17 no room, 18 too many variables) instead
// of writing past the free space; every reader checks each header word
// against the arena, so a malformed variable left by a plug-in becomes an
// error, never a wild read.  docs/host.md draws every layout.
#pragma once

#include "vembra/core/host_call.h"
#include "vembra/core/value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vembra {

// Default room of the arena, in doubles.
constexpr std::int64_t kDefaultStackSize = 10000000;
// Bounds of stacksize(n): byte positions of the arena must fit an int.
constexpr std::int64_t kMinStackSize = 32;
constexpr std::int64_t kMaxStackSize = 268435455;

// Type words of full matrices (1 and the algebra types of base 1, such
// as 257) and of sparse ones (5, 6 and algebra types of base 5, as 261).
inline bool is_full_type(int t) { return t == 1 || (t > 256 && t % 8 == 1); }
inline bool is_sparse_type(int t) { return t == 5 || t == 6 || (t > 256 && t % 8 == 5); }

// Keeps freed large blocks in the heap instead of giving them back to
// the system (process-wide, once): plain statements on large matrices
// need it as much as plug-in calls, so the interpreter asks at its start.
void keep_large_blocks_in_heap();
// Allocates the arena when needed and empties it: no variables, stack_top
// 0, no named area.  Throws VemError 17 when the memory cannot be had.
void reset_arena();
// Empties the arena (keeps its memory).  Safe before the first call.
void clear_arena();
// True when no call variable and no named variable is laid.
bool arena_empty();
// First double position past the free space: variable_start(stack_bottom).
int free_end();

// Room a value takes on the arena, in doubles (header included).
std::int64_t value_doubles(const Value &v);
// The room all of `values` take.
std::int64_t values_doubles(const std::vector<Value> &values);

// Writes `v` as variable k at variable_start(k) and sets
// variable_start(k + 1).  k must lie below the named area (error 18) and
// the value must fit the free space (error 17).  stack_top is unchanged.
void write_value(int k, const Value &v);
// Writes v as variable stack_top + 1 and makes it the top; returns k.
int push_value(const Value &v);
// Lays v in the named area (one number below stack_bottom, its data just
// below the previous named variable) and returns its variable number.
// `spare` doubles of room are left after its data when they fit (a slot
// that can grow where it is); the variable's size counts them.
int write_named(const Value &v, std::int64_t spare = 0);
// Writes variable k as a reference to variable `target` (usually a named
// one): type word -(target's type), position, variable number, size.
void write_reference(int k, int target);
int push_reference(int target);

// Reads variable k back (a reference is followed once).  Throws VemError
// 999 naming `who` when a header word or the data lie outside the arena.
Value read_value(int k, const std::string &who = "");
// The room vembra_result_room gave the variable whose header is at il,
// moved into `out`, when it holds exactly `count` doubles; false otherwise.
bool take_result_room(int il, std::int64_t count, Doubles &out);
// Reads the value whose header is at integer position il.
Value read_header_at(int il, const std::string &who = "");
// Type word of variable k (after following a reference); 0 when the slot
// holds no value.  Checks the header position.
int type_at(int k, const std::string &who = "");

// True when variable k holds the in-place marker (type word -1, second
// word -1); *named receives its third word, the changed variable.
bool is_inplace_marker(int k, int *named, const std::string &who = "");

// Integer position of the header of variable k, checked against the arena.
int header_of(int k, const std::string &who = "");

// ---- the parked variables ---------------------------------------------
// Dense real max-plus matrices that an insertion changed in place, an
// extraction read, or an operator read by reference, and sparse real
// max-plus ones an insertion changed in place, stay laid at the top
// of the arena after the call (at most 8, one run of slots from the end of
// the arena down), so that the next call on them passes a reference
// instead of laying the whole matrix again.  A named Value and its parked
// copy are in step while the Value keeps the data buffer and the stamp it
// got when it was parked: a copy, a reassignment or a new value misses and
// is laid afresh.  Between calls the free space ends below the parked
// copies; a call that runs out of room drops them and runs again
// (with_room).

// True when v is a value that can be parked (dense, real, max-plus).
bool parkable(const Value &v);
// True when v is a sparse real max-plus matrix: parked as the target of
// an insertion changed in place (never passed by reference otherwise).
bool parkable_sparse(const Value &v);
// True when v is a parked variable, in step with the arena.
bool is_parked(const Value &v);
// Makes the parked copies the named variables of this call (the highest
// numbers, from VEMBRA_MAXVARS - 1 down); later named variables go below
// them.  Must come before any other named variable of the call.
void take_all_parked();
// take_all_parked, then the number of the variable in step with v (which
// must be parked).
int take_parked(const Value &v);
// Keeps named variable k on the arena after the call, in step with v.
void park_named(int k, const Value &v);
// Gives the full matrix v columns up to `cols` (new elements `fill`).
// When v is parked and its slot has room after the data, the parked copy
// grows with it where it lies and stays in step; otherwise it is
// forgotten.  The vector's own growth is geometric, so repeated widening
// costs what it adds, amortised.
void widen_named(Value &v, int cols, double fill);
// True when no more copies can be parked.
bool parked_full();
// Before a call lays new values in the named area: drops the parked
// copies that none of `keep` is in step with (they may belong to values
// long gone) and moves the others up to close the gaps.  Only between
// calls or before take_all_parked.
void evict_parked_except(const std::vector<const Value *> &keep);
// Named variable k is no longer in step with any value.
void forget_parked(int k);
// Forgets every parked copy: the whole arena is free space again.
void drop_parked();
bool has_parked();
// For clear_arena: ends the last call's hold on the parked copies and
// gives the double position where the free space ends between calls.
int parked_between_calls();
// Before a call lays values of `doubles` in all: drops the parked copies
// when they would fit the arena only without them (so that the call does
// not fail once and run again).
void room_for(std::int64_t doubles);

// Runs a whole call; when it fails for want of room while a variable is
// parked, drops that and runs it once more.  Calls change their targets
// only on success, so running again is safe.
template <typename Call> auto with_room(Call &&call) -> decltype(call()) {
    // Asked before the call: a failed call drops the copies itself.
    const bool parked_before = has_parked();
    try {
        return call();
    } catch (const VemError &e) {
        if (e.code != 17 || !parked_before)
            throw;
    }
    drop_parked();
    return call();
}

} // namespace vembra
