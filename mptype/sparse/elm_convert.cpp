// The conversions of impspelm_: intmpsparse_ (full data or triplets to a
// sparse max-plus matrix), intmpspget_ (triplets of a sparse matrix) and
// intmpfull_ (sparse to full).  Building from full data leaves out every
// PCZERO element; making a matrix full puts PCZERO at every position
// that is not stored.
//
// The arguments may be references to named variables: they are only
// read.  Every result is built in the work area and moved down into the
// first argument's slot.
#include "mptype/sparse/spgateway.h"

#include "host/vembra_numerics.h"
#include "include/tavolib/sparse.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace tavo {
namespace {

constexpr int kBooleanFull = 4;
// Multi-result placements write headers a little ahead of the data they
// move: the sources start this many doubles into the work area.
constexpr int kMargin = 8;

int work_start() { return variable_start(vstk_.stack_top + 1) + 1 + kMargin; }

// The host names the argument in error_word in its message: the size
// is argument 3, the positions 1, the values 2.
int fail_at(int argument, int code) {
    iop_.error_word = argument;
    return fail(code);
}

// ---- from full data -------------------------------------------------------

int sparse_of_one(const SpOperand &x, int il) {
    if (x.base == 5 || x.base == 6 || x.empty() || x.m == -1) {
        place_operand(il, x);
        return 0;
    }
    if (!x.full())
        return fail_sparse_message("we should not be here in intmpsparse");
    int m = x.m, n = x.n, nel = 0;
    const long long mn = (long long)m * n;
    const long long ind = iadr(work_start());
    const long long v = sadr(ind + m + mn);
    if (!has_room(v + mn * (x.c + 1)))
        return 0;
    if (!x.c) {
        dful2sp_(&m, &n, x.re(), &nel, &istk(ind), &stk(v), &mpconst_.pczero);
    } else {
        double zr = mpconst_.pczero, zi = mpconst_.pczero;
        wful2sp_(&m, &n, x.re(), x.im(), &nel, &istk(ind), &stk(v), &stk(v + mn), &zr, &zi);
        move_doubles(int(v + mn), int(v + nel), nel);
    }
    place_sparse(il, kMaxplusSparse, m, n, x.c, nel, int(ind), int(v));
    return 0;
}

// ---- from triplets ----------------------------------------------------------

// Reads the size argument [m, n]; false after the error.
bool read_size(const SpOperand &s, int &m, int &n) {
    if (!s.full() || s.c || s.m < 0)
        return fail_at(3, 52), false;
    if (s.elements() != 2)
        return fail_at(3, 60), false;
    const double dm = std::trunc(stk(s.l)), dn = std::trunc(stk(s.l + 1));
    // Negative, NaN or beyond 32 bits: no size.
    if (!(dm >= 0 && dm <= INT_MAX / 4) || !(dn >= 0 && dn <= INT_MAX / 4))
        return fail(60), false;
    m = int(dm);
    n = int(dn);
    return true;
}

int sparse_of_triplets(int rhs, int slot) {
    const int il = iadr(variable_start(slot));
    int m = -1, n = -1;
    if (rhs == 3) {
        const SpOperand size = decode_sp_operand(slot + 2);
        if (!read_size(size, m, n))
            return 0;
        if ((long long)m * n == 0) {
            vstk_.stack_top = slot;
            return empty_maxplus(il);
        }
    }
    const SpOperand ij = decode_sp_operand(slot);
    const SpOperand v = decode_sp_operand(slot + 1);
    if (!ij.full() || ij.c || ij.m < 0)
        return fail_at(1, 52);
    if (ij.m != 0 && ij.m != 2 && ij.n != 2)
        return fail_at(1, 60);
    int nel = int(ij.elements() / 2);
    const bool boolean = v.base == kBooleanFull && v.type == kBooleanFull;
    if (!boolean && (!v.full() || v.m < 0))
        return fail_at(2, 52);
    if (rhs == 2 && v.empty() && nel == 0) {
        vstk_.stack_top = slot;
        place_operand(il, ij);
        return 0;
    }
    if (v.elements() != nel)
        return fail_at(2, 60);

    // Positions as a nel x 2 integer array (rows, then columns) in the
    // work area; a 2 x nel ij holds one position per column.
    const long long pos = iadr(work_start());
    if (!has_int_room(pos + 2LL * nel))
        return 0;
    int twice = 2 * nel;
    entier_(&twice, ij.re(), &istk(pos));
    if (ij.m == 2 && ij.n != 2) {
        // Interleaved (row, column) pairs: the columns of ij.
        const long long tmp = pos + twice;
        if (!has_int_room(tmp + twice))
            return 0;
        for (int k = 0; k < nel; ++k) {
            istk(tmp + k) = istk(pos + 2 * k);
            istk(tmp + nel + k) = istk(pos + 2 * k + 1);
        }
        std::memmove(&istk(pos), &istk(tmp), sizeof(int) * size_t(twice));
    }
    long long largest = 0;
    for (int k = 0; k < twice; ++k)
        if (istk(pos + k) > largest)
            largest = istk(pos + k);
    const long long rows = m >= 0 ? m : largest;
    const long long lw = (rhs == 2 ? largest : m) + nel;
    const long long ind = pos + twice;
    const long long work = ind + rows + nel;
    const long long values = sadr(work + lw);
    const int c = boolean ? 0 : v.c;
    if (lw > INT_MAX / 2)
        return beyond_any_arena();
    if (!has_room(values + (long long)nel * (c + 1)))
        return 0;
    int lwork = int(lw), ierr = 0;
    if (boolean) {
        lij2sp_(&m, &n, &nel, &istk(pos), &istk(v.il + 3), &istk(ind), &lwork, &istk(work), &ierr);
    } else {
        move_doubles(v.l, int(values), nel * (c + 1));
        if (!c)
            dij2sp_(&m, &n, &nel, &istk(pos), &stk(values), &istk(ind), &lwork, &istk(work), &ierr);
        else
            wij2sp_(&m, &n, &nel, &istk(pos), &stk(values), &stk(values + v.nel), &istk(ind),
                    &lwork, &istk(work), &ierr);
        if (ierr == 0 && c)
            move_doubles(int(values) + v.nel, int(values) + nel, nel);
    }
    if (ierr == 1)
        return fail(42);
    if (ierr == 2)
        return fail_sparse_message("not enough memory");
    if (ierr != 0)
        return fail(221);
    vstk_.stack_top = slot;
    place_sparse(il, boolean ? kBooleanSparse : kMaxplusSparse, m, n, c, nel, int(ind),
                 int(values));
    return 0;
}

} // namespace
} // namespace tavo

