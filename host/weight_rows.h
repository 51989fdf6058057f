// weight_rows.h -- the one rule for how many arcs a matrix of weights
// given one row per arc (Karp, Max_Full, karp_big) stands for; shared by
// the plug-in's host functions and the interpreter's builtins.
#pragma once

// The rows of an m x n matrix, none without columns, and the entries of a
// single row, which is the same list lying down (counted as one arc it
// dropped every other arc without a word).
inline int arcs_of_weight_rows(int m, int n) {
    if (m == 1 && n > 1)
        return n;
    return n >= 1 ? m : 0;
}
