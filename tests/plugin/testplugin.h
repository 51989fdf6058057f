// testplugin.h -- what the files of the test plug-in share: short forms of
// the interface calls, and the row functions of its table.
#pragma once

#include "host/libvembra.h"

#include <cstring>

namespace testplugin {

// Limits are taken by value because checkrhs_ wants addresses; on false the rows return at once,
// before creating or naming anything.
inline bool inputs(char *fname, int low, int high) { return checkrhs_(fname, &low, &high, std::strlen(fname)) != 0; }
inline bool outputs(char *fname, int low, int high) { return checklhs_(fname, &low, &high, std::strlen(fname)) != 0; }
// For type "S" the rows pass the address of a char ** cast to int *, because lr then receives a
// string array, not a stack index.
inline bool get(int k, const char *type, int *m, int *n, int *lr) {
    return getrhsvar_(&k, const_cast<char *>(type), m, n, lr, 1) != 0;
}
// Created variables normally follow the inputs: with one input the first is number 2, named by
// output_variable(1) = 2.
inline bool create(int k, const char *type, int m, int n, int *lr) {
    return createvar_(&k, const_cast<char *>(type), &m, &n, lr, 1) != 0;
}
// Items count from 1, so item(1, 3, ...) reads the third item of input 1.
inline bool item(int k, int i, const char *type, int *m, int *n, int *lr) {
    return getlistrhsvar_(&k, &i, const_cast<char *>(type), m, n, lr, 1) != 0;
}

} // namespace testplugin

// The rows (testplugin_io.cpp, testplugin_fail.cpp).
int tp_sum(char *fname, unsigned long fname_len);
// Output 2 is the input's own storage, so each element lowered by one must be raised again before
// putlhsvar_.
int tp_ints(char *fname, unsigned long fname_len);
int tp_upper(char *fname, unsigned long fname_len);
int tp_join(char *fname, unsigned long fname_len);
int tp_not(char *fname, unsigned long fname_len);
int tp_options(char *fname, unsigned long fname_len);
int tp_list(char *fname, unsigned long fname_len);
int tp_tlist(char *fname, unsigned long fname_len);
int tp_three(char *fname, unsigned long fname_len);
int tp_one(char *fname, unsigned long fname_len);
int tp_read(char *fname, unsigned long fname_len);
int tp_counts(char *fname, unsigned long fname_len);
int tp_print(char *fname, unsigned long fname_len);
int tp_fail_print(char *fname, unsigned long fname_len);
int tp_cerro(char *fname, unsigned long fname_len);
int tp_vemerror(char *fname, unsigned long fname_len);
int tp_buffer(char *fname, unsigned long fname_len);
int tp_code(char *fname, unsigned long fname_len);
int tp_big(char *fname, unsigned long fname_len);
// Reaches the header as iadr(lr) - 4, relying on the data directly following four header words.
int tp_bad(char *fname, unsigned long fname_len);
int tp_twice(char *fname, unsigned long fname_len);
int tp_create(char *fname, unsigned long fname_len);
int tp_throw(char *fname, unsigned long fname_len);
