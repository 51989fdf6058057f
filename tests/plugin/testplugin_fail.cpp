// testplugin_fail.cpp -- rows of the test plug-in that fail in every way a
// gateway can: error_ after vemprint, cerro, Vemerror, message_buffer,
// host error numbers, createvar misuse, malformed results and a C++
// exception escaping.
#include "tests/plugin/testplugin.h"

#include <cstring>
#include <stdexcept>
#include <string>

using namespace testplugin;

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

// tp_throw(): lets a C++ exception out of the gateway.
int tp_throw(char *, unsigned long) { throw std::runtime_error("thrown inside the plug-in"); }
