// Range family of impmatops_: start:end and start:step:end.
#include "mptype/dense/matops.h"

#include "host/vembra_numerics.h"

#include <cmath>

namespace tavo {
namespace {

// The interpreter marks a range that feeds a for loop: code 801 at the
// level below the current one, or 611 at the current level.
bool feeds_for_loop() {
    const int level = recu_.level;
    if (level < 1 || level > VEMBRA_MAXLEVEL)
        return false;
    if (recu_.code[level - 1] == 611)
        return true;
    return level >= 2 && recu_.code[level - 2] == 801;
}

} // namespace

int matop_range(MatopsCall &call) {
    if (call.rhs != 2 && call.rhs != 3)
        return fail(39);
    Operand &a = call.op[0];
    const Operand &last = call.op[call.rhs - 1];
    // An empty bound or step gives the empty range (nothing to read).
    if (a.empty() || last.empty() || (call.rhs == 3 && call.op[1].empty())) {
        finish_result(a.il, kMaxplusFull, 0, 0, 0);
        return 0;
    }
    const double start = stk(a.l);
    const double step = call.rhs == 3 ? stk(call.op[1].l) : 1.0;
    const double end = stk(last.l);
    const int l = a.l;

    if (step == 0.0) {
        finish_result(a.il, kMaxplusFull, 0, 0, 0);
        return 0;
    }
    if (feeds_for_loop()) {
        if (!has_room(l + 3))
            return 0;
        stk(l) = start;
        stk(l + 1) = step;
        stk(l + 2) = end;
        finish_result(a.il, kMaxplusFull, -3, -1, 0);
        return 0;
    }

    // Walk: x(1) = start; while (x(k) - end)*step <= 0, x(k+1) = k*step + start.
    // Every value written, the first one past the end included, is checked
    // against the free space first, so an endless walk stops with error 17.
    stk(l) = start;
    long k = 1;
    while ((stk(l + k - 1) - end) * step <= 0) {
        if (!has_room(l + k + 1))
            return 0;
        stk(l + k) = double(k) * step + start;
        ++k;
    }
    // x(k) is the first value past the end; it counts when it misses the
    // end only by rounding.  The rounding of k*step + start grows with the
    // magnitudes involved, not with the step alone (0:0.1:0.3 must end at
    // 0.3, as the same range of plain values does).
    char p = 'p';
    long count = k - 1;
    const double tolerance =
        2.0 * dlamch_(&p, 1) * (std::fabs(step) + std::fabs(start) + std::fabs(end));
    if (std::fabs(stk(l + k - 1) - end) < tolerance)
        ++count;
    if (count == 0)
        finish_result(a.il, kMaxplusFull, 0, 0, 0);
    else
        finish_result(a.il, kMaxplusFull, 1, int(count), 0);
    return 0;
}

} // namespace tavo
