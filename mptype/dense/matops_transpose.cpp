// Transposition A' of impmatops_ (code 17).
#include "mptype/dense/matops.h"

namespace tavo {
namespace {

// b (n x m) <- transpose of a (m x n), in square tiles so that both the
// reads and the writes of a tile stay in the cache.  Within a tile the
// writes run along memory: at power-of-two sizes the other way round
// sends a tile's writes to a handful of cache sets (six times slower at
// 1024 and 2048).
void transpose_tiled(const double *a, int m, int n, double *b) {
    constexpr int kTile = 32;
    for (int i0 = 0; i0 < m; i0 += kTile)
        for (int j0 = 0; j0 < n; j0 += kTile) {
            const int i_end = m - i0 < kTile ? m : i0 + kTile;
            const int j_end = n - j0 < kTile ? n : j0 + kTile;
            for (int i = i0; i < i_end; ++i)
                for (int j = j0; j < j_end; ++j)
                    b[j + (long long)i * n] = a[i + (long long)j * m];
        }
}

// The second parts: the transpose conjugates, an ordinary negation.
void conjugate_tiled(const double *a, int m, int n, double *b) {
    transpose_tiled(a, m, n, b);
    const long long mn = (long long)m * n;
    for (long long k = 0; k < mn; ++k)
        b[k] = -b[k];
}

} // namespace

int matop_transpose(MatopsCall &call) {
    if (call.rhs != 1)
        return fail(39);
    Operand &a = call.op[0];
    // Empty, identity-shaped (its own transpose) and loop-range values
    // come back as they are.
    if (a.empty() || a.m < 0) {
        variable_start(vstk_.stack_top + 1) = a.end();
        return 0;
    }
    const int values = a.mn * (a.c + 1);
    int m = a.m, n = a.n;
    if (a.reference) {
        // Read where it is, written into the slot.
        bool in_room;
        double *out = result_data(a.slot, a.il, values, in_room);
        if (out == nullptr)
            return 0;
        transpose_tiled(&stk(a.l), m, n, out);
        if (a.c)
            conjugate_tiled(&stk(a.l + a.mn), m, n, out + a.mn);
        finish_result_at(a.il, kMaxplusFull, n, m, a.c, in_room);
        return 0;
    }
    const int copy = call.work;
    if (!has_room(copy + values))
        return 0;
    move_doubles(a.l, copy, values);
    transpose_tiled(&stk(copy), m, n, &stk(a.l));
    if (a.c)
        conjugate_tiled(&stk(copy + a.mn), m, n, &stk(a.l + a.mn));
    finish_result(a.il, kMaxplusFull, n, m, a.c);
    return 0;
}

} // namespace tavo
