// testplugin_io.cpp -- rows of the test plug-in that read inputs of every
// type letter, take named options and list items, create variables and
// name outputs, the way the real gateways do.
#include "tests/plugin/testplugin.h"

#include <cctype>
#include <cstring>
#include <string>

using namespace testplugin;

// tp_sum(x): the ordinary sum of a real matrix, as a created "d" 1 x 1.
int tp_sum(char *fname, unsigned long) {
    intervem_.variable_count = 0;
    int m, n, l, lr;
    if (!inputs(fname, 1, 1) || !outputs(fname, 1, 1) || !get(1, "d", &m, &n, &l))
        return 0;
    if (!create(2, "d", 1, 1, &lr))
        return 0;
    double s = 0;
    for (int k = 0; k < m * n; ++k)
        s += stk(l + k);
    stk(lr) = s;
    output_variable(1) = 2;
    putlhsvar_();
    return 0;
}

// [twice, same] = tp_ints(x): x read as "i"; output 1 a created "i"
// variable holding 2x, output 2 the input itself (shifted down by one
// and back, as the arc-list rows do).
int tp_ints(char *fname, unsigned long) {
    int m, n, li, lr;
    if (!inputs(fname, 1, 1) || !outputs(fname, 1, 2) || !get(1, "i", &m, &n, &li))
        return 0;
    if (!create(2, "i", m, n, &lr))
        return 0;
    for (int k = 0; k < m * n; ++k) {
        istk(li + k) -= 1;
        istk(lr + k) = 2 * (istk(li + k) + 1);
        istk(li + k) += 1;
    }
    output_variable(1) = 2;
    output_variable(2) = 1;
    putlhsvar_();
    return 0;
}

// tp_upper(s): the string in capitals, through "c" in and out.
int tp_upper(char *fname, unsigned long) {
    int m, n, ls, lr;
    if (!inputs(fname, 1, 1) || !outputs(fname, 1, 1) || !get(1, "c", &m, &n, &ls))
        return 0;
    if (!create(2, "c", 1, n, &lr))
        return 0;
    for (int k = 0; k < n; ++k)
        cstk(lr + k) = char(std::toupper(static_cast<unsigned char>(cstk(ls + k))));
    output_variable(1) = 2;
    putlhsvar_();
    return 0;
}

// [joined, shape] = tp_join(S): the strings of a matrix joined by ",",
// and its shape as a "d" 1 x 2.
int tp_join(char *fname, unsigned long) {
    int m, n, lr, ls;
    char **strings = nullptr;
    if (!inputs(fname, 1, 1) || !outputs(fname, 1, 2) ||
        !get(1, "S", &m, &n, reinterpret_cast<int *>(&strings)))
        return 0;
    std::string joined;
    for (int k = 0; k < m * n; ++k)
        joined += (k ? "," : "") + std::string(strings[k]);
    if (!create(2, "c", 1, int(joined.size()), &lr) || !create(3, "d", 1, 2, &ls))
        return 0;
    std::memcpy(&cstk(lr), joined.data(), joined.size());
    stk(ls) = m;
    stk(ls + 1) = n;
    output_variable(1) = 2;
    output_variable(2) = 3;
    putlhsvar_();
    return 0;
}

// tp_not(b): element-wise negation of a boolean matrix ("b" in and out).
int tp_not(char *fname, unsigned long) {
    int m, n, lb, lr;
    if (!inputs(fname, 1, 1) || !outputs(fname, 1, 1) || !get(1, "b", &m, &n, &lb))
        return 0;
    if (!create(2, "b", m, n, &lr))
        return 0;
    for (int k = 0; k < m * n; ++k)
        istk(lr + k) = istk(lb + k) ? 0 : 1;
    output_variable(1) = 2;
    putlhsvar_();
    return 0;
}

// tp_options(x, alpha=, name=, dims=): [x, alpha, length(name), dims(1) +
// dims(2), numopt] with -1 for an absent option.  dims must have 2
// entries, alpha must be a scalar.
int tp_options(char *fname, unsigned long) {
    const int nopt = numopt_();
    int m, n, lx, lr;
    if (!inputs(fname, 1, 1 + nopt) || !outputs(fname, 1, 1))
        return 0;
    vembra_rhs_opts opts[] = {
        {-1, "alpha", "d", 0, 0, 0},
        {-1, "name", "c", 0, 0, 0},
        {-1, "dims", "i", 0, 0, 0},
        {-1, nullptr, nullptr, 0, 0, 0},
    };
    if (!get_optionals(fname, opts))
        return 0;
    if (!get(1, "d", &m, &n, &lx))
        return 0;
    if (opts[0].position != -1 && !check_scalar(opts[0].position, opts[0].m, opts[0].n))
        return 0;
    if (opts[2].position != -1 && !check_length(opts[2].position, opts[2].m * opts[2].n, 2))
        return 0;
    if (!create(com_.rhs_count + 1, "d", 1, 5, &lr))
        return 0;
    stk(lr) = stk(lx);
    stk(lr + 1) = opts[0].position == -1 ? -1 : stk(opts[0].lr);
    stk(lr + 2) = opts[1].position == -1 ? -1 : opts[1].n;
    stk(lr + 3) = opts[2].position == -1 ? -1 : istk(opts[2].lr) + istk(opts[2].lr + 1);
    stk(lr + 4) = nopt;
    output_variable(1) = com_.rhs_count + 1;
    putlhsvar_();
    return 0;
}

