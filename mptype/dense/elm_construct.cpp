// Identity (13), random (14) and unit (15) matrices of impelm_: mpeye,
// mprand, mpones and their one- and two-argument forms.
#include "mptype/dense/elm_support.h"

#include "host/vembra_numerics.h"

#include <climits>
#include <cmath>

namespace tavo {
namespace {

// One dimension argument: a real 1 x 1 plain matrix, truncated,
// negatives as 0.
bool read_dimension(const ElmCall &call, int k, int &out) {
    const Operand d = arg(call, k);
    if (d.type != VEMBRA_T_MATRIX)
        return fail_at(1, 53), false;
    if (d.c)
        return fail_at(1, 52), false;
    if (d.m != 1 || d.n != 1)
        return fail_at(1, 89), false;
    out = truncated_count(stk(d.l));
    return true;
}

double normal_value() {
    // Polar method: a point drawn uniformly in the unit disc.
    for (;;) {
        const double u = 2.0 * urand_(&com_.random_seed) - 1.0;
        const double v = 2.0 * urand_(&com_.random_seed) - 1.0;
        const double s = u * u + v * v;
        if (s <= 1.0 && s > 0.0)
            return u * std::sqrt(-2.0 * std::log(s) / s);
    }
}

// A result that is no value (type word 0): options of the generator.
int no_value(int slot) {
    const int il = iadr(variable_start(slot));
    write_header(il, 0, 0, 0, 0);
    vstk_.stack_top = slot;
    variable_start(slot + 1) = data_start(il);
    return 0;
}

// rand("u"), rand("n"), rand("seed", s), rand("seed").
int random_option(const ElmCall &call) {
    const int slot = arg_slot(call, 1);
    const char letter = first_letter(iadr(variable_start(slot)));
    if (letter == 'u' || letter == 'n') {
        com_.random_law = letter - 'u';
        return no_value(slot);
    }
    if (letter != 's')
        return fail(31);
    if (call.rhs == 2) {
        const Operand s = call.top;
        if (s.type % 8 != VEMBRA_T_MATRIX || s.mn < 1)
            return fail_at(2, 53);
        com_.random_seed = truncated_count(stk(s.l));
        return no_value(slot);
    }
    const int il = iadr(variable_start(slot));
    const int l = data_start(il);
    if (!has_room(l + 1))
        return 0;
    stk(l) = com_.random_seed;
    vstk_.stack_top = slot;
    finish_result(il, kMaxplusFull, 1, 1, 0);
    return 0;
}

} // namespace

int elm_construct(ElmCall &call) {
    if (call.rhs > 2)
        return fail(39);
    if (!lhs_at_most(call, 1))
        return 0;
    if (call.fn == 14 && call.rhs >= 1 && is_string(arg(call, 1)))
        return random_option(call);

    int m = 1, n = 1;
    if (call.rhs == 0 && call.fn == 13) {
        m = n = -1;
    } else if (call.rhs == 1) {
        const Operand like = arg(call, 1);
        m = like.m;
        n = like.n;
    } else if (call.rhs == 2) {
        if (!read_dimension(call, 1, m) || !read_dimension(call, 2, n))
            return 0;
    }
    if (m == 0 || n == 0)
        m = n = 0;
    // Only the identity keeps the identity-shaped form.
    if (call.fn != 13 && (m < 0 || n < 0))
        m = n = 1;
    // With no argument the result is a new variable on top.
    const int slot = vstk_.stack_top - call.rhs + 1;
    const int il = iadr(variable_start(slot));
    const int l = data_start(il);
    const long long count = (m < 0 || n < 0) ? 1 : (long long)m * n;
    if (count > INT_MAX / 2) {
        iop_.error_word = INT_MAX; // beyond any arena
        return fail(17);
    }
    if (!has_room(l + int(count)))
        return 0;
    vstk_.stack_top = slot;
    double *x = &stk(l);
    switch (call.fn) {
    case 13: {
        for (long long k = 0; k < count; ++k)
            x[k] = mpconst_.pczero;
        const int am = m < 0 ? -m : m, an = n < 0 ? -n : n;
        const int rows = m < 0 ? 1 : m;
        for (int i = 0; i < (am < an ? am : an); ++i)
            x[i + (long long)i * rows] = mpconst_.pcone;
        break;
    }
    case 14:
        for (long long k = 0; k < count; ++k)
            x[k] = com_.random_law == 0 ? urand_(&com_.random_seed) : normal_value();
        break;
    default:
        for (long long k = 0; k < count; ++k)
            x[k] = mpconst_.pcone;
        break;
    }
    finish_result(il, kMaxplusFull, m, n, 0);
    return 0;
}

} // namespace tavo