extern "C" int intmpsparse_(void *) {
    using namespace tavo;
    const int rhs = com_.rhs_count < 0 ? 0 : com_.rhs_count;
    if (com_.lhs_count != 1)
        return fail(41);
    if (rhs < 1 || rhs > 3)
        return fail(39);
    const int slot = vstk_.stack_top - rhs + 1;
    if (rhs == 1)
        return sparse_of_one(decode_sp_operand(slot), iadr(variable_start(slot)));
    return sparse_of_triplets(rhs, slot);
}

extern "C" int intmpspget_(void *) {
    using namespace tavo;
    const int rhs = com_.rhs_count < 0 ? 0 : com_.rhs_count;
    if (rhs != 1)
        return fail(39);
    if (com_.lhs_count > 3)
        return fail(41);
    const int lhs = com_.lhs_count < 1 ? 1 : com_.lhs_count;
    const SpOperand a = decode_sp_operand(vstk_.stack_top);
    // Only a sparse matrix has triplets; only a sparse max-plus one has
    // values to give.  Refused before any result is written.
    if (a.base != 5 && a.base != 6)
        return fail_sparse_message("we should not be here in intmpspget");
    if (lhs >= 2 && a.base != 5)
        return fail_sparse_message("we should not be here in intmpspget");
    const int il = iadr(variable_start(vstk_.stack_top));
    const int m = a.m, n = a.n, nel = a.nel;

    // ij's values, then v's, in the work area.
    const int w1 = work_start();
    const int w2 = w1 + 2 * nel;
    const long long end = (long long)w2 + (lhs >= 2 ? (long long)nel * (a.c + 1) : 0) + 16;
    if (!has_room(end))
        return 0;
    if (nel > 0) {
        int at = w1, one = 1;
        for (int i = 0; i < m; ++i) {
            int count = a.index()[i];
            double row = i + 1;
            dset_(&count, &row, &stk(at), &one);
            at += count;
        }
        int count = nel;
        int2db_(&count, a.index() + m, &one, &stk(w1 + nel), &one);
        if (lhs >= 2)
            move_doubles(a.l, w2, nel * (a.c + 1));
        place_full(il, kPlainFull, nel, 2, 0, w1);
    } else {
        finish_result(il, kPlainFull, 0, 0, 0);
    }
    if (lhs >= 2) {
        vstk_.stack_top += 1;
        const int il2 = iadr(variable_start(vstk_.stack_top));
        if (nel > 0)
            place_full(il2, kMaxplusFull, nel, 1, a.c, w2);
        else
            finish_result(il2, kMaxplusFull, 0, 0, 0);
    }
    if (lhs == 3) {
        vstk_.stack_top += 1;
        const int il3 = iadr(variable_start(vstk_.stack_top));
        stk(data_start(il3)) = m;
        stk(data_start(il3) + 1) = n;
        finish_result(il3, kPlainFull, 1, 2, 0);
    }
    return 0;
}