// tp_list(L): L = list(scalar, row of strings, row of integers); gives
// [item count, item 1, strings in item 2, sum of item 3].
int tp_list(char *fname, unsigned long) {
    int count, one_col, ll, m, n, l1, l3, lr;
    char **names = nullptr;
    if (!inputs(fname, 1, 1) || !outputs(fname, 1, 1) || !get(1, "l", &count, &one_col, &ll))
        return 0;
    if (!item(1, 1, "d", &m, &n, &l1) || !check_list_scalar(1, 1, m, n))
        return 0;
    if (!item(1, 2, "S", &m, &n, reinterpret_cast<int *>(&names)) || !check_list_one_dim(1, 2, 1, m, 1))
        return 0;
    const int strings = m * n;
    if (!item(1, 3, "i", &m, &n, &l3) || !check_list_row(1, 3, m, n))
        return 0;
    int sum = 0;
    for (int k = 0; k < m * n; ++k)
        sum += istk(l3 + k);
    if (!create(2, "d", 1, 4, &lr))
        return 0;
    stk(lr) = count;
    stk(lr + 1) = stk(l1);
    stk(lr + 2) = strings;
    stk(lr + 3) = sum;
    output_variable(1) = 2;
    putlhsvar_();
    return 0;
}

// tp_tlist(T): the first name of a typed list's name row, and the list
// itself handed back unchanged (an input as output).
int tp_tlist(char *fname, unsigned long) {
    int count, one_col, lt, m, n, lr;
    char **names = nullptr;
    if (!inputs(fname, 1, 1) || !outputs(fname, 1, 2) || !get(1, "t", &count, &one_col, &lt))
        return 0;
    if (!item(1, 1, "S", &m, &n, reinterpret_cast<int *>(&names)))
        return 0;
    const int len = int(std::strlen(names[0]));
    if (!create(2, "c", 1, len, &lr))
        return 0;
    std::memcpy(&cstk(lr), names[0], std::size_t(len));
    output_variable(1) = 2;
    output_variable(2) = 1;
    putlhsvar_();
    return 0;
}

// [a, b, c] = tp_three(): three created outputs 1, 2, 3; lhs 1 to 3.
int tp_three(char *fname, unsigned long) {
    if (!inputs(fname, 0, 0) || !outputs(fname, 1, 3))
        return 0;
    for (int k = 1; k <= com_.lhs_count; ++k) {
        int lr;
        if (!create(k, "d", 1, 1, &lr))
            return 0;
        stk(lr) = k;
        output_variable(k) = k;
    }
    putlhsvar_();
    return 0;
}

// tp_one(): exactly one output, whatever the caller asks for (a row that
// names fewer outputs than requested).
int tp_one(char *, unsigned long) {
    int lr;
    if (!create(1, "d", 1, 1, &lr))
        return 0;
    stk(lr) = 1;
    output_variable(1) = 1;
    putlhsvar_();
    return 0;
}

// tp_read(letter, x): reads x with the type letter given as a string and
// gives its [m, n] as the host reported them.
int tp_read(char *fname, unsigned long) {
    int m, n, ll, lr;
    if (!inputs(fname, 2, 2) || !get(1, "c", &m, &n, &ll))
        return 0;
    const char letter[2] = {n > 0 ? cstk(ll) : 'd', '\0'};
    union {
        int position;
        char **strings;
    } where;
    int xm = -99, xn = -99;
    if (!get(2, letter, &xm, &xn, &where.position))
        return 0;
    if (!create(3, "d", 1, 2, &lr))
        return 0;
    stk(lr) = xm;
    stk(lr + 1) = xn;
    output_variable(1) = 3;
    putlhsvar_();
    return 0;
}

// tp_counts(...): [rhs_count, numopt, lhs_count] as the host set them.
int tp_counts(char *, unsigned long) {
    int lr;
    const int k = com_.rhs_count + 1;
    if (!create(k, "d", 1, 3, &lr))
        return 0;
    stk(lr) = com_.rhs_count;
    stk(lr + 1) = numopt_();
    stk(lr + 2) = com_.lhs_count;
    output_variable(1) = k;
    putlhsvar_();
    return 0;
}

// tp_print(): prints through vemprint and Vemstring and succeeds without output.
int tp_print(char *fname, unsigned long) {
    vemprint("%s: hello %d\n", fname, 42);
    Vemstring("second line\n");
    output_variable(1) = 0;
    return 0;
}
