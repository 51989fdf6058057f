// impspelm_: the function gateway of the sparse max-plus type.  Functions
// 1 to 3 are the conversions (elm_convert.cpp); 4 and 5 save and load a
// sparse matrix through the host's own file routines.
#include "mptype/sparse/spgateway.h"

#include "mptype/dense/saveload.h"

#include "host/vembra_numerics.h"
#include "include/tavolib/sparse.h"

#include <cstring>

namespace tavo {
namespace {

int save_sparse() {
    if (com_.rhs_count != 2)
        return fail(39);
    return save_variable(savesparse_);
}

// A boolean record has no values: it cannot become a max-plus matrix.
int load_sparse() {
    if (com_.rhs_count != 1 && com_.rhs_count != 2)
        return fail(39);
    return load_variable(com_.rhs_count, loadsparse_, kPlainSparse, kMaxplusSparse, [] {
        return fail_sparse_message("load: the saved variable is not a sparse matrix of numbers");
    });
}

} // namespace
} // namespace tavo

extern "C" int impspelm_(void) {
    using namespace tavo;
    set_maxplus_constants();
    if (iop_.trace_level == 4)
        trace_gateway(" spelm ");
    switch (com_.function_number) {
    case 2:
        return intmpspget_(nullptr);
    case 3:
        return intmpfull_(nullptr);
    case 4:
        return save_sparse();
    case 5:
        return load_sparse();
    default:
        return intmpsparse_(nullptr);
    }
}
