// Small host services the gateways lean on: reading a scalar argument,
// naming a host function to run next, and taking over operations on the
// polynomial types this host does not have.
#include "host/libvembra.h"
#include "host/vembra_numerics.h"

#include <cstring>
#include <string>

namespace {
std::string requested_function;
} // namespace

extern "C" int getscalar_(char *fname, int *topk, int *lw, int *lr, unsigned long fname_len) {
    (void)fname;
    (void)fname_len;
    int il = iadr(variable_start(*lw));
    if (istk(il) < 0)
        il = iadr(istk(il + 1));
    int position = *lw - (*topk - com_.rhs_count);
    int type = istk(il);
    int code = 0;
    if (type % 8 != VEMBRA_T_MATRIX || type < 0)
        code = 53;
    else if (istk(il + 3) != 0)
        code = 52;
    else if ((long long)istk(il + 1) * istk(il + 2) != 1)
        code = 89;
    if (code != 0) {
        iop_.error_word = position > 0 ? position : 1;
        error_(&code);
        return 0;
    }
    *lr = sadr(il + 4);
    return 1;
}

extern "C" void funnam_(char *name, int *position, unsigned long name_len) {
    (void)position;
    size_t len = name_len;
    const char *end = static_cast<const char *>(std::memchr(name, '\0', len));
    if (end)
        len = size_t(end - name);
    requested_function.assign(name, len);
}

extern "C" const char *vembra_requested_function(void) { return requested_function.c_str(); }

extern "C" int polops_(void) {
    // This host has no polynomial types; an operation routed here fails
    // plainly instead of computing on data it cannot read.
    cerro("polynomials are not supported");
    return 0;
}
