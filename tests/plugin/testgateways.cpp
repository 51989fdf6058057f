// testgateways.cpp -- tiny operator gateways with names of their own,
// for the routing tests.  They follow the conventions of the real ones:
// operands at the top of the stack, references followed, the result in
// the first operand's slot, the in-place marker after an insertion that
// kept the target's size, declining by a negated function_number, and
// hand-offs through function_request.
#include "host/libvembra.h"

#include <cmath>
#include <vector>

namespace {

struct Op {
    int slot, il, type, m, n, c, l;
    int third; // third header word of the slot itself (a reference's variable)
    int mn() const { return m < 0 ? 1 : m * n; }
};

Op decode(int slot) {
    Op op{};
    op.slot = slot;
    int il = iadr(variable_start(slot));
    op.third = istk(il + 2);
    if (istk(il) < 0)
        il = iadr(istk(il + 1));
    op.il = il;
    op.type = istk(il);
    op.m = istk(il + 1);
    op.n = istk(il + 2);
    op.c = istk(il + 3);
    op.l = sadr(il + 4);
    return op;
}

int fail(int code) {
    error_(&code);
    return 0;
}

// Writes a full max-plus result at the header position of `slot`.
int put_full(int slot, int m, int n, const std::vector<double> &data) {
    const int il = iadr(variable_start(slot));
    const int l = sadr(il + 4);
    if (l + int(data.size()) > variable_start(vstk_.stack_bottom)) {
        iop_.error_word = l + int(data.size()) - variable_start(vstk_.stack_bottom);
        return fail(17);
    }
    istk(il) = 257;
    istk(il + 1) = m;
    istk(il + 2) = n;
    istk(il + 3) = 0;
    for (std::size_t k = 0; k < data.size(); ++k)
        stk(l + int(k)) = data[k];
    vstk_.stack_top = slot;
    variable_start(slot + 1) = l + int(data.size());
    return 0;
}

bool feeds_loop() {
    const int level = recu_.level;
    return level >= 2 && recu_.code[level - 2] == 801;
}

} // namespace

extern "C" int tp_matops(void) {
    const int code = com_.function_number;
    const int rhs = com_.rhs_count;
    const int top = vstk_.stack_top;
    const int first = top - rhs + 1;
    com_.function_request = 0;
    if (rhs < 1 || rhs > 4)
        return fail(39);
    std::vector<Op> op;
    for (int k = 0; k < rhs; ++k)
        op.push_back(decode(first + k));
    switch (code) {
    case 6: { // element-wise maximum of equal shapes
        if (rhs != 2 || op[0].m != op[1].m || op[0].n != op[1].n)
            return fail(8);
        std::vector<double> r(std::size_t(op[0].mn()));
        for (int k = 0; k < op[0].mn(); ++k)
            r[std::size_t(k)] = std::fmax(stk(op[0].l + k), stk(op[1].l + k));
        return put_full(first, op[0].m, op[0].n, r);
    }
    case 2: { // A(k) = b with A a row: in place, or grown
        const Op &a = op[2];
        const int k = int(stk(op[0].l));
        const double b = stk(op[1].l);
        if (k < 1)
            return fail(21);
        if (k <= a.mn()) {
            stk(a.l + k - 1) = b;
            const int il = iadr(variable_start(first));
            istk(il) = -1;
            istk(il + 1) = -1;
            istk(il + 2) = op[2].third;
            istk(il + 3) = 0;
            vstk_.stack_top = first;
            variable_start(first + 1) = variable_start(first) + 3;
            return 0;
        }
        std::vector<double> r(std::size_t(k), -INFINITY);
        for (int e = 0; e < a.mn(); ++e)
            r[std::size_t(e)] = stk(a.l + e);
        r[std::size_t(k - 1)] = b;
        return put_full(first, 1, k, r);
    }
    case 3: { // A(k)
        const Op &a = op[rhs - 1];
        const int k = int(stk(op[0].l));
        if (k < 1 || k > a.mn())
            return fail(21);
        return put_full(first, 1, 1, {stk(a.l + k - 1)});
    }
    case 5: { // start:end or start:step:end
        const double start = stk(op[0].l);
        const double step = rhs == 3 ? stk(op[1].l) : 1.0;
        const double end = stk(op[rhs - 1].l);
        if (feeds_loop()) {
            const int il = iadr(variable_start(first));
            istk(il) = 257;
            istk(il + 1) = -3;
            istk(il + 2) = -1;
            istk(il + 3) = 0;
            stk(sadr(il + 4)) = start;
            stk(sadr(il + 4) + 1) = step;
            stk(sadr(il + 4) + 2) = end;
            vstk_.stack_top = first;
            variable_start(first + 1) = sadr(il + 4) + 3;
            return 0;
        }
        std::vector<double> r;
        for (double x = start; (x - end) * step <= 0 && step != 0; x += step)
            r.push_back(x);
        return put_full(first, r.empty() ? 0 : 1, int(r.size()), r);
    }
    case 18: // power: handed to function 29 of the function group
        com_.function_request = 6;
        com_.function_number = 29;
        com_.rhs_count = 2;
        vstk_.stack_top = top;
        return 0;
    case 17: // transposition: handed to the polynomial group
        com_.function_request = 16;
        return 0;
    case 31: // asks for a group the host does not have
        com_.function_request = 9;
        return 0;
    default:
        return fail(43);
    }
}

