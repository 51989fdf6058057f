// testplugin.cpp -- a plug-in built only for the tests.  Its rows call
// every routine of the interpreter interface the way the real gateways
// do, and some misbehave on purpose (malformed results, exceptions), so
// that the host's checks can be tested.  Its small operator gateways
// (tp_matops, tp_elm, tp_spops, tp_spelm) stand in for the real ones in
// the routing tests; they carry other names so they never clash with
// tavolib's.
#include "host/libvembra.h"

#include <cctype>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

bool inputs(char *fname, int low, int high) { return checkrhs_(fname, &low, &high, std::strlen(fname)) != 0; }
bool outputs(char *fname, int low, int high) { return checklhs_(fname, &low, &high, std::strlen(fname)) != 0; }
bool get(int k, const char *type, int *m, int *n, int *lr) {
    return getrhsvar_(&k, const_cast<char *>(type), m, n, lr, 1) != 0;
}
bool create(int k, const char *type, int m, int n, int *lr) {
    return createvar_(&k, const_cast<char *>(type), &m, &n, &lr[0], 1) != 0;
}
bool item(int k, int i, const char *type, int *m, int *n, int *lr) {
    return getlistrhsvar_(&k, &i, const_cast<char *>(type), m, n, lr, 1) != 0;
}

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

// tp_fail_print(): prints a message with vemprint, then error_(999).
int tp_fail_print(char *fname, unsigned long) {
    vemprint("%s: the arc list is bad at arc %d\n", fname, 7);
    int code = 999;
    error_(&code);
    return 0;
}

// tp_cerro(): fails through cerro.
int tp_cerro(char *, unsigned long) {
    cerro("ERROR : incompatible dimension in matrix product");
    return 0;
}

