// Transposition A' of impmatops_ (code 17).
#include "mptype/dense/matops.h"

#include "host/vembra_numerics.h"

namespace tavo {
namespace {

// b (n x m) <- transpose of a (m x n), in square tiles so that both the
// reads and the writes of a tile stay in the cache.
void transpose_tiled(double *a, int m, int n, double *b) {
    constexpr int kTile = 64;
    for (int j = 0; j < n; j += kTile)
        for (int i = 0; i < m; i += kTile) {
            int rows = m - i < kTile ? m - i : kTile;
            int cols = n - j < kTile ? n - j : kTile;
            int lda = m, ldb = n;
            mtran_(a + i + (long long)j * m, &lda, b + j + (long long)i * n, &ldb, &rows, &cols);
        }
}

// The second parts: the transpose conjugates, an ordinary negation.
void conjugate_tiled(double *a, int m, int n, double *b) {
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
        const int out = data_start(a.il);
        if (!has_room((long long)out + values))
            return 0;
        transpose_tiled(&stk(a.l), m, n, &stk(out));
        if (a.c)
            conjugate_tiled(&stk(a.l + a.mn), m, n, &stk(out + a.mn));
        finish_result(a.il, kMaxplusFull, n, m, a.c);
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
