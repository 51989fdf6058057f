// matops_structure.h -- helpers shared by the structural operations of
// impmatops_ (concatenation, extraction, insertion): where the result
// slot is, index lists in the free space, and the in-place marker.
#pragma once

#include "mptype/dense/matops.h"

namespace tavo {

// The header position of operand 1's own slot.  Extraction and insertion
// write there, never into a variable operand 1 might refer to.
inline int result_slot_il() { return iadr(variable_start(vstk_.stack_top)); }

// An index list made by indxg_/indxgc_ in the free space.
struct IndexList {
    int at = 0;      // integer position of the first index
    int count = 0;   // number of indices
    int largest = 0; // largest index (0 when none)
    int operator[](int k) const { return istk(at + k); }
};

// Lists the index variable `index` over a dimension of `size` elements
// (complement: the positions it does not name).  `lw` is the work
// position, advanced past the list.  False when the host routine failed
// (it has reported).
bool list_indices(const Operand &index, int size, int &lw, IndexList &out);
bool list_complement(const Operand &index, int size, int &lw, IndexList &out);

// Writes an m x n (complex when c) result header at il, type 257, moving
// `values` doubles from `from` into its data; ends the result.  False
// after error 17.
bool place_result(int il, int from, int m, int n, int c);

// Copies all of `from` (header included, with its own type word) into
// the slot at il.  False after error 17.
bool copy_whole_operand(int il, const Operand &from);

// Gathers the elements a(rows[p], cols[q]) (1-based lists; null means
// rows 1..nrows or columns 1..ncols) into scratch from double position
// `scratch`, then places them at il as an rm x rn result (rm * rn =
// nrows * ncols) with a's complex flag.  With cols null and ncols 1 the
// rows are linear positions.  False after error 17.
bool gather_block(int il, const Operand &a, const IndexList *rows, int nrows,
                  const IndexList *cols, int ncols, int scratch, int rm, int rn);

// Shape of a one-index result of `count` values taken from a: a 1 x 1
// source keeps the index's shape (when that holds exactly `count`
// positions: a boolean index may name fewer than it has elements), a
// source with at most one row gives a row, anything else a column.
void one_index_shape(const Operand &a, const Operand &i, int count, int &rm, int &rn);

// Leaves the in-place marker in the slot at il: the target (whose stack
// reference lies at target_il) was changed where it is.
void leave_in_place_marker(int il, int target_il);

} // namespace tavo