// tp_vemerror(kind): fails through Vemerror unless kind is "arc" or "node".
int tp_vemerror(char *fname, unsigned long) {
    int m, n, lk, lr;
    if (!inputs(fname, 1, 1) || !outputs(fname, 1, 1) || !get(1, "c", &m, &n, &lk))
        return 0;
    std::string kind(&cstk(lk), std::size_t(n));
    if (kind != "arc" && kind != "node") {
        Vemerror(999, "%s: first argument \"%s\" should be \"arc\" or \"node\"\r\n", fname, kind.c_str());
        return 0;
    }
    if (!create(2, "d", 1, 1, &lr))
        return 0;
    stk(lr) = kind == "arc" ? 1 : 2;
    output_variable(1) = 2;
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

// tp_buffer(): prints, fills message_buffer and fails with 999: the
// buffer is the message, the printed text stays printed.
int tp_buffer(char *, unsigned long) {
    vemprint("a note before the failure\n");
    std::strcpy(cha1_.message_buffer, "power of max-plus complexes not implemented");
    int code = 999;
    error_(&code);
    return 0;
}

// tp_code(code, word): error_(code) with error_word set to word.
int tp_code(char *fname, unsigned long) {
    int m, n, lc, lw;
    if (!inputs(fname, 2, 2) || !get(1, "i", &m, &n, &lc) || !get(2, "i", &m, &n, &lw))
        return 0;
    iop_.error_word = istk(lw);
    int code = istk(lc);
    error_(&code);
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

// tp_big(m, n): creates an m x n "d" variable (error 17 when it does not fit).
int tp_big(char *fname, unsigned long) {
    int m, n, lm, ln, lr;
    if (!inputs(fname, 2, 2) || !get(1, "i", &m, &n, &lm) || !get(2, "i", &m, &n, &ln))
        return 0;
    if (!create(3, "d", istk(lm), istk(ln), &lr))
        return 0;
    output_variable(1) = 3;
    putlhsvar_();
    return 0;
}

// tp_bad(mode): leaves a malformed output of kind `mode`.
int tp_bad(char *fname, unsigned long) {
    int m, n, lmode, lr;
    if (!inputs(fname, 1, 1) || !get(1, "i", &m, &n, &lmode))
        return 0;
    const int mode = istk(lmode);
    if (!create(2, "d", 2, 2, &lr))
        return 0;
    const int il = iadr(lr) - 4; // the header of variable 2
    output_variable(1) = 2;
    switch (mode) {
    case 1: istk(il + 1) = 1000000000; break;              // rows beyond the arena
    case 2: istk(il + 2) = -7; break;                       // negative columns
    case 3: output_variable(1) = 999; break;                // no such variable
    case 4: istk(il) = 77; break;                           // unknown type word
    case 5: istk(il + 3) = 5; break;                        // complex flag 5
    case 6:                                                 // sparse, counts wrong
        istk(il) = 261; istk(il + 1) = 2; istk(il + 2) = 2; istk(il + 3) = 0;
        istk(il + 4) = 1; istk(il + 5) = 3; istk(il + 6) = 0;
        break;
    case 7: istk(il) = -1; istk(il + 1) = -50; break;       // reference outside
    case 8: variable_start(2) = -3; break;                  // start outside
    case 9:                                                 // string offsets beyond
        istk(il) = 10; istk(il + 1) = 1; istk(il + 2) = 1; istk(il + 4) = 1;
        istk(il + 5) = 2000000000;
        break;
    default: break;
    }
    putlhsvar_();
    return 0;
}

// tp_twice(): error_(8), then error_(999): the first code is the one kept.
int tp_twice(char *, unsigned long) {
    int first = 8, second = 999;
    error_(&first);
    vemprint("printed after the failure\n");
    error_(&second);
    return 0;
}

// tp_create(mode): createvar misuse by mode; 0 creates variable 2 twice,
// 2x2 then 1x3, and hands the second back.
int tp_create(char *fname, unsigned long) {
    int m, n, lmode, lr;
    if (!inputs(fname, 1, 1) || !get(1, "i", &m, &n, &lmode))
        return 0;
    switch (istk(lmode)) {
    case 1: // over an input
        if (!create(1, "d", 1, 1, &lr))
            return 0;
        break;
    case 2: // a gap after the inputs
        if (!create(3, "d", 1, 1, &lr))
            return 0;
        break;
    case 3: // an earlier variable again
        if (!create(2, "d", 1, 1, &lr) || !create(3, "d", 1, 1, &lr) || !create(2, "d", 1, 1, &lr))
            return 0;
        break;
    case 4: // an unknown type letter
        if (!create(2, "z", 1, 1, &lr))
            return 0;
        break;
    default:
        if (!create(2, "d", 2, 2, &lr) || !create(2, "d", 1, 3, &lr))
            return 0;
        for (int k = 0; k < 3; ++k)
            stk(lr + k) = k + 1;
        break;
    }
    output_variable(1) = 2;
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

// tp_throw(): lets a C++ exception out of the gateway.
int tp_throw(char *, unsigned long) { throw std::runtime_error("thrown inside the plug-in"); }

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

struct Row {
    const char *name;
    vembra_row_function function;
};

const Row rows[] = {
    {"tp_sum", tp_sum},       {"tp_ints", tp_ints},         {"tp_upper", tp_upper},
    {"tp_join", tp_join},     {"tp_not", tp_not},           {"tp_options", tp_options},
    {"tp_list", tp_list},     {"tp_tlist", tp_tlist},       {"tp_fail_print", tp_fail_print},
    {"tp_cerro", tp_cerro},   {"tp_vemerror", tp_vemerror}, {"tp_print", tp_print},
    {"tp_buffer", tp_buffer}, {"tp_code", tp_code},         {"tp_three", tp_three},
    {"tp_one", tp_one},       {"tp_big", tp_big},           {"tp_bad", tp_bad},
    {"tp_throw", tp_throw},   {"tp_counts", tp_counts},     {"tp_twice", tp_twice},
    {"tp_create", tp_create}, {"tp_read", tp_read},
};
constexpr int row_count = int(sizeof rows / sizeof rows[0]);

} // namespace

extern "C" int testplugin_(void) {
    if (com_.rhs_count < 0)
        com_.rhs_count = 0;
    const int k = com_.function_number;
    if (k < 1 || k > row_count) {
        cerro("testplugin: no such row");
        return 0;
    }
    char name[64];
    std::strncpy(name, rows[k - 1].name, sizeof name - 1);
    name[sizeof name - 1] = '\0';
    vem_gateway(name, rows[k - 1].function);
    return 0;
}

namespace {

vembra_table_row table_rows[row_count + 1];

const vembra_table_row *make_rows() {
    for (int k = 0; k < row_count; ++k)
        table_rows[k] = {rows[k].name, k + 1};
    table_rows[row_count] = {nullptr, 0};
    return table_rows;
}

const vembra_table tables[] = {
    {"testplugin_", testplugin_, make_rows()},
    {nullptr, nullptr, nullptr},
};

} // namespace

extern "C" const vembra_plugin_desc vembra_plugin = {"testplugin", tables};
