// Helpers of the built-in functions of impelm_.
#include "mptype/dense/elm_support.h"

#include <climits>
#include <cmath>

namespace tavo {

int fail_at(int position, int code) {
    iop_.error_word = position;
    return fail(code);
}

bool lhs_at_most(const ElmCall &call, int most) {
    if (call.lhs > most) {
        fail(41);
        return false;
    }
    return true;
}

char first_letter(int il) {
    if (istk(il) != VEMBRA_T_STRING || (long long)istk(il + 1) * istk(il + 2) < 1)
        return 0;
    const int mn = istk(il + 1) * istk(il + 2);
    if (istk(il + 5) - istk(il + 4) < 2) // first string empty
        return 0;
    // The characters follow the mn + 1 offsets, four to an integer: il = 10 with one string and
    // offset 1 gives position 61.
    return cstk(4 * (il + 4 + mn) + istk(il + 4));
}

void keep_first_only(const ElmCall &call, int end) {
    // The other arguments must be read before this, since arg counts back from stack_top.
    vstk_.stack_top = arg_slot(call, 1);
    variable_start(vstk_.stack_top + 1) = end;
}

int push_second_result(int after, int type, int m, int n) {
    const int il = iadr(after);
    const int l = data_start(il);
    // Checked before stack_top moves, so a failure leaves the first result on top. The caller
    // fills in the values.
    if (!has_room(l + m * n))
        return 0;
    vstk_.stack_top += 1;
    variable_start(vstk_.stack_top) = after;
    finish_result(il, type, m, n, 0);
    return l;
}

int truncated_count(double v) {
    // Written as a negation so that NaN ends here too. Further down 3.9 gives 3, and 3e9 saturates
    // because converting it to int would be undefined.
    if (!(v > 0.0))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    return int(std::trunc(v));
}

} // namespace tavo