extern "C" int tp_elm(void) {
    const int rhs = com_.rhs_count;
    const int first = vstk_.stack_top - rhs + 1;
    switch (com_.function_number) {
    case 29:
        return fail(43);
    case 7: { // size
        const Op a = decode(first);
        if (com_.lhs_count == 2) {
            put_full(first, 1, 1, {double(a.m)});
            return put_full(first + 1, 1, 1, {double(a.n)});
        }
        return put_full(first, 1, 2, {double(a.m), double(a.n)});
    }
    case 14: { // rand("uniform"): a slot without a value
        const int il = iadr(variable_start(first));
        istk(il) = 0;
        vstk_.stack_top = first;
        variable_start(first + 1) = variable_start(first) + 2;
        return 0;
    }
    default:
        return fail(43);
    }
}

extern "C" int tp_spops(void) {
    const int code = com_.function_number;
    const int top = vstk_.stack_top;
    const int first = top - com_.rhs_count + 1;
    com_.function_request = 0;
    if (code == 8 && com_.rhs_count == 2) { // ==: true, as a boolean 1 x 1
        const int il = iadr(variable_start(first));
        istk(il) = 4;
        istk(il + 1) = 1;
        istk(il + 2) = 1;
        istk(il + 3) = 1;
        vstk_.stack_top = first;
        variable_start(first + 1) = sadr(il + 4);
        return 0;
    }
    // Everything else is declined: stack_top as at entry, code negated.
    vstk_.stack_top = top;
    com_.function_number = -code;
    return 0;
}

extern "C" int tp_spelm(void) {
    if (com_.function_number != 3)
        return fail(43);
    const int slot = vstk_.stack_top;
    int il = iadr(variable_start(slot));
    if (istk(il) < 0)
        il = iadr(istk(il + 1));
    if (istk(il) % 8 != 5)
        return fail(53);
    const int m = istk(il + 1), n = istk(il + 2), nel = istk(il + 4);
    std::vector<double> full(std::size_t(m) * std::size_t(n), -INFINITY);
    const int values = sadr(il + 5 + m + nel);
    int e = 0;
    for (int i = 0; i < m; ++i)
        for (int k = 0; k < istk(il + 5 + i); ++k, ++e) {
            const int j = istk(il + 5 + m + e);
            full[std::size_t(i) + std::size_t(j - 1) * std::size_t(m)] = stk(values + e);
        }
    return put_full(slot, m, n, full);
}
