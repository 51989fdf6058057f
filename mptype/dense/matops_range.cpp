// Range family of impmatops_: start:end and start:step:end.
#include "mptype/dense/matops.h"

#include "host/vembra_numerics.h"

#include <algorithm>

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

    // x(1) = start, x(k + 1) = k*step + start, counted by the host's one
    // range rule, so this range, the plain one and every for loop agree.
    // The room for every value is checked before the first is written:
    // error 17 then says how many doubles the range lacks.  A count past
    // any arena (a range without end among them) is held at 2^40 for the
    // check, which reports it as the largest overflow.
    const long long count = vembra_range_count(start, step, end);
    if (!has_room(l + std::min(count, 1LL << 40)))
        return 0;
    stk(l) = start;
    for (long long k = 1; k < count; ++k)
        stk(l + int(k)) = double(k) * step + start;
    if (count == 0)
        finish_result(a.il, kMaxplusFull, 0, 0, 0);
    else
        finish_result(a.il, kMaxplusFull, 1, int(count), 0);
    return 0;
}

} // namespace tavo