extern "C" int intmpfull_(void *) {
    using namespace tavo;
    const int rhs = com_.rhs_count < 0 ? 0 : com_.rhs_count;
    if (rhs != 1)
        return fail(39);
    if (com_.lhs_count != 1)
        return fail(41);
    const SpOperand a = decode_sp_operand(vstk_.stack_top);
    const int il = iadr(variable_start(vstk_.stack_top));
    if (a.base == 1) {
        if (a.reference)
            place_full(il, a.type, a.m, a.n, a.c, a.l);
        return 0;
    }
    if (a.base == 2) // a polynomial is its own full form
        return 0;
    if (a.base != 5)
        return fail_sparse_message("we should not be here in intmpful");
    int m = a.m, n = a.n, nel = a.nel;
    const long long values = (long long)m * n * (a.c + 1);
    if (values > INT_MAX / 2)
        return beyond_any_arena();
    // A and the full result may share the slot: park A's index and
    // values above the space the result takes.
    const long long from = data_start(il) + values;
    const long long park = from > work_start() ? from : work_start();
    const long long ind = iadr(park);
    const long long v = sadr(ind + m + nel);
    if (!has_room(v + (long long)nel * (a.c + 1)))
        return 0;
    std::memmove(&istk(ind), a.index(), sizeof(int) * size_t(m + nel));
    move_doubles(a.l, int(v), nel * (a.c + 1));
    // A plain sparse matrix leaves out zeros, a max-plus one PCZERO.
    const bool plain = a.type == kPlainSparse;
    const double saved_zero = mpconst_.pczero;
    if (plain)
        mpconst_.pczero = 0.0;
    const int l = data_start(il);
    if (!a.c)
        mpdspful_(&m, &n, &stk(v), &nel, &istk(ind), &stk(l));
    else
        mpwspful_(&m, &n, &stk(v), &stk(v + nel), &nel, &istk(ind), &stk(l), &stk(l + m * n));
    mpconst_.pczero = saved_zero;
    finish_result(il, plain ? kPlainFull : kMaxplusFull, m, n, a.c);
    return 0;
}
